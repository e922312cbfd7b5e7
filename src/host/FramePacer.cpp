#include "FramePacer.h"

#include <algorithm>
#include <utility>

namespace zrv {

FramePacer::FramePacer(Scheduler& scheduler, std::function<Millis()> renderFrame)
    : scheduler_(scheduler), renderFrame_(std::move(renderFrame)),
      wake_(scheduler.createAlarm([this] { runFrame(); })) {}

FramePacer::~FramePacer() {
    stop();
}

void FramePacer::start() {
    if (running_)
        return;
    running_ = true;
    wake_->wakeAt(scheduler_.now());
}

void FramePacer::stop() {
    if (!running_)
        return;
    running_ = false;
    wake_->cancel();
}

void FramePacer::runFrame() {
    if (!running_)
        return;
    const MonoTime frameStart = scheduler_.now();
    const Millis delay = std::max(renderFrame_(), kMinDelay);
    if (!running_)
        return;
    wake_->wakeAt(std::max(frameStart + delay, scheduler_.now()));
}

} // namespace zrv
