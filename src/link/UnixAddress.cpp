#include "UnixAddress.h"

#include <cstddef>
#include <cstring>

namespace zrv {

std::optional<UnixAddress> UnixAddress::fromPath(const std::string& path) {
    if (path.empty() || path.size() > kMaxPathLength || path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    UnixAddress address;
    address.address_.sun_family = AF_UNIX;
    std::memcpy(address.address_.sun_path, path.data(), path.size());
    address.size_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return address;
}

} // namespace zrv
