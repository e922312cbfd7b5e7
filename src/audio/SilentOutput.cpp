#include "SilentOutput.h"

namespace zrv {

std::string SilentOutput::open(int sampleRate, int channels) {
    if (sampleRate != sampleRate_ || channels != channels_)
        flush();
    sampleRate_ = sampleRate;
    channels_ = channels;
    return {};
}

Micros SilentOutput::queued(MonoTime now) const {
    if (!started_)
        return {};
    const auto written = std::chrono::duration_cast<Micros>(
        std::chrono::duration<double>(static_cast<double>(framesWritten_) / sampleRate_));
    const auto played = now - start_;
    return written > played ? written - played : Micros{};
}

bool SilentOutput::write(std::span<const float> interleaved) {
    const auto now = monotonicNow();
    if (!started_ || queued(now) == Micros{}) {
        // Starting, or fell behind: play from now on rather than rush to catch up.
        started_ = true;
        start_ = now;
        framesWritten_ = 0;
    }
    // Keep only a short lead over the imaginary speaker, like a real device buffer.
    const auto waitFor = queued(now) - kLead;
    if (waitFor > Micros{}) {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, waitFor, [this] { return interrupted_; });
    }
    framesWritten_ += static_cast<std::int64_t>(interleaved.size()) / channels_;
    return true;
}

std::int64_t SilentOutput::latencyUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(queued(monotonicNow())).count();
}

void SilentOutput::interrupt() {
    {
        const std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    wake_.notify_all();
}

void SilentOutput::flush() {
    started_ = false;
    framesWritten_ = 0;
}

} // namespace zrv
