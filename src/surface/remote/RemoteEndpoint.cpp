#include "RemoteEndpoint.h"

#include "ListenAddress.h"

namespace zrv {

std::string RemoteEndpoint::addressText() const {
    return ListenAddress{address, port}.addressText();
}

RemoteEndpoint::Parsed RemoteEndpoint::parse(std::string_view text) {
    const auto parsed =
        ListenAddress::parse(text, {"--remote", "TCP", "0.0.0.0:8080", "0.0.0.0 or 192.168.1.10"});
    if (!parsed.address)
        return {std::nullopt, parsed.error};
    return {RemoteEndpoint{parsed.address->address, parsed.address->port}, {}};
}

} // namespace zrv
