#include "SampleAligner.h"

#include <algorithm>
#include <cassert>

namespace zrv {

SampleAligner::SampleAligner(std::size_t windowFrames) : last_(windowFrames, 0.0f) {
    assert(windowFrames > 0);
}

bool SampleAligner::agreesAt(std::span<const float> window, std::size_t shift) const {
    return std::equal(last_.begin() + static_cast<std::ptrdiff_t>(shift), last_.end(),
                      window.begin());
}

std::span<const float> SampleAligner::next(std::span<const float> window, std::size_t expectedNew) {
    assert(window.size() == last_.size());
    const std::size_t size = last_.size();
    std::size_t shift = size; // nothing in common: the whole window is new
    if (primed_) {
        const std::size_t guess = std::min(expectedNew, size - 1);
        // Outward from the guess: guess, guess + 1, guess - 1, guess + 2, ...
        for (std::size_t distance = 0; distance < size; ++distance) {
            if (guess + distance < size && agreesAt(window, guess + distance)) {
                shift = guess + distance;
                break;
            }
            if (distance > 0 && distance <= guess && agreesAt(window, guess - distance)) {
                shift = guess - distance;
                break;
            }
        }
    }
    primed_ = true;
    std::copy(window.begin(), window.end(), last_.begin());
    return std::span<const float>(last_).subspan(size - shift);
}

} // namespace zrv
