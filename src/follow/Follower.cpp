#include "Follower.h"

#include "BeatTracker.h"
#include "KickFollower.h"

namespace zrv {

namespace {

class Kicks final : public Follower {
public:
    explicit Kicks(int rate) : kicks_(rate) {}
    std::vector<Fired> push(std::span<const float> samples) override {
        std::vector<Fired> fired;
        for (const auto frame : kicks_.push(samples))
            fired.push_back({frame, 0});
        return fired;
    }
    int sampleRate() const override { return kicks_.sampleRate(); }
    std::int64_t framesPushed() const override { return kicks_.framesPushed(); }
    double bpm() const override { return kicks_.bpm(); }
    std::int64_t beats() const override { return kicks_.beats(); }
    bool locked() const override { return kicks_.locked(); }
    int beatInBar() const override { return 0; }
    std::optional<std::int64_t> nextBeatFrame() const override { return std::nullopt; }

private:
    KickFollower kicks_;
};

class Beats final : public Follower {
public:
    Beats(int rate, const BeatTracker::Settings& settings) : tracker_(rate, settings) {}
    std::vector<Fired> push(std::span<const float> samples) override {
        std::vector<Fired> fired;
        for (const auto& beat : tracker_.push(samples))
            fired.push_back({beat.frame, beat.inBar});
        return fired;
    }
    int sampleRate() const override { return tracker_.sampleRate(); }
    std::int64_t framesPushed() const override { return tracker_.framesPushed(); }
    double bpm() const override { return tracker_.bpm(); }
    std::int64_t beats() const override { return tracker_.beats(); }
    bool locked() const override { return tracker_.locked(); }
    int beatInBar() const override { return tracker_.beatInBar(); }
    std::optional<std::int64_t> nextBeatFrame() const override { return tracker_.nextBeatFrame(); }

private:
    BeatTracker tracker_;
};

} // namespace

std::unique_ptr<Follower> Follower::make(What what, int sampleRate) {
    if (what == What::Kicks)
        return std::make_unique<Kicks>(sampleRate);
    return std::make_unique<Beats>(sampleRate, what == What::NetBeats
                                                   ? BeatTracker::Settings::forNet()
                                                   : BeatTracker::Settings{});
}

} // namespace zrv
