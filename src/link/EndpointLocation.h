#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zrv {

// Where a window of this user has its beat endpoint:
//   $XDG_RUNTIME_DIR/zrv/windows/<encoded title>
// and, when XDG_RUNTIME_DIR is unset or empty,
//   /tmp/zrv-<uid>/zrv/windows/<encoded title>
// The directories we create (zrv/, zrv/windows/, and /tmp/zrv-<uid> itself for the
// fallback) must be real directories, owned by the user and closed to group and others;
// anything else could let another user read or fake beats, so it is refused.
class EndpointLocation {
public:
    // runtimeDir: the value of XDG_RUNTIME_DIR, if any. tmpRoot: where the fallback lives.
    EndpointLocation(std::optional<std::string> runtimeDir, uid_t uid,
                     std::string tmpRoot = "/tmp");
    static EndpointLocation fromEnvironment();

    std::string windowsDirectory() const;

    // The socket path for a title, or nothing for a title that cannot name a file
    // ("", "." and ".." would point at a directory instead).
    std::optional<std::string> socketPath(std::string_view title) const;

    // Every byte outside A-Z a-z 0-9 . _ - becomes %XX (uppercase hex).
    static std::string encodeTitle(std::string_view title);

    // Checks the private directories, creating missing ones with mode 0700 when asked.
    // Returns why they cannot be used (a clause with its fix), or nothing when all is well.
    std::optional<std::string> prepare(bool create) const;

private:
    std::string parent_;             // not ours: XDG_RUNTIME_DIR or the tmp root
    std::vector<std::string> owned_; // our directories below it, outermost first
    uid_t uid_;
};

} // namespace zrv
