#include "EndpointLocation.h"

#include "UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zrv {

namespace {

bool keptAsIs(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

std::string octalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

} // namespace

EndpointLocation::EndpointLocation(std::optional<std::string> runtimeDir, uid_t uid,
                                   std::string tmpRoot)
    : uid_(uid) {
    if (runtimeDir && !runtimeDir->empty()) {
        parent_ = std::move(*runtimeDir);
        owned_ = {"zrv", "windows"};
    } else {
        parent_ = std::move(tmpRoot);
        owned_ = {"zrv-" + std::to_string(uid), "zrv", "windows"};
    }
}

EndpointLocation EndpointLocation::fromEnvironment() {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    return EndpointLocation(runtimeDir ? std::optional<std::string>(runtimeDir) : std::nullopt,
                            ::geteuid());
}

std::string EndpointLocation::windowsDirectory() const {
    std::string path = parent_;
    for (const std::string& name : owned_) {
        path += '/';
        path += name;
    }
    return path;
}

std::optional<std::string> EndpointLocation::socketPath(std::string_view title) const {
    const std::string name = encodeTitle(title);
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return windowsDirectory() + '/' + name;
}

std::string EndpointLocation::encodeTitle(std::string_view title) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(title.size());
    for (const char c : title) {
        const auto byte = static_cast<unsigned char>(c);
        if (keptAsIs(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::optional<std::string> EndpointLocation::prepare(bool create) const {
    UniqueFd parent(::open(parent_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) {
        return parent_ + " cannot be opened (" + std::strerror(errno) + ")";
    }
    std::string path = parent_;
    for (const std::string& name : owned_) {
        path += '/';
        path += name;
        if (create && ::mkdirat(parent.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
            return path + " cannot be created (" + std::strerror(errno) + ")";
        }
        // O_NOFOLLOW: a symbolic link planted in place of our directory must not be followed.
        UniqueFd dir(
            ::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!dir) {
            const int error = errno;
            struct stat link {};
            if (::fstatat(parent.get(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(link.st_mode)) {
                return path + " is a symbolic link; remove it";
            }
            if (error == ENOTDIR) {
                return path + " is not a directory; remove it";
            }
            return path + " cannot be opened (" + std::strerror(error) + ")";
        }
        struct stat info {};
        if (::fstat(dir.get(), &info) != 0) {
            return path + " cannot be examined (" + std::strerror(errno) + ")";
        }
        if (info.st_uid != uid_) {
            return path + " belongs to another user; remove it";
        }
        if ((info.st_mode & 077) != 0) {
            return path + " is open to other users (mode " + octalMode(info.st_mode) +
                   "); make it private with chmod 700";
        }
        parent = std::move(dir);
    }
    return std::nullopt;
}

} // namespace zrv
