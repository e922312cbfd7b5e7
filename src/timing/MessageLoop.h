#pragma once

#include "MonotonicTime.h"

namespace zrv {

// What a handler needs to keep the program responsive while it waits:
// the time and a way to handle whatever messages are pending.
class MessageLoop {
public:
    virtual ~MessageLoop() = default;
    virtual MonoTime now() const = 0;
    // Handles pending messages (timer ticks, beats, clicks); may wait a little for them.
    virtual void handlePendingMessages() = 0;
};

} // namespace zrv
