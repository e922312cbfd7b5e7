#include "PulseOutput.h"

#include "PulseLoopWait.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cerrno> // program_invocation_short_name names the client
#include <utility>

namespace zrv {

namespace {
// A local server answers in milliseconds; these only bound the wait on one that is stopped.
constexpr auto kConnectTimeout = std::chrono::seconds(1);
// With a 50 ms buffer the server asks for samples every few milliseconds, but a null sink
// may pause for a second or two while it starts; this long without room means the server
// has stopped taking samples.
constexpr auto kStallTimeout = std::chrono::seconds(4);
constexpr auto kRetryInterval = std::chrono::seconds(1);
constexpr auto kAttemptTimeout = std::chrono::seconds(2);
constexpr auto kDrainSlack = std::chrono::milliseconds(200);

pa_sample_spec specOf(int sampleRate, int channels) {
    return {PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(sampleRate),
            static_cast<std::uint8_t>(channels)};
}
} // namespace

PulseOutput::PulseOutput(ReportSink report) : report_(std::move(report)) {
    // Made here, once, so that interrupt() may look at it from any thread.
    loop_ = pa_threaded_mainloop_new();
    if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

PulseOutput::~PulseOutput() {
    if (!loop_)
        return;
    // No drain: with a stopped server it would never end, and the program is closing.
    pa_threaded_mainloop_lock(loop_);
    dropConnection();
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

std::string PulseOutput::unplayable(int sampleRate, int channels) const {
    std::string problem = AudioOutput::unplayable(sampleRate, channels);
    if (problem.empty()) {
        const pa_sample_spec format = specOf(sampleRate, channels);
        if (!pa_sample_spec_valid(&format))
            problem = "the sound server cannot play its format";
    }
    return problem;
}

void PulseOutput::wake(void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
}

void PulseOutput::startConnecting() {
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), program_invocation_short_name);
    if (!context_)
        return;
    pa_context_set_state_callback(
        context_, [](pa_context*, void* self) { wake(self); }, this);
    // Reaching again what was there must not start a server of its own.
    const auto flags = lost_ ? PA_CONTEXT_NOAUTOSPAWN : PA_CONTEXT_NOFLAGS;
    pa_context_connect(context_, nullptr, flags, nullptr);
}

bool PulseOutput::startStream() {
    const pa_sample_spec format = specOf(sampleRate_, channels_);
    stream_ = pa_stream_new(context_, "Music", &format, nullptr);
    if (!stream_)
        return false;
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* self) { wake(self); }, this);
    pa_stream_set_write_callback(
        stream_, [](pa_stream*, std::size_t, void* self) { wake(self); }, this);
    const auto bytes = static_cast<std::uint32_t>(pa_usec_to_bytes(kBufferMs * 1000, &format));
    const pa_buffer_attr attr{static_cast<std::uint32_t>(-1), bytes, static_cast<std::uint32_t>(-1),
                              static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1)};
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
    return pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) == 0;
}

