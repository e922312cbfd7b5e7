#pragma once

#include "AudioOutput.h"
#include "MonotonicTime.h"
#include "ReportSink.h"
#include "SilentOutput.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace zrv {

// Plays to the default output through the PulseAudio client library (PipeWire serves
// the same), with a short buffer so the spectrum follows the sound closely.
//
// Every wait on the server is bounded, so a stopped server never holds the player. Once
// playing, a server that goes away or stops taking samples is told once; playback goes
// on silently in real time while a new connection is tried every second, and moves back
// to the server by itself when one answers. Only a server that is not there at the first
// open is an error for the caller.
class PulseOutput final : public AudioOutput {
public:
    static constexpr int kBufferMs = 50;

    explicit PulseOutput(ReportSink report = {});
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    std::string unplayable(int sampleRate, int channels) const override;
    std::string open(int sampleRate, int channels) override;
    bool write(std::span<const float> interleaved) override;
    std::int64_t latencyUs() override;
    void flush() override;
    void interrupt() override;

private:
    enum class Link { Pending, Ready, Failed };

    // All with the loop locked.
    void startConnecting();
    bool startStream();
    void dropStream();
    void dropConnection();
    Link link() const;
    std::string linkError() const;
    void waitUntil(MonoTime deadline); // one wake-up, at the latest at the deadline
    void drain();
    // Playing to the server failed: say so once and go on silently.
    void lose(const std::string& reason);
    // While silent: one step of reaching the server again, never waiting.
    void tryToReconnect();

    static void wake(void* self);

    ReportSink report_;
    SilentOutput silent_;
    int sampleRate_ = 0;
    int channels_ = 0;
    bool playing_ = false; // to the server
    bool lost_ = false;    // had the server and lost it; trying again
    std::atomic<bool> interrupted_{false};
    MonoTime nextAttempt_{};
    MonoTime attemptStarted_{};

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
};

} // namespace zrv
