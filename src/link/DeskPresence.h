#pragma once

#include <ReportSink.h>
#include <Timer.h>

#include <functional>
#include <memory>
#include <optional>

namespace zrv {

// Whether a desk runs to take a beat source's beats: looked for at once and every second
// after, and said once whenever that changes, so a source whose beats go nowhere says so
// also where no status line shows. Lives on the thread that runs its timers.
class DeskPresence {
public:
    static constexpr Millis kEvery{1000};

    DeskPresence(TimerFactory& timers, std::function<bool()> deskRunning, ReportSink report);
    DeskPresence(const DeskPresence&) = delete;
    DeskPresence& operator=(const DeskPresence&) = delete;

    bool found() const { return found_.value_or(false); }

private:
    void look();

    std::function<bool()> deskRunning_;
    ReportSink report_;
    std::optional<bool> found_;
    std::unique_ptr<Timer> again_;
};

} // namespace zrv
