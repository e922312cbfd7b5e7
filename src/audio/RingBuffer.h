#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace zrv {

// The most recent mono samples, numbered from the first one ever appended, so a reader
// can ask for the window that ends at any frame it knows to be audible. One thread
// appends while another copies; a short lock keeps both simple.
class RingBuffer {
public:
    explicit RingBuffer(std::size_t capacity);

    void append(std::span<const float> samples);
    // Frames appended since creation.
    std::int64_t totalFrames() const;

    // Fills out with the samples just before endFrame; frames that were never appended
    // or have already been overwritten read as silence.
    void copyEndingAt(std::int64_t endFrame, std::span<float> out) const;

private:
    mutable std::mutex mutex_;
    std::vector<float> samples_;
    std::int64_t total_ = 0;
};

} // namespace zrv
