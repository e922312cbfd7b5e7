#include "PartyRun.h"

#include "ChildProgram.h"

#include <cassert>
#include <cerrno>
#include <ctime>
#include <optional>

namespace zrv {

namespace {

// Waits up to one poll for a stop signal; SIGCHLD only wakes us early.
bool stopSignalled(const sigset_t& stopSignals, std::chrono::milliseconds poll) {
    sigset_t waited = stopSignals;
    sigaddset(&waited, SIGCHLD);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(poll).count();
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
    const int signal = ::sigtimedwait(&waited, nullptr, &timeout);
    return signal > 0 && signal != SIGCHLD;
}

} // namespace

PartyRun::PartyRun(Programs programs, std::function<bool()> deskReady, ReportSink report,
                   Waits waits)
    : programs_(std::move(programs)), deskReady_(std::move(deskReady)), report_(std::move(report)),
      waits_(waits) {
    assert(!programs_.desk.empty() && !programs_.source.empty());
}

int PartyRun::run(const sigset_t& stopSignals, const sigset_t& childMask) {
    auto desk = ChildProgram::start(programs_.desk, childMask);
    if (!desk.program) {
        report_(desk.error + ".");
        return 1;
    }
    // The source looks the desk up for every beat, so starting it late loses no beat
    // that the desk could have taken; starting it early would.
    const auto readyBy = std::chrono::steady_clock::now() + waits_.deskReady;
    while (!deskReady_() && std::chrono::steady_clock::now() < readyBy) {
        if (stopSignalled(stopSignals, waits_.poll)) {
            desk.program->end(waits_.grace);
            return 0;
        }
        if (desk.program->ended())
            return shellExitStatus(desk.program->waitStatus());
    }
    auto source = ChildProgram::start(programs_.source, childMask);
    if (!source.program) {
        report_(source.error + ".");
        desk.program->end(waits_.grace);
        return 1;
    }

    int status = 0;
    for (;;) {
        if (stopSignalled(stopSignals, waits_.poll))
            break;
        if (desk.program->ended()) {
            status = shellExitStatus(desk.program->waitStatus());
            break;
        }
        if (source.program->ended()) {
            status = shellExitStatus(source.program->waitStatus());
            break;
        }
    }
    // Both at once: the desk's close darkens the lights and takes half a second.
    desk.program->askToEnd();
    source.program->askToEnd();
    const auto deadline = std::chrono::steady_clock::now() + waits_.grace;
    desk.program->endBy(deadline);
    source.program->endBy(deadline);
    return status;
}

} // namespace zrv
