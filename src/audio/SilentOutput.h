#pragma once

#include "AudioOutput.h"
#include "MonotonicTime.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zrv {

// Takes samples at the pace they would be played, without a sound device: the
// spectrum keeps moving in real time on a machine with no sound server.
class SilentOutput final : public AudioOutput {
public:
    std::string open(int sampleRate, int channels) override;
    bool write(std::span<const float> interleaved) override;
    std::int64_t latencyUs() override;
    void flush() override;
    void interrupt() override;

private:
    static constexpr std::chrono::milliseconds kLead{20};

    Micros queued(MonoTime now) const;

    int sampleRate_ = 44100;
    int channels_ = 2;
    bool started_ = false;
    MonoTime start_{};
    std::int64_t framesWritten_ = 0;
    // The pacing wait ends early when the player closes: one frame may last a second.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool interrupted_ = false;
};

} // namespace zrv
