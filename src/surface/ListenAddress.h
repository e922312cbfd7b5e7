#pragma once

#include <arpa/inet.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zrv {

// Where a surface's server listens, as an option gives it: "PORT" (on 127.0.0.1, this
// machine only) or "ADDR:PORT" with an IPv4 address of this machine (0.0.0.0: all of them).
struct ListenAddress {
    std::uint32_t address = 0; // host byte order
    std::uint16_t port = 0;

    static constexpr std::uint32_t kLoopback = 0x7f000001;

    // How a refusal names what was asked for: the option, the protocol, an example.
    struct Wording {
        std::string_view option;         // "--osc"
        std::string_view protocol;       // "UDP"
        std::string_view example;        // "192.168.1.10:9000"
        std::string_view addressExample; // "192.168.1.10"
    };
    struct Parsed;
    static Parsed parse(std::string_view text, const Wording& wording);

    // "192.168.1.10"
    std::string addressText() const {
        const std::uint32_t a = address;
        return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xff) + "." +
               std::to_string((a >> 8) & 0xff) + "." + std::to_string(a & 0xff);
    }
};

struct ListenAddress::Parsed {
    std::optional<ListenAddress> address;
    std::string error; // one sentence when address is empty
};

inline ListenAddress::Parsed ListenAddress::parse(std::string_view text, const Wording& wording) {
    const std::string shown(text.substr(0, 40));
    const std::string bad = "Bad " + std::string(wording.option) + " \"" + shown + "\": ";
    const auto colon = text.rfind(':');
    const std::string_view portText = colon == text.npos ? text : text.substr(colon + 1);
    int port = -1;
    const auto [end, ec] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (portText.empty() || ec != std::errc{} || end != portText.data() + portText.size() ||
        port < 0 || port > 65535)
        return {std::nullopt, bad + "give a " + std::string(wording.protocol) +
                                  " port (0 to 65535), or an IPv4 address and a port such as " +
                                  std::string(wording.example) + "."};
    ListenAddress listen{kLoopback, static_cast<std::uint16_t>(port)};
    if (colon != text.npos) {
        const std::string host(text.substr(0, colon));
        in_addr parsed{};
        if (::inet_pton(AF_INET, host.c_str(), &parsed) != 1)
            return {std::nullopt, bad + "\"" + host.substr(0, 40) +
                                      "\" is no IPv4 address such as " +
                                      std::string(wording.addressExample) + "."};
        listen.address = ntohl(parsed.s_addr);
    }
    return {listen, {}};
}

} // namespace zrv
