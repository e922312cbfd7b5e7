#include "PulseCapture.h"

#include <pulse/error.h>
#include <pulse/simple.h>
#include <vector>

namespace zrv {

namespace {
constexpr pa_sample_spec kSpec{PA_SAMPLE_FLOAT32LE, PulseCapture::kSampleRate,
                               PulseCapture::kChannels};
constexpr std::size_t kRingFrames = 1 << 16;
// Report the latency once the stream has settled.
constexpr int kFragmentsBeforeReport = 200;
} // namespace

PulseCapture::OpenResult PulseCapture::open(const std::string& source, Report report) {
    const std::string device = source.empty() ? kDefaultMonitor : source;
    const auto fragment = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentMs * 1000, &kSpec));
    const pa_buffer_attr attr{static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                              static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                              fragment};
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "vishost", PA_STREAM_RECORD, device.c_str(),
                                      "Spectrum", &kSpec, nullptr, &attr, &error);
    if (!stream)
        return {nullptr, "Cannot capture from " + device + ": " + pa_strerror(error) +
                             (error == PA_ERR_CONNECTIONREFUSED ? " (is a sound server running?)."
                                                                : ".")};
    return {std::unique_ptr<PulseCapture>(new PulseCapture(stream, device, std::move(report))), {}};
}

PulseCapture::PulseCapture(pa_simple* stream, std::string source, Report report)
    : stream_(stream), source_(std::move(source)), report_(std::move(report)), ring_(kRingFrames),
      worker_([this] { run(); }) {}

PulseCapture::~PulseCapture() {
    quit_ = true;
    // A read returns within one fragment, so the worker notices soon.
    worker_.join();
    pa_simple_free(stream_);
}

void PulseCapture::run() {
    const std::size_t frames = kSampleRate * kFragmentMs / 1000;
    std::vector<float> interleaved(frames * kChannels);
    std::vector<float> mono(frames);
    for (int fragments = 0; !quit_; ++fragments) {
        int error = 0;
        if (pa_simple_read(stream_, interleaved.data(), interleaved.size() * sizeof(float), &error) <
            0) {
            report_("Lost the sound source " + source_ + " (" + pa_strerror(error) +
                    "); the spectrum stays silent.");
            return;
        }
        for (std::size_t i = 0; i < frames; ++i)
            mono[i] = 0.5f * (interleaved[2 * i] + interleaved[2 * i + 1]);
        ring_.append(mono);
        const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
        if (latency != static_cast<pa_usec_t>(-1))
            latencyUs_ = static_cast<std::int64_t>(latency);
        if (fragments == kFragmentsBeforeReport)
            report_("Capturing " + source_ + " in " + std::to_string(kFragmentMs) +
                    " ms fragments, latency " + std::to_string(latencyUs_ / 1000) + " ms.");
    }
}

} // namespace zrv
