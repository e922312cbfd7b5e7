#include "FileDetection.h"

#include "Follower.h"

#include <MonoMix.h>
#include <SndFileStream.h>

#include <vector>

namespace zrv {

namespace {
// The block the capture hands over live, about 5 ms.
constexpr std::size_t kBlockFrames = 220;
} // namespace

std::string detectFileBeats(const std::string& path, std::FILE* out, Follower::What what) {
    auto opened = SndFileStream::open(path);
    if (!opened.stream)
        return opened.error;
    SndFileStream& stream = *opened.stream;
    const auto channels = static_cast<std::size_t>(stream.channels());
    const int rate = stream.sampleRate();
    const auto follower = Follower::make(what, rate);
    std::vector<float> interleaved(kBlockFrames * channels);
    std::vector<float> mono(kBlockFrames);
    while (const std::size_t frames = stream.read(interleaved)) {
        mixToMono(std::span<const float>(interleaved).first(frames * channels), channels, mono);
        for (const auto& fired : follower->push(std::span<const float>(mono).first(frames))) {
            if (fired.inBar > 0)
                std::fprintf(out, "%.4f %d\n", static_cast<double>(fired.frame) / rate,
                             fired.inBar);
            else
                std::fprintf(out, "%.4f\n", static_cast<double>(fired.frame) / rate);
        }
    }
    return {};
}

} // namespace zrv
