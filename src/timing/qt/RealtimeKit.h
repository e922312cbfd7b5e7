#pragma once

#include <string>
#include <sys/types.h>

namespace zrv {

// What a thread got when it asked for prompt wake-ups.
struct SchedulingGrant {
    bool realtime = false; // true: SCHED_RR from RealtimeKit; false: the short-slice fallback
    std::string sentence;  // which one is in force, and why, for telling the user once
};

// Asks RealtimeKit (the system bus service the sound servers use) to give thread tid of this
// process real-time round-robin scheduling, which the desktop grants without root. Where the
// service is missing or refuses, the thread asks the kernel for a short time slice instead
// (see ShortSlice.h); the caller must then make that request on the thread itself.
// Blocks for at most a second or so on the bus.
SchedulingGrant requestRealtime(pid_t tid);

// Asks RealtimeKit to raise thread tid's nice level (to -10, or as far as it allows), for a
// thread that must get the processor soon but not run in real time (the desk's own, which also
// draws the window). True when granted; otherwise nothing changes.
bool requestHighPriority(pid_t tid);

} // namespace zrv
