#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zrv {

// Where the remote's web server listens: an IPv4 address and TCP port.
struct RemoteEndpoint {
    std::uint32_t address = 0; // host byte order
    std::uint16_t port = 0;

    static constexpr std::uint32_t kLoopback = 0x7f000001;
    static constexpr std::uint32_t kAny = 0;

    // "192.168.1.10"
    std::string addressText() const;

    struct Parsed;
    // What --remote takes: "PORT" (on 127.0.0.1, this machine only) or "ADDR:PORT" with an
    // IPv4 address of this machine (0.0.0.0 for all of them, as phones need). Port 0 is any
    // free port.
    static Parsed parse(std::string_view text);

    bool operator==(const RemoteEndpoint&) const = default;
};

struct RemoteEndpoint::Parsed {
    std::optional<RemoteEndpoint> endpoint;
    std::string error; // one sentence when endpoint is empty
};

} // namespace zrv
