#pragma once

#include "MessageLoop.h"

#include <QElapsedTimer>

namespace zrv {

// The GUI thread's event loop as the desk's close wait sees it.
class QtMessageLoop final : public MessageLoop {
public:
    QtMessageLoop() { clock_.start(); }
    std::uint32_t tickCountMs() const override {
        return static_cast<std::uint32_t>(clock_.elapsed());
    }
    void handlePendingMessages() override;

private:
    QElapsedTimer clock_;
};

} // namespace zrv
