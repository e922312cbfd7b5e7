#pragma once

#include "OutputHold.h"
#include "Scheduler.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zrv {

// Beats that come with the moment they fall on. Each is handled a little before its
// moment, with the port held back until then, so its step reaches the lights on the beat.
// A beat due in the past or too far ahead is a plain beat now; the same beat sent twice
// counts once; at most kMaxWaiting wait. Desk thread only.
class TimedBeats {
public:
    // How long before its moment a beat is handled: room for the desk thread to be late.
    static constexpr Micros kLead{7000};
    static constexpr Micros kMaxAhead{1000000};
    // Two due times closer than this are one beat sent twice.
    static constexpr Micros kSameBeat{1000};
    static constexpr std::size_t kMaxWaiting = 32;

    struct Counts {
        std::uint64_t onTime = 0;    // handled ahead, written at the due time
        std::uint64_t late = 0;      // due time passed on arrival or at handling: a beat now
        std::uint64_t tooFar = 0;    // more than kMaxAhead ahead: a beat now
        std::uint64_t duplicate = 0; // dropped
        std::uint64_t overflow = 0;  // kMaxWaiting already waited: a beat now
    };

    // beat runs the desk's handling of one beat.
    TimedBeats(Scheduler& scheduler, OutputHold& hold, std::function<void()> beat);
    TimedBeats(const TimedBeats&) = delete;
    TimedBeats& operator=(const TimedBeats&) = delete;

    void beatAt(MonoTime due);
    const Counts& counts() const { return counts_; }

private:
    bool known(MonoTime due) const;
    void arm();
    void wake();

    Scheduler& scheduler_;
    OutputHold& hold_;
    std::function<void()> beat_;
    std::vector<MonoTime> waiting_; // soonest first
    std::optional<MonoTime> lastHandled_;
    Counts counts_;
    std::unique_ptr<Alarm> alarm_;
};

} // namespace zrv
