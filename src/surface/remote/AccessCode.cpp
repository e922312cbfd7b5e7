#include "AccessCode.h"

#include "UniqueFd.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zrv {

namespace {

std::string because(const std::string& what, int error) {
    return what + ": " + std::strerror(error) + ".";
}

// Makes every missing directory of path's parent with mode 0700.
bool makeParent(const std::string& path, std::string& error) {
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    std::filesystem::path at;
    for (const auto& part : dir) {
        at /= part;
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) {
            error = because("Cannot make the directory " + at.string() + " for the remote's code",
                            errno);
            return false;
        }
    }
    return true;
}

} // namespace

std::string AccessCode::fileIn(const char* configHome, const char* home) {
    std::string base;
    if (configHome && configHome[0] == '/')
        base = configHome;
    else
        base = std::string(home && home[0] ? home : ".") + "/.config";
    return base + "/zrv1200/remote-code";
}

AccessCode AccessCode::random() {
    std::string text;
    while (text.size() < kLength) {
        unsigned char bytes[32];
        const ssize_t got = ::getrandom(bytes, sizeof bytes, 0);
        if (got <= 0)
            continue; // EINTR
        // 248 is the largest multiple of 31 below 256: no letter more likely than another.
        for (ssize_t i = 0; i < got && text.size() < kLength; ++i)
            if (bytes[i] < 248)
                text += kAlphabet[bytes[i] % kAlphabet.size()];
    }
    return AccessCode(std::move(text));
}

std::optional<AccessCode> AccessCode::of(std::string_view text) {
    if (text.size() != kLength || text.find_first_not_of(kAlphabet) != text.npos)
        return std::nullopt;
    return AccessCode(std::string(text));
}

bool AccessCode::matches(std::string_view candidate) const {
    unsigned char difference = candidate.size() == text_.size() ? 0 : 1;
    for (std::size_t i = 0; i < candidate.size(); ++i)
        difference |= static_cast<unsigned char>(candidate[i] ^ text_[i % text_.size()]);
    return difference == 0;
}

AccessCode::Loaded AccessCode::loadOrCreate(const std::string& path) {
    {
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd) {
            char buffer[64];
            const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
            std::string_view text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
            while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
                text.remove_suffix(1);
            // Whoever could read it before may know it: only the user keeps it.
            ::fchmod(fd.get(), 0600);
            if (auto code = of(text))
                return {std::move(code), false, {}};
        } else if (errno != ENOENT) {
            return {std::nullopt, false,
                    because("Cannot read the remote's code in " + path, errno)};
        }
    }
    std::string error;
    if (!makeParent(path, error))
        return {std::nullopt, false, error};
    const AccessCode code = random();
    const std::string temporary = path + ".new";
    UniqueFd fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd)
        return {std::nullopt, false, because("Cannot write the remote's code to " + path, errno)};
    const std::string line = code.text() + "\n";
    if (::write(fd.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        ::fsync(fd.get()) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        return {std::nullopt, false, because("Cannot write the remote's code to " + path, e)};
    }
    return {code, true, {}};
}

} // namespace zrv
