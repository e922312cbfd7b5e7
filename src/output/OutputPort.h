#pragma once

#include <cstdint>

namespace zrv {

// The desk's one contact with the light hardware: one byte to an I/O port address; reports
// nothing to the caller. Threads: called by one thread at a time, never two at once: the
// desk's user-interface thread, or the precise alarm of an OutputHold that writes a timed
// beat's step under its lock.
class OutputPort {
public:
    virtual ~OutputPort() = default;
    virtual void PortOut(std::uint16_t port, std::uint8_t value) = 0;
};

// The data register of the first parallel port.
inline constexpr std::uint16_t kLightPort = 888;

} // namespace zrv
