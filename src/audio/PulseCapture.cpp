#include "PulseCapture.h"

#include "MonoMix.h"
#include "PulseLoopWait.h"
#include "SoundServerError.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <cassert>
#include <cerrno> // program_invocation_short_name names the client
#include <chrono>
#include <cstdio>
#include <utility>

namespace zrv {

namespace {
constexpr pa_sample_spec kSpec{PA_SAMPLE_FLOAT32LE, PulseCapture::kSampleRate,
                               PulseCapture::kChannels};
constexpr std::size_t kRingFrames = 1 << 16;
constexpr std::size_t kFrameBytes = sizeof(float) * PulseCapture::kChannels;
// The latency is measured once a second; the first figure is reported then, once the
// stream has settled.
constexpr std::int64_t kFramesPerLatency = PulseCapture::kSampleRate;
constexpr std::size_t kSilenceFrames = 4096;
constexpr pa_usec_t kRetryIntervalUs = 1'000'000;
// How long the start waits for a server that takes the connection but does not answer
// (stopped, or hung); then the capture goes on waiting for it in the background.
constexpr auto kStartTimeout = std::chrono::seconds(2);
} // namespace

PulseCapture::OpenResult PulseCapture::open(const std::string& source, ReportSink report,
                                            int fragmentMs) {
    assert(fragmentMs > 0);
    std::unique_ptr<PulseCapture> capture(
        new PulseCapture(source.empty() ? kDefaultMonitor : source, std::move(report), fragmentMs));
    std::string error = capture->start();
    if (!error.empty())
        return {nullptr, std::move(error)};
    return {std::move(capture), {}};
}

PulseCapture::PulseCapture(std::string source, ReportSink report, int fragmentMs)
    : source_(std::move(source)), report_(std::move(report)), fragmentMs_(fragmentMs),
      ring_(kRingFrames) {}

PulseCapture::~PulseCapture() {
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    if (retry_) {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
        api->time_free(retry_);
        retry_ = nullptr;
    }
    dropConnection();
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

std::string PulseCapture::failure(int error) const {
    return "Cannot capture from " + source_ + ": " + soundServerError(error);
}

bool PulseCapture::connectContext() {
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), program_invocation_short_name);
    if (!context_)
        return false;
    pa_context_set_state_callback(
        context_, [](pa_context*, void* self) { onStateChange(self); }, this);
    // Reaching again what was there must not start a server of its own.
    const auto flags = started_ ? PA_CONTEXT_NOAUTOSPAWN : PA_CONTEXT_NOFLAGS;
    return pa_context_connect(context_, nullptr, flags, nullptr) >= 0;
}

bool PulseCapture::connectStream() {
    stream_ = pa_stream_new(context_, "Spectrum", &kSpec, nullptr);
    if (!stream_)
        return false;
    const auto fragment = static_cast<std::uint32_t>(
        pa_usec_to_bytes(static_cast<pa_usec_t>(fragmentMs_) * 1000, &kSpec));
    const pa_buffer_attr attr{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                              static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                              fragment};
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* self) { onStateChange(self); }, this);
    pa_stream_set_read_callback(stream_, onRead, this);
    auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    // A source the user named is the one to hear: when it goes, the server must not move us
    // to another one in silence; we wait for it instead. The default monitor may move.
    if (source_ != kDefaultMonitor)
        flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE);
    return pa_stream_connect_record(stream_, source_.c_str(), &attr, flags) >= 0;
}

void PulseCapture::dropConnection() {
    if (stream_) {
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
}

std::string PulseCapture::start() {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        return failure(PA_ERR_INTERNAL);
    if (!connectContext())
        return failure(context_ ? pa_context_errno(context_) : PA_ERR_INTERNAL);

    pa_threaded_mainloop_lock(loop_);
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_unlock(loop_);
        return failure(PA_ERR_INTERNAL);
    }
    const MonoTime deadline = monotonicNow() + kStartTimeout;
    Readiness ready = waitUntilReady(deadline);
    if (ready == Readiness::Ready) {
        ready = connectStream() ? waitUntilReady(deadline) : Readiness::Failed;
    }
    std::string error;
    if (ready == Readiness::Failed)
        error = failure(pa_context_errno(context_));
    started_ = error.empty();
    if (ready == Readiness::NoAnswer) {
        // From here on the state callbacks carry the connection through, as after a loss.
        lost_ = true;
        report_("The sound server does not answer; listening to " + source_ +
                " as soon as it does.");
    }
    pa_threaded_mainloop_unlock(loop_);
    return error;
}

