#pragma once

#include <cstdint>

namespace zrv {

// What a handler needs to keep the program responsive while it waits:
// a millisecond tick count and a way to handle whatever messages are pending.
class MessageLoop {
public:
    virtual ~MessageLoop() = default;
    virtual std::uint32_t tickCountMs() const = 0;
    // Handles pending messages (timer ticks, beats, clicks); may wait a little for them.
    virtual void handlePendingMessages() = 0;
};

} // namespace zrv
