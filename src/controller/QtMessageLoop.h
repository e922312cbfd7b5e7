#pragma once

#include "MessageLoop.h"

namespace zrv {

// The GUI thread's event loop as the desk's close wait sees it.
class QtMessageLoop final : public MessageLoop {
public:
    MonoTime now() const override { return monotonicNow(); }
    void handlePendingMessages() override;
};

} // namespace zrv
