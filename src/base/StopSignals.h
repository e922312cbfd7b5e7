#pragma once

#include "UniqueFd.h"

#include <csignal>
#include <ctime>
#include <initializer_list>
#include <sys/signalfd.h>

namespace zrv {

// The signals that ask a program to end (SIGINT, SIGTERM, SIGHUP), blocked in the calling
// thread while this lives, so that they wait for the program's loop to take them instead of
// killing it. Made before any thread starts, it holds them off every thread: a thread
// inherits the mask of the one that starts it.
// At the end the stops still pending are taken (the program is ending already, which is
// what they asked for) and the mask is put back as it was. Make, use and end it on one thread.
class StopSignals {
public:
    // alsoBlocked: signals blocked beside the stops that are no stops (zrvparty waits for
    // SIGCHLD).
    explicit StopSignals(std::initializer_list<int> alsoBlocked = {}) {
        sigemptyset(&stops_);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&stops_, signal);
        sigset_t blocked = stops_;
        for (const int signal : alsoBlocked)
            sigaddset(&blocked, signal);
        pthread_sigmask(SIG_BLOCK, &blocked, &before_);
    }
    ~StopSignals() {
        // Only the stops this one blocked: one blocked before stays for whoever blocked it.
        sigset_t unblocked;
        sigemptyset(&unblocked);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            if (sigismember(&before_, signal) == 0)
                sigaddset(&unblocked, signal);
        const timespec atOnce{};
        while (::sigtimedwait(&unblocked, nullptr, &atOnce) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The stops alone, for sigtimedwait.
    const sigset_t& stops() const { return stops_; }
    // The mask before, which child processes are to start with.
    const sigset_t& maskBefore() const { return before_; }
    // A descriptor that reads as ready while a stop is pending, for a poll loop. Nothing is
    // read from it: the stop stays pending until this ends.
    UniqueFd openDescriptor() const { return UniqueFd(::signalfd(-1, &stops_, SFD_CLOEXEC)); }

private:
    sigset_t stops_;
    sigset_t before_;
};

} // namespace zrv
