#include "LiveFollow.h"

namespace zrv {

namespace {
// About 90 ms at 44.1 kHz: a poll may come that late and still lose nothing.
constexpr std::size_t kWindowFrames = 4096;
} // namespace

LiveFollow::LiveFollow(const AudioFeed& feed, BeatSender& sender)
    : feed_(feed), sender_(sender), follower_(std::make_unique<KickFollower>(feed.sampleRate())),
      aligner_(kWindowFrames), window_(kWindowFrames) {}

int LiveFollow::poll(MonoTime now) {
    // A track at another rate starts the follower afresh.
    if (feed_.sampleRate() != follower_->sampleRate())
        follower_ = std::make_unique<KickFollower>(feed_.sampleRate());
    const Micros elapsed = last_ == MonoTime{} ? Micros::zero() : now - last_;
    last_ = now;
    const auto expected = static_cast<std::size_t>(
        std::chrono::duration<double>(elapsed).count() * follower_->sampleRate() + 0.5);
    feed_.copyHeard(window_);
    const auto fresh = aligner_.next(window_, expected);
    int posted = 0;
    for ([[maybe_unused]] const auto frame : follower_->push(fresh)) {
        sender_.postBeat({});
        ++posted;
    }
    return posted;
}

} // namespace zrv
