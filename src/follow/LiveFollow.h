#pragma once

#include "FollowedClock.h"
#include "Follower.h"

#include <AudioFeed.h>
#include <BeatSender.h>
#include <ClockSink.h>
#include <MonotonicTime.h>
#include <PlayedSamples.h>
#include <Scheduler.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zrv {

// Feeds what is being heard to the follower as it arrives and posts every beat it fires to
// the desk at once. The caller paces it by calling poll() every couple of milliseconds; a
// late poll takes everything heard since the last one, each sample once. With our own
// player's played samples the follower hears exactly what was handed to the sound server,
// by its play time, so no timing of the polls can lose or repeat a sample. The beats' clock
// may be passed on as well (MIDI clock, a Link session).
class LiveFollow {
public:
    LiveFollow(const AudioFeed& feed, BeatSender& sender, PlayedSamples* played = nullptr,
               Follower::What what = Follower::What::Kicks, ClockSink* passOn = nullptr);

    // Posts each beat the follower knows ahead with its moment, `ahead` before it is due (the
    // lamps' own delay), on an alarm of `scheduler` a little before that; the follower's
    // firing then posts it no more.
    void postAhead(Scheduler& scheduler, Micros ahead);

    // Takes in what arrived since the last poll; returns how many beats were posted.
    int poll(MonoTime now);
    const Follower& follower() const { return *follower_; }

private:
    // Returns how many beats were posted.
    int push(std::span<const float> samples);
    int takePlayed(MonoTime now);
    // Time passing with nothing audible, as silence.
    int passSilence(Micros elapsed);
    // Arms the alarm for the next beat the follower knows ahead, if it is a new one.
    void armAhead();
    void postEarly();
    void restartFollower(int sampleRate);

    const AudioFeed& feed_;
    BeatSender& sender_;
    PlayedSamples* played_;
    const Follower::What what_;
    ClockSink* passOn_;
    FollowedClock clock_;
    MonoTime now_{};
    struct Early {
        std::int64_t frame;
        MonoTime due; // when the desk is to write its step
        bool posted;
    };
    Micros ahead_{0};
    std::unique_ptr<Alarm> alarm_;
    std::optional<Early> early_;
    std::unique_ptr<Follower> follower_;
    std::vector<float> fresh_;
    std::int64_t heardEnd_ = -1; // the end of what was taken in, in the feed's numbering
    MonoTime last_{};
};

} // namespace zrv
