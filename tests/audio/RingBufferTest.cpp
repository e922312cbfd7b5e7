#include "RingBuffer.h"

#include <gtest/gtest.h>
#include <vector>

namespace zrv {
namespace {

TEST(RingBufferTest, CopiesTheWindowEndingAtAFrameWithSilenceWhereNothingIs) {
    RingBuffer ring(8);
    ring.append(std::vector<float>{1, 2, 3, 4, 5});
    std::vector<float> out(4);

    ring.copyEndingAt(ring.totalFrames(), out);
    EXPECT_EQ(out, (std::vector<float>{2, 3, 4, 5}));
    ring.copyEndingAt(3, out); // one frame before the first ever written
    EXPECT_EQ(out, (std::vector<float>{0, 1, 2, 3}));
    ring.copyEndingAt(7, out); // frames not yet written
    EXPECT_EQ(out, (std::vector<float>{4, 5, 0, 0}));
}

TEST(RingBufferTest, OverwrittenFramesReadAsSilenceAfterWrapping) {
    RingBuffer ring(4);
    ring.append(std::vector<float>{1, 2, 3, 4, 5, 6});
    EXPECT_EQ(ring.totalFrames(), 6);
    std::vector<float> out(5);
    ring.copyEndingAt(ring.totalFrames(), out);
    EXPECT_EQ(out, (std::vector<float>{0, 3, 4, 5, 6}));
}

} // namespace
} // namespace zrv