void PulseOutput::dropStream() {
    if (!stream_)
        return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void PulseOutput::dropConnection() {
    dropStream();
    if (!context_)
        return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

PulseOutput::Link PulseOutput::link() const {
    if (!context_)
        return Link::Failed;
    const pa_context_state_t context = pa_context_get_state(context_);
    if (!PA_CONTEXT_IS_GOOD(context))
        return Link::Failed;
    if (!stream_)
        return Link::Pending;
    const pa_stream_state_t stream = pa_stream_get_state(stream_);
    if (!PA_STREAM_IS_GOOD(stream))
        return Link::Failed;
    return stream == PA_STREAM_READY ? Link::Ready : Link::Pending;
}

std::string PulseOutput::linkError() const {
    return context_ ? pa_strerror(pa_context_errno(context_)) : pa_strerror(PA_ERR_INTERNAL);
}

void PulseOutput::interrupt() {
    interrupted_ = true;
    silent_.interrupt();
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    pa_threaded_mainloop_signal(loop_, 0);
    pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::waitUntil(MonoTime deadline) {
    if (!interrupted_)
        waitOnLoopUntil(loop_, deadline);
}

std::string PulseOutput::open(int sampleRate, int channels) {
    std::string problem = unplayable(sampleRate, channels);
    if (!problem.empty())
        return problem;
    if (!loop_)
        return pa_strerror(PA_ERR_INTERNAL);
    if (lost_) {
        // Still looking for the server: the new format waits for it in silence.
        if (sampleRate != sampleRate_ || channels != channels_) {
            pa_threaded_mainloop_lock(loop_);
            dropConnection();
            pa_threaded_mainloop_unlock(loop_);
        }
        sampleRate_ = sampleRate;
        channels_ = channels;
        silent_.open(sampleRate, channels);
        return {};
    }
    if (playing_ && sampleRate == sampleRate_ && channels == channels_)
        return {};

    pa_threaded_mainloop_lock(loop_);
    if (playing_) {
        drain();
        dropStream();
    }
    const bool hadServer = playing_;
    playing_ = false;
    sampleRate_ = sampleRate;
    channels_ = channels;
    if (link() == Link::Failed) {
        dropConnection();
        startConnecting();
    }
    const auto deadline = monotonicNow() + kConnectTimeout;
    Link state = link();
    while (state != Link::Failed && monotonicNow() < deadline && !interrupted_) {
        if (!stream_ && pa_context_get_state(context_) == PA_CONTEXT_READY && !startStream()) {
            state = Link::Failed;
            break;
        }
        state = link();
        if (state == Link::Ready)
            break;
        waitUntil(deadline);
        state = link();
    }
    std::string error;
    if (state == Link::Ready)
        playing_ = true;
    else if (state == Link::Failed)
        error = linkError();
    else
        error = "the sound server does not answer";
    if (!playing_)
        dropConnection();
    pa_threaded_mainloop_unlock(loop_);

    if (!playing_ && hadServer) {
        // A server we had: keep trying rather than give it up for good.
        lose(error);
        return {};
    }
    return error;
}

void PulseOutput::drain() {
    if (!stream_ || link() != Link::Ready)
        return;
    pa_operation* op = pa_stream_drain(
        stream_, [](pa_stream*, int, void* self) { wake(self); }, this);
    if (!op)
        return;
    const auto deadline = monotonicNow() + std::chrono::milliseconds(kBufferMs * 2) + kDrainSlack;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && link() == Link::Ready &&
           monotonicNow() < deadline && !interrupted_)
        waitUntil(deadline);
    pa_operation_cancel(op);
    pa_operation_unref(op);
}

void PulseOutput::lose(const std::string& reason) {
    playing_ = false;
    if (!lost_ && report_)
        report_("Lost the sound server (" + reason +
                "); playing on silently, and to it again as soon as it is back.");
    lost_ = true;
    silent_.open(sampleRate_, channels_);
    nextAttempt_ = monotonicNow() + kRetryInterval;
}

bool PulseOutput::write(std::span<const float> interleaved) {
    if (!loop_)
        return false;
    if (playing_) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(interleaved.data());
        std::size_t left = interleaved.size_bytes();
        const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(channels_);
        std::string failure;
        pa_threaded_mainloop_lock(loop_);
        auto lastProgress = monotonicNow();
        while (left > 0) {
            if (link() != Link::Ready) {
                failure = linkError();
                break;
            }
            const std::size_t room = pa_stream_writable_size(stream_);
            const std::size_t chunk = std::min(left, room) / frameBytes * frameBytes;
            if (chunk > 0) {
                if (pa_stream_write(stream_, data, chunk, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                    failure = linkError();
                    break;
                }
                data += chunk;
                left -= chunk;
                lastProgress = monotonicNow();
                continue;
            }
            if (interrupted_)
                break; // closing: the rest need not be heard
            if (monotonicNow() >= lastProgress + kStallTimeout) {
                failure = "it stopped taking samples";
                break;
            }
            waitUntil(lastProgress + kStallTimeout);
        }
        if (!failure.empty())
            dropConnection();
        pa_threaded_mainloop_unlock(loop_);
        if (failure.empty())
            return true;
        lose(failure);
    }
    if (!lost_)
        return false;
    silent_.write(interleaved);
    tryToReconnect();
    return true;
}

void PulseOutput::tryToReconnect() {
    const auto now = monotonicNow();
    bool back = false;
    pa_threaded_mainloop_lock(loop_);
    if (!context_) {
        if (now >= nextAttempt_) {
            attemptStarted_ = now;
            startConnecting();
        }
    } else {
        Link state = link();
        if (state != Link::Failed && !stream_ &&
            pa_context_get_state(context_) == PA_CONTEXT_READY && !startStream())
            state = Link::Failed;
        else if (state != Link::Failed)
            state = link();
        if (state == Link::Ready) {
            playing_ = true;
            lost_ = false;
            back = true;
        } else if (state == Link::Failed || now - attemptStarted_ > kAttemptTimeout) {
            dropConnection();
            nextAttempt_ = now + kRetryInterval;
        }
    }
    pa_threaded_mainloop_unlock(loop_);
    if (back) {
        silent_.flush();
        if (report_)
            report_("The sound server is back; playing to it again.");
    }
}

std::int64_t PulseOutput::latencyUs() {
    if (!playing_)
        return lost_ ? silent_.latencyUs() : 0;
    pa_threaded_mainloop_lock(loop_);
    pa_usec_t latency = 0;
    int negative = 0;
    const bool known = stream_ && pa_stream_get_latency(stream_, &latency, &negative) == 0;
    pa_threaded_mainloop_unlock(loop_);
    return known && !negative ? static_cast<std::int64_t>(latency) : 0;
}

void PulseOutput::flush() {
    if (!playing_) {
        silent_.flush();
        return;
    }
    pa_threaded_mainloop_lock(loop_);
    if (link() == Link::Ready) {
        if (pa_operation* op = pa_stream_flush(stream_, nullptr, nullptr))
            pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(loop_);
}

} // namespace zrv
