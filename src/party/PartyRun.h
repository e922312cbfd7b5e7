#pragma once

#include <ReportSink.h>

#include <chrono>
#include <functional>
#include <signal.h>
#include <string>
#include <vector>

namespace zrv {

struct PartyPrograms {
    std::vector<std::string> desk;   // argv, argv[0] a path
    std::vector<std::string> source; // argv, argv[0] a path
};

struct PartyWaits {
    std::chrono::milliseconds deskReady{5000}; // then the source starts all the same
    std::chrono::milliseconds grace{3000};     // from SIGTERM to SIGKILL
    std::chrono::milliseconds poll{20};
};

// The desk and its beat source run as one: the source starts once the desk can take
// beats, and when either one ends, for whatever reason, the other is ended too.
class PartyRun {
public:
    using Programs = PartyPrograms;
    using Waits = PartyWaits;

    PartyRun(Programs programs, std::function<bool()> deskReady, ReportSink report,
             Waits waits = {});

    // Blocks until both have ended. stopSignals must be blocked in the calling thread (and
    // SIGCHLD with them); one of them arriving ends both. childMask is the mask the programs
    // start with. Returns the exit status: that of the program that ended first (0 when a
    // stop signal ended both), or 1 when a program could not be started.
    int run(const sigset_t& stopSignals, const sigset_t& childMask);

private:
    Programs programs_;
    std::function<bool()> deskReady_;
    ReportSink report_;
    Waits waits_;
};

} // namespace zrv
