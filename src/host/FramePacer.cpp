#include "FramePacer.h"

#include <algorithm>
#include <utility>

namespace zrv {

FramePacer::FramePacer(FrameScheduler& scheduler, std::function<int()> renderFrame)
    : scheduler_(scheduler), renderFrame_(std::move(renderFrame)) {}

FramePacer::~FramePacer() {
    stop();
}

void FramePacer::start() {
    if (running_)
        return;
    running_ = true;
    scheduler_.wakeAt(scheduler_.nowUs(), [this] { runFrame(); });
}

void FramePacer::stop() {
    if (!running_)
        return;
    running_ = false;
    scheduler_.cancel();
}

void FramePacer::runFrame() {
    if (!running_)
        return;
    const std::int64_t frameStartUs = scheduler_.nowUs();
    const int delayMs = std::max(renderFrame_(), kMinDelayMs);
    if (!running_)
        return;
    const std::int64_t dueUs = frameStartUs + std::int64_t{delayMs} * 1000;
    scheduler_.wakeAt(std::max(dueUs, scheduler_.nowUs()), [this] { runFrame(); });
}

} // namespace zrv
