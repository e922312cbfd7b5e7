#pragma once

#include "FrameScheduler.h"

#include <QTimer>

namespace zrv {

// Frame wake-ups on the Qt event loop of the thread that made it, on the monotonic clock.
class QtFrameScheduler final : public FrameScheduler {
public:
    QtFrameScheduler();

    std::int64_t nowUs() const override;
    void wakeAt(std::int64_t dueUs, std::function<void()> onWake) override;
    void cancel() override { timer_.stop(); }

private:
    QTimer timer_;
    std::function<void()> onWake_;
};

} // namespace zrv
