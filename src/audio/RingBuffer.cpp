#include "RingBuffer.h"

#include <algorithm>
#include <cassert>

namespace zrv {

RingBuffer::RingBuffer(std::size_t capacity) : samples_(capacity, 0.0f) {
    assert(capacity > 0);
}

void RingBuffer::append(std::span<const float> samples) {
    const std::lock_guard lock(mutex_);
    const auto capacity = static_cast<std::int64_t>(samples_.size());
    for (const float s : samples) {
        samples_[static_cast<std::size_t>(total_ % capacity)] = s;
        ++total_;
    }
}

std::int64_t RingBuffer::totalFrames() const {
    const std::lock_guard lock(mutex_);
    return total_;
}

void RingBuffer::copyEndingAt(std::int64_t endFrame, std::span<float> out) const {
    const std::lock_guard lock(mutex_);
    const auto capacity = static_cast<std::int64_t>(samples_.size());
    const std::int64_t oldest = std::max<std::int64_t>(0, total_ - capacity);
    std::int64_t frame = endFrame - static_cast<std::int64_t>(out.size());
    for (float& s : out) {
        s = (frame >= oldest && frame < total_)
                ? samples_[static_cast<std::size_t>(frame % capacity)]
                : 0.0f;
        ++frame;
    }
}

} // namespace zrv
