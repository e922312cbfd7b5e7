#pragma once

#include "VirtualClock.h"

#include <BeatSender.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace zrv::bench {

// Stands in for the desk: notes when on the virtual clock each beat was posted.
class RecordingBeatSender final : public BeatSender {
public:
    explicit RecordingBeatSender(const VirtualClock& clock) : clock_(clock) {}

    bool postBeat(const std::function<void()>& whenFound) override {
        whenFound();
        beatTimesUs_.push_back(clock_.elapsed().count());
        return true;
    }
    const std::vector<std::int64_t>& beatTimesUs() const { return beatTimesUs_; }

private:
    const VirtualClock& clock_;
    std::vector<std::int64_t> beatTimesUs_;
};

} // namespace zrv::bench
