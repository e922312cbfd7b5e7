#pragma once

#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace zrv {

// A filesystem socket address. A path that does not fit sun_path is refused rather than
// cut short, since a shortened path would name some other socket.
class UnixAddress {
public:
    static std::optional<UnixAddress> fromPath(const std::string& path);
    static constexpr std::size_t kMaxPathLength = sizeof(sockaddr_un::sun_path) - 1;

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return size_; }

private:
    UnixAddress() = default;
    sockaddr_un address_{};
    socklen_t size_ = 0;
};

} // namespace zrv
