#pragma once

#include "AudioFeed.h"
#include "AudioOutput.h"
#include "MediaTransport.h"
#include "PlaybackClock.h"
#include "PlayedSamples.h"
#include "Playlist.h"
#include "ReportSink.h"
#include "RingBuffer.h"
#include "SampleStream.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zrv {

// Plays the play list in order to an output on a worker thread of its own, and keeps
// the samples being heard at this moment (not the ones just decoded) for the spectrum.
// A track that cannot be opened is reported in one sentence and skipped. When the
// output cannot play (no sound server) it goes on silently in real time, said once.
// Commands come from the thread that owns the player; the volume scales what is played
// but not what the spectrum sees, so the lights do not depend on the room's loudness.
class FilePlayer final : public MediaTransport, public AudioFeed {
public:
    FilePlayer(Playlist playlist, std::unique_ptr<AudioOutput> output, ReportSink report);
    ~FilePlayer() override;
    FilePlayer(const FilePlayer&) = delete;
    FilePlayer& operator=(const FilePlayer&) = delete;

    // Starts playing the first track.
    void start();

    // MediaTransport
    void play() override;
    void pause() override;
    void stop() override;
    void next() override;
    void previous() override;
    void seek(std::int64_t offsetUs) override;
    std::int64_t positionUs() const override;
    Status status() const override;
    double volume() const override;
    void setVolume(double volume) override;

    // AudioFeed
    int sampleRate() const override { return sampleRate_; }
    int channels() const override { return channels_; }
    std::optional<std::int64_t> heardEnd() const override;
    void copyEndingAt(std::int64_t endFrame, std::span<float> out) const override {
        ring_.copyEndingAt(endFrame, out);
    }

    // Every sample handed to the output with the moment it is heard, for a listener that
    // must hear each one once whatever its timing (see PlayedSamples::listen).
    PlayedSamples& played() { return played_; }

    std::size_t trackIndex() const;
    // Frames played since the start, for tests and diagnostics.
    std::int64_t framesPlayed() const { return ring_.totalFrames(); }

private:
    void run();
    std::unique_ptr<SampleStream> openPlayable(std::unique_lock<std::mutex>& lock);
    void useFormat(const SampleStream& stream);
    void fallBackToSilence(const std::string& reason);
    // Plays the next chunk of the stream; returns its frames, 0 at the end.
    std::size_t playChunk(std::unique_lock<std::mutex>& lock, SampleStream& stream);
    // Drops what the output has queued, and what it will now never play from the listener's.
    void flushOutput();

    ReportSink report_;
    std::unique_ptr<AudioOutput> output_; // used by the worker thread only
    std::mutex outputSwap_;               // held to replace output_, and to interrupt it
    bool silent_ = false;                 // worker thread only
    RingBuffer ring_;
    PlayedSamples played_;
    std::atomic<int> sampleRate_{44100};
    std::atomic<int> channels_{2};

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Playlist playlist_;
    PlaybackClock clock_;
    Status status_ = Status::Stopped;
    double volume_ = 1.0;
    bool reopen_ = true;
    std::int64_t pendingSeekUs_ = 0;
    std::int64_t positionUs_ = 0;
    bool quit_ = false;

    std::thread worker_;
};

} // namespace zrv
