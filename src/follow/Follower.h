#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zrv {

// What zrvfollow steps the desk on, whichever way it listens: the kicks (KickFollower) or
// the beat grid (BeatTracker). Mono samples go in block by block; out come the frames fired.
class Follower {
public:
    struct Fired {
        std::int64_t frame;
        int inBar; // the beat's place in its bar from 1, or 0 where there is no bar
    };

    // The beat grid steps on every quarter note; the kicks only where they sound. NetBeats
    // is the beat grid heard through the trained activation (BeatNet).
    enum class What { Beats, Kicks, NetBeats };

    virtual ~Follower() = default;
    virtual std::vector<Fired> push(std::span<const float> samples) = 0;
    virtual int sampleRate() const = 0;
    virtual std::int64_t framesPushed() const = 0;
    virtual double bpm() const = 0;
    virtual std::int64_t beats() const = 0;
    virtual bool locked() const = 0;
    virtual int beatInBar() const = 0; // 0 where there is no bar
    // The frame the next beat will be fired at, where it is known ahead.
    virtual std::optional<std::int64_t> nextBeatFrame() const = 0;

    static std::unique_ptr<Follower> make(What what, int sampleRate);
};

} // namespace zrv
