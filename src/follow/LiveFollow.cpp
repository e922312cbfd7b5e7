#include "LiveFollow.h"

#include <algorithm>
#include <cmath>

namespace zrv {

namespace {
// After a stall longer than this (a suspended machine, a stopped debugger) only the newest
// part is taken in: the follower need not catch up on what nobody will see lit.
constexpr double kMostCatchUpSeconds = 1.0;
} // namespace

LiveFollow::LiveFollow(const AudioFeed& feed, BeatSender& sender, PlayedSamples* played,
                       Follower::What what, ClockSink* passOn)
    : feed_(feed), sender_(sender), played_(played), what_(what), passOn_(passOn),
      follower_(Follower::make(what, feed.sampleRate())) {
    if (played_)
        played_->listen();
}

void LiveFollow::postAhead(Scheduler& scheduler, Micros ahead) {
    ahead_ = ahead;
    alarm_ = scheduler.createAlarm([this] { postEarly(); });
}

void LiveFollow::armAhead() {
    if (!alarm_)
        return;
    const auto next = follower_->nextBeatFrame();
    if (!next) {
        if (early_ && !early_->posted) {
            alarm_->cancel(); // the follower let the beat go before it was due
            early_.reset();
        }
        return;
    }
    if (early_ && early_->frame == *next)
        return;
    if (early_ && !early_->posted)
        alarm_->cancel();
    // The newest sample is the one heard now.
    const double in = double(*next - follower_->framesPushed()) / follower_->sampleRate();
    early_ = Early{*next, now_ + Micros(std::llround(in * 1e6)) - ahead_, false};
    alarm_->wakeAt(early_->due - kTimedBeatLead);
}

void LiveFollow::restartFollower(int sampleRate) {
    follower_ = Follower::make(what_, sampleRate);
    if (alarm_)
        alarm_->cancel();
    early_.reset();
}

void LiveFollow::postEarly() {
    if (!early_ || early_->posted)
        return;
    sender_.postBeatAt(early_->due, {});
    early_->posted = true;
}

int LiveFollow::takePlayed(MonoTime now) {
    const Micros elapsed = last_ == MonoTime{} ? Micros::zero() : now - last_;
    last_ = now;
    int posted = 0;
    bool heard = false;
    for (;;) {
        fresh_.clear();
        const auto taken = played_->takeHeard(now, fresh_);
        if (taken.frames == 0)
            break;
        heard = true;
        if (taken.sampleRate != follower_->sampleRate())
            restartFollower(taken.sampleRate);
        posted += push(fresh_);
    }
    // Only a paused or stopped player is silence: one that is late with its next chunk
    // will hand it over, and the follower hears it then.
    if (!heard && played_->idle())
        posted += passSilence(elapsed);
    return posted;
}

int LiveFollow::passSilence(Micros elapsed) {
    const int rate = follower_->sampleRate();
    const auto frames = std::min<std::int64_t>(
        static_cast<std::int64_t>(kMostCatchUpSeconds * rate),
        static_cast<std::int64_t>(std::chrono::duration<double>(elapsed).count() * rate + 0.5));
    fresh_.assign(static_cast<std::size_t>(frames), 0.0f);
    return push(fresh_);
}

int LiveFollow::poll(MonoTime now) {
    now_ = now;
    if (passOn_ && clock_.expire(now))
        passOn_->follow(clock_.state());
    if (played_)
        return takePlayed(now);
    // A track at another rate starts the follower afresh.
    if (feed_.sampleRate() != follower_->sampleRate()) {
        restartFollower(feed_.sampleRate());
        heardEnd_ = -1;
    }
    const int rate = follower_->sampleRate();
    const auto mostFrames = static_cast<std::int64_t>(kMostCatchUpSeconds * rate);
    const Micros elapsed = last_ == MonoTime{} ? Micros::zero() : now - last_;
    last_ = now;

    const auto end = feed_.heardEnd();
    if (!end) {
        // Nothing audible: time still passes for the follower, as silence, so that a
        // pattern it was following is forgotten rather than picked up on resuming.
        return passSilence(elapsed);
    }
    if (heardEnd_ < 0 || heardEnd_ - *end > mostFrames)
        heardEnd_ = *end; // the first look, or the feed started over: from now on
    else if (*end - heardEnd_ > mostFrames)
        heardEnd_ = *end - mostFrames;
    if (*end <= heardEnd_)
        return 0;
    fresh_.resize(static_cast<std::size_t>(*end - heardEnd_));
    feed_.copyEndingAt(*end, fresh_);
    heardEnd_ = *end;
    return push(fresh_);
}

int LiveFollow::push(std::span<const float> samples) {
    int posted = 0;
    for (const auto& fired : follower_->push(samples)) {
        if (early_ && early_->frame == fired.frame) {
            // Known ahead: posted by the alarm, or now if the sound came sooner than its time.
            if (!early_->posted) {
                alarm_->cancel();
                sender_.postBeat({});
                ++posted;
            }
            early_.reset();
        } else {
            sender_.postBeat({});
            ++posted;
        }
        if (!passOn_)
            continue;
        // The newest sample is the one heard now.
        const double ago =
            double(follower_->framesPushed() - fired.frame) / follower_->sampleRate();
        const MonoTime at = now_ - Micros(std::llround(ago * 1e6));
        if (clock_.beat(at, fired.inBar, follower_->bpm(), follower_->locked()))
            passOn_->follow(clock_.state());
    }
    armAhead();
    return posted;
}

} // namespace zrv
