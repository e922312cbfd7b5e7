#pragma once

#include "KickFollower.h"
#include "SampleAligner.h"

#include <AudioFeed.h>
#include <BeatSender.h>
#include <MonotonicTime.h>

#include <functional>
#include <memory>

namespace zrv {

// Feeds what is being heard to the follower as it arrives and posts every kick it fires to
// the desk at once. The caller paces it by calling poll() every couple of milliseconds.
class LiveFollow {
public:
    LiveFollow(const AudioFeed& feed, BeatSender& sender);

    // Takes in what arrived since the last poll; returns how many beats were posted.
    int poll(MonoTime now);
    const KickFollower& follower() const { return *follower_; }

private:
    const AudioFeed& feed_;
    BeatSender& sender_;
    std::unique_ptr<KickFollower> follower_;
    SampleAligner aligner_;
    std::vector<float> window_;
    MonoTime last_{};
};

} // namespace zrv
