#pragma once

#include <cstddef>
#include <span>

namespace zrv {

// Mixes interleaved frames down to mono, each frame the mean of its channels: what the
// spectrum and the follower hear of any file or capture. mono holds at least
// interleaved.size() / channels samples.
inline void mixToMono(std::span<const float> interleaved, std::size_t channels,
                      std::span<float> mono) {
    const std::size_t frames = interleaved.size() / channels;
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (std::size_t ch = 0; ch < channels; ++ch)
            sum += interleaved[i * channels + ch];
        mono[i] = sum / static_cast<float>(channels);
    }
}

} // namespace zrv
