#include "FileDetection.h"

#include "KickFollower.h"

#include <SndFileStream.h>

#include <vector>

namespace zrv {

namespace {
// The block the capture hands over live, about 5 ms.
constexpr std::size_t kBlockFrames = 220;
} // namespace

std::string detectFileBeats(const std::string& path, std::FILE* out) {
    auto opened = SndFileStream::open(path);
    if (!opened.stream)
        return opened.error;
    SndFileStream& stream = *opened.stream;
    const auto channels = static_cast<std::size_t>(stream.channels());
    const int rate = stream.sampleRate();
    KickFollower follower(rate);
    std::vector<float> interleaved(kBlockFrames * channels);
    std::vector<float> mono(kBlockFrames);
    while (const std::size_t frames = stream.read(interleaved)) {
        for (std::size_t i = 0; i < frames; ++i) {
            float sum = 0.0f;
            for (std::size_t ch = 0; ch < channels; ++ch)
                sum += interleaved[i * channels + ch];
            mono[i] = sum / static_cast<float>(channels);
        }
        for (const auto frame : follower.push(std::span<const float>(mono).first(frames)))
            std::fprintf(out, "%.4f\n", static_cast<double>(frame) / rate);
    }
    return {};
}

} // namespace zrv
