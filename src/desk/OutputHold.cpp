#include "OutputHold.h"

namespace zrv {

OutputHold::OutputHold(OutputPort& inner, Scheduler& scheduler)
    : inner_(inner), scheduler_(scheduler),
      alarm_(scheduler.createPreciseAlarm([this] { release(); })) {}

OutputHold::~OutputHold() {
    alarm_.reset();
    for (const Held& h : held_)
        inner_.PortOut(h.port, h.value);
}

void OutputHold::holdUntil(MonoTime due) {
    const std::lock_guard lock(mutex_);
    if (due <= scheduler_.now())
        return;
    until_ = due;
}

void OutputHold::endHold() {
    const std::lock_guard lock(mutex_);
    until_.reset();
}

void OutputHold::PortOut(std::uint16_t port, std::uint8_t value) {
    const std::lock_guard lock(mutex_);
    const MonoTime now = scheduler_.now();
    if (until_ && *until_ <= now)
        until_.reset();
    if (!until_ && held_.empty()) {
        inner_.PortOut(port, value);
        return;
    }
    // Behind what is held already, never before it.
    const MonoTime due = until_ ? *until_ : held_.back().due;
    const bool first = held_.empty();
    held_.push_back({due, port, value});
    if (first)
        alarm_->wakeAt(due);
}

void OutputHold::release() {
    const std::lock_guard lock(mutex_);
    const MonoTime now = scheduler_.now();
    while (!held_.empty() && held_.front().due <= now) {
        inner_.PortOut(held_.front().port, held_.front().value);
        held_.pop_front();
    }
    if (!held_.empty())
        alarm_->wakeAt(held_.front().due);
}

} // namespace zrv
