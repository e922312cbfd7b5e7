#pragma once

#include <cstdint>

namespace zrv {

// The playback side of vishost as a media-player remote control sees it.
// Called on the thread that owns the player.
class MediaTransport {
public:
    enum class Status { Playing, Paused, Stopped };

    virtual ~MediaTransport() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    // Moves the play position by offsetUs (negative: backwards), clamped to the track.
    virtual void seek(std::int64_t offsetUs) = 0;
    virtual std::int64_t positionUs() const = 0;
    virtual Status status() const = 0;
    // 0.0 .. 1.0
    virtual double volume() const = 0;
    virtual void setVolume(double volume) = 0;
};

} // namespace zrv
