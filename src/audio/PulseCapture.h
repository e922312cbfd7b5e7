#pragma once

#include "AudioFeed.h"
#include "MonotonicTime.h"
#include "ReportSink.h"
#include "RingBuffer.h"
#include "WakeSignal.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace zrv {

// Listens to a sound source through the PulseAudio client library: by default the monitor
// of the default output, i.e. whatever the PC is playing. Small fragments keep the newest
// samples only a few milliseconds behind the speakers; larger ones wake the program less. The
// samples are taken in the client library's own thread as they arrive, so a fragment costs one
// wake-up, not two. When the server or the source goes away that is told once, the spectrum falls
// silent, and a new connection is tried every second until capture goes on by itself. A server that
// does not answer at the start (stopped) holds the start for a bounded time only, is told
// once, and is listened to as soon as it answers.
class PulseCapture final : public AudioFeed {
public:
    static constexpr const char* kDefaultMonitor = "@DEFAULT_MONITOR@";
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    struct OpenResult {
        std::unique_ptr<PulseCapture> capture;
        std::string error; // one sentence for the user when capture is null
    };

    // source empty: the default monitor. report hears from the client library's thread.
    static OpenResult open(const std::string& source, ReportSink report, int fragmentMs);
    ~PulseCapture() override;
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    int sampleRate() const override { return kSampleRate; }
    int channels() const override { return kChannels; }
    std::optional<std::int64_t> heardEnd() const override { return ring_.totalFrames(); }
    void copyEndingAt(std::int64_t endFrame, std::span<float> out) const override {
        ring_.copyEndingAt(endFrame, out);
    }
    // Raised as samples come: a reader's loop may wait on it instead of looking often.
    const WakeSignal& arrivals() const { return arrived_; }
    // The latency last measured from the source to our buffer.
    std::int64_t latencyUs() const { return latencyUs_; }

private:
    PulseCapture(std::string source, ReportSink report, int fragmentMs);
    // Connects and starts the stream; an error sentence on failure.
    std::string start();
    std::string failure(int error) const;
    enum class Readiness { Ready, Failed, NoAnswer };
    Readiness waitUntilReady(MonoTime deadline); // with the loop locked

    // In the client library's thread, with the loop locked.
    bool connectContext();
    bool connectStream();
    void dropConnection();
    void follow(); // after a state change once started: lost, reconnecting, back
    void scheduleReconnect();
    void reconnect();

    static void onStateChange(void* self);
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);
    void take(const float* interleaved, std::size_t frames); // null: silence
    void measureLatency();

    const std::string source_;
    const ReportSink report_;
    const int fragmentMs_;
    RingBuffer ring_;
    const WakeSignal arrived_;
    std::vector<float> mono_;
    // Owned by the client library's thread once started.
    bool started_ = false;
    bool lost_ = false;
    bool reported_ = false;
    std::int64_t framesSinceLatency_ = 0;
    std::atomic<std::int64_t> latencyUs_{0};

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* retry_ = nullptr;
};

} // namespace zrv
