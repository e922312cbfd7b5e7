#include "RemoteEndpoint.h"

#include <arpa/inet.h>

#include <charconv>

namespace zrv {

std::string RemoteEndpoint::addressText() const {
    const std::uint32_t a = address;
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xff) + "." +
           std::to_string((a >> 8) & 0xff) + "." + std::to_string(a & 0xff);
}

RemoteEndpoint::Parsed RemoteEndpoint::parse(std::string_view text) {
    const std::string shown(text.substr(0, 40));
    const auto colon = text.rfind(':');
    const std::string_view portText = colon == text.npos ? text : text.substr(colon + 1);
    int port = -1;
    const auto [end, ec] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (portText.empty() || ec != std::errc{} || end != portText.data() + portText.size() ||
        port < 0 || port > 65535)
        return {std::nullopt, "Bad --remote \"" + shown +
                                  "\": give a TCP port (0 to 65535), or an IPv4 address and a "
                                  "port such as 0.0.0.0:8080."};
    RemoteEndpoint endpoint{kLoopback, static_cast<std::uint16_t>(port)};
    if (colon != text.npos) {
        const std::string host(text.substr(0, colon));
        in_addr parsed{};
        if (::inet_pton(AF_INET, host.c_str(), &parsed) != 1)
            return {std::nullopt, "Bad --remote \"" + shown + "\": \"" + host.substr(0, 40) +
                                      "\" is no IPv4 address such as 0.0.0.0 or 192.168.1.10."};
        endpoint.address = ntohl(parsed.s_addr);
    }
    return {endpoint, {}};
}

} // namespace zrv
