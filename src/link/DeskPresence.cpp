#include "DeskPresence.h"

namespace zrv {

DeskPresence::DeskPresence(TimerFactory& timers, std::function<bool()> deskRunning,
                           ReportSink report)
    : deskRunning_(std::move(deskRunning)), report_(std::move(report)),
      again_(timers.createTimer(TimerKind::Window, kEvery, [this] { look(); })) {
    look();
    again_->setEnabled(true);
}

void DeskPresence::look() {
    const bool now = deskRunning_();
    const std::optional<bool> before = found_;
    found_ = now;
    if (before == now || (!before && now))
        return; // nothing changed, or the desk was there from the start
    if (!now)
        report_(before ? "The desk has closed: the beats go nowhere until one starts."
                       : "No desk is running: the beats go nowhere until one starts.");
    else
        report_("Found the desk: the beats reach it now.");
}

} // namespace zrv
