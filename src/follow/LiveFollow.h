#pragma once

#include "KickFollower.h"
#include "SampleAligner.h"

#include <AudioFeed.h>
#include <BeatSender.h>

#include <chrono>
#include <functional>
#include <memory>

namespace zrv {

// Feeds what is being heard to the follower as it arrives and posts every kick it fires to
// the desk at once. The caller paces it by calling poll() every couple of milliseconds.
class LiveFollow {
public:
    using Clock = std::chrono::steady_clock;

    LiveFollow(const AudioFeed& feed, BeatSender& sender);

    // Takes in what arrived since the last poll; returns how many beats were posted.
    int poll(Clock::time_point now);
    const KickFollower& follower() const { return *follower_; }

private:
    const AudioFeed& feed_;
    BeatSender& sender_;
    std::unique_ptr<KickFollower> follower_;
    SampleAligner aligner_;
    std::vector<float> window_;
    Clock::time_point last_{};
};

} // namespace zrv