PulseCapture::Readiness PulseCapture::waitUntilReady(MonoTime deadline) {
    for (;;) {
        const pa_context_state_t context = pa_context_get_state(context_);
        if (!PA_CONTEXT_IS_GOOD(context))
            return Readiness::Failed;
        if (context == PA_CONTEXT_READY) {
            if (!stream_)
                return Readiness::Ready;
            const pa_stream_state_t stream = pa_stream_get_state(stream_);
            if (!PA_STREAM_IS_GOOD(stream))
                return Readiness::Failed;
            if (stream == PA_STREAM_READY)
                return Readiness::Ready;
        }
        if (monotonicNow() >= deadline)
            return Readiness::NoAnswer;
        waitOnLoopUntil(loop_, deadline);
    }
}

void PulseCapture::onStateChange(void* self) {
    auto& capture = *static_cast<PulseCapture*>(self);
    // Wakes start(); once running, the capture looks after itself.
    pa_threaded_mainloop_signal(capture.loop_, 0);
    if (capture.started_)
        capture.follow();
}

void PulseCapture::follow() {
    const bool contextGood = context_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
    const bool streamGood = !stream_ || PA_STREAM_IS_GOOD(pa_stream_get_state(stream_));
    if (!contextGood || !streamGood) {
        if (!lost_) {
            lost_ = true;
            report_("Lost the sound source " + source_ + " (" +
                    pa_strerror(context_ ? pa_context_errno(context_) : PA_ERR_INTERNAL) +
                    "); listening again as soon as it is back.");
            // The last sound must not stand still in the spectrum while nothing comes.
            take(nullptr, kSilenceFrames);
        }
        scheduleReconnect();
        return;
    }
    if (!lost_ || pa_context_get_state(context_) != PA_CONTEXT_READY)
        return;
    if (!stream_) {
        if (!connectStream())
            scheduleReconnect();
        return;
    }
    if (pa_stream_get_state(stream_) == PA_STREAM_READY) {
        lost_ = false;
        report_("Listening to " + source_ + " again.");
    }
}

void PulseCapture::scheduleReconnect() {
    if (retry_)
        return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timeval at{};
    pa_timeval_add(pa_gettimeofday(&at), kRetryIntervalUs);
    retry_ = api->time_new(
        api, &at,
        [](pa_mainloop_api* loopApi, pa_time_event* event, const timeval*, void* self) {
            auto& capture = *static_cast<PulseCapture*>(self);
            loopApi->time_free(event);
            capture.retry_ = nullptr;
            capture.reconnect();
        },
        this);
}

void PulseCapture::reconnect() {
    // A fresh connection each time: the old context may be dead even when only the source went.
    dropConnection();
    if (!connectContext())
        scheduleReconnect();
}

void PulseCapture::onRead(pa_stream* stream, std::size_t, void* self) {
    auto& capture = *static_cast<PulseCapture*>(self);
    const void* data = nullptr;
    std::size_t bytes = 0;
    // Everything readable now, fragment by fragment.
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        // No data is a hole in the recording: silence, which must still push out the old sound.
        capture.take(static_cast<const float*>(data), bytes / kFrameBytes);
        pa_stream_drop(stream);
    }
}

void PulseCapture::take(const float* interleaved, std::size_t frames) {
    mono_.assign(frames, 0.0f);
    if (interleaved)
        mixToMono({interleaved, frames * kChannels}, kChannels, mono_);
    ring_.append(mono_);
    arrived_.raise();
    framesSinceLatency_ += static_cast<std::int64_t>(frames);
    if (framesSinceLatency_ >= kFramesPerLatency) {
        framesSinceLatency_ = 0;
        measureLatency();
    }
}

void PulseCapture::measureLatency() {
    pa_usec_t latency = 0;
    int negative = 0;
    if (!stream_ || pa_stream_get_latency(stream_, &latency, &negative) < 0)
        return;
    latencyUs_ = negative ? 0 : static_cast<std::int64_t>(latency);
    if (!std::exchange(reported_, true)) {
        // Tenths of a millisecond: the latency is often under one.
        char latencyMs[32];
        std::snprintf(latencyMs, sizeof latencyMs, "%.1f",
                      static_cast<double>(latencyUs_) / 1000.0);
        report_("Capturing " + source_ + " in " + std::to_string(fragmentMs_) +
                " ms fragments, latency " + latencyMs + " ms.");
    }
}

} // namespace zrv
