#pragma once

#include "UniqueFd.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zrv {

// A small text file the user names (a patch, a map, the settings), read whole without ever
// hanging: a pipe nobody writes to would hold a plain open for ever, so it is opened without
// blocking and only a regular file is read, up to a bound.
struct UserTextFile {
    std::string text;
    int error = 0;         // errno of an open or read that failed
    std::string notPlain;  // what the path is when it is no regular file: "a pipe", ...
    bool tooLarge = false; // more than the bound

    bool ok() const { return error == 0 && notPlain.empty() && !tooLarge; }

    static UserTextFile read(const std::string& path, std::size_t largest) {
        UserTextFile file;
        const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        struct stat status {};
        if (!fd || ::fstat(fd.get(), &status) != 0) {
            file.error = errno;
            return file;
        }
        if (!S_ISREG(status.st_mode)) {
            file.notPlain = kindOf(status.st_mode);
            return file;
        }
        std::array<char, 8192> chunk{};
        for (;;) {
            const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                file.error = errno;
                return file;
            }
            if (got == 0)
                return file;
            file.text.append(chunk.data(), static_cast<std::size_t>(got));
            if (file.text.size() > largest) {
                file.tooLarge = true;
                return file;
            }
        }
    }

    // What a path that is no plain file names.
    static std::string kindOf(mode_t mode) {
        if (S_ISDIR(mode))
            return "a folder";
        if (S_ISFIFO(mode))
            return "a pipe";
        if (S_ISSOCK(mode))
            return "a socket";
        if (S_ISCHR(mode) || S_ISBLK(mode))
            return "a device";
        return "a special file";
    }
};

} // namespace zrv
