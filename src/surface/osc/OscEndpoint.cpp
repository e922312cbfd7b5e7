#include "OscEndpoint.h"

#include "ListenAddress.h"

namespace zrv {

std::string OscEndpoint::text() const {
    return ListenAddress{address, port}.addressText() + ":" + std::to_string(port);
}

OscEndpoint::Parsed OscEndpoint::parse(std::string_view text) {
    const auto parsed =
        ListenAddress::parse(text, {"--osc", "UDP", "192.168.1.10:9000", "192.168.1.10"});
    if (!parsed.address)
        return {std::nullopt, parsed.error};
    return {OscEndpoint{parsed.address->address, parsed.address->port}, {}};
}

} // namespace zrv
