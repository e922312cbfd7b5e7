#include "FileDetection.h"

#include "KickFollower.h"

#include <MonoMix.h>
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
        mixToMono(std::span<const float>(interleaved).first(frames * channels), channels, mono);
        for (const auto frame : follower.push(std::span<const float>(mono).first(frames)))
            std::fprintf(out, "%.4f\n", static_cast<double>(frame) / rate);
    }
    return {};
}

} // namespace zrv
