#pragma once

#include "AudioFeed.h"
#include "RingBuffer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

struct pa_simple;

namespace zrv {

// Listens to a sound source through the PulseAudio client library on a worker thread:
// by default the monitor of the default output, i.e. whatever the PC is playing. Small
// fragments keep the newest samples only a few milliseconds behind the speakers.
class PulseCapture final : public AudioFeed {
public:
    static constexpr const char* kDefaultMonitor = "@DEFAULT_MONITOR@";
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kFragmentMs = 5;

    using Report = std::function<void(const std::string&)>;
    struct OpenResult {
        std::unique_ptr<PulseCapture> capture;
        std::string error; // one sentence for the user when capture is null
    };

    // source empty: the default monitor. report hears from the worker thread.
    static OpenResult open(const std::string& source, Report report);
    ~PulseCapture() override;
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    int sampleRate() const override { return kSampleRate; }
    int channels() const override { return kChannels; }
    void copyHeard(std::span<float> out) const override { ring_.copyNewest(out); }
    // The latency last measured from the source to our buffer.
    std::int64_t latencyUs() const { return latencyUs_; }

private:
    PulseCapture(pa_simple* stream, std::string source, Report report);
    void run();

    pa_simple* stream_;
    std::string source_;
    Report report_;
    RingBuffer ring_;
    std::atomic<std::int64_t> latencyUs_{0};
    std::atomic<bool> quit_{false};
    std::thread worker_;
};

} // namespace zrv
