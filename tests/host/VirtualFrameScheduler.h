#pragma once

#include "FrameScheduler.h"
#include "VirtualClock.h"

#include <algorithm>

namespace zrv {

// The virtual clock as a frame scheduler; spend() lets time pass inside a frame, as
// rendering does on a real machine. The clock itself does not move during a frame, so
// the time spent is added to it until the next wake-up, which comes at the true time.
class VirtualFrameScheduler final : public FrameScheduler {
public:
    explicit VirtualFrameScheduler(VirtualClock& clock) : clock_(clock) {}
    std::int64_t nowUs() const override { return clock_.nowUs() + spentUs_; }
    void wakeAt(std::int64_t dueUs, std::function<void()> onWake) override {
        const auto generation = ++generation_;
        clock_.post(std::max<std::int64_t>(0, dueUs - clock_.nowUs()),
                    [this, generation, onWake = std::move(onWake)] {
                        spentUs_ = 0;
                        if (generation == generation_)
                            onWake();
                    });
    }
    void cancel() override { ++generation_; }
    void spend(std::int64_t us) { spentUs_ += us; }

private:
    VirtualClock& clock_;
    std::int64_t spentUs_ = 0;
    std::uint64_t generation_ = 0;
};

} // namespace zrv
