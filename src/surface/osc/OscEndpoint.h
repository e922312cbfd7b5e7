#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zrv {

// An IPv4 address and UDP port: where the desk listens, and where a subscriber is sent to.
struct OscEndpoint {
    std::uint32_t address = 0; // host byte order
    std::uint16_t port = 0;

    static constexpr std::uint32_t kLoopback = 0x7f000001;

    // "192.168.1.10:9000"
    std::string text() const;

    struct Parsed;
    // What --osc takes: "PORT" (on 127.0.0.1, this machine only) or "ADDR:PORT" with an
    // IPv4 address of this machine (0.0.0.0 for all of them). Port 0 is any free port.
    static Parsed parse(std::string_view text);

    bool operator==(const OscEndpoint&) const = default;
};

struct OscEndpoint::Parsed {
    std::optional<OscEndpoint> endpoint;
    std::string error; // one sentence when endpoint is empty
};

} // namespace zrv
