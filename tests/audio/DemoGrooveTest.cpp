#include "DemoGroove.h"

#include <gtest/gtest.h>
#include <vector>

namespace zrv {
namespace {

TEST(DemoGrooveTest, IsTheSameOnEveryReadAndAfterASeek) {
    DemoGroove groove;
    std::vector<float> first(2 * 3000);
    groove.read(first);
    EXPECT_EQ(groove.positionFrames(), 3000);
    groove.seek(1000);
    std::vector<float> again(2 * 100);
    groove.read(again);
    for (std::size_t i = 0; i < 100; ++i) {
        EXPECT_EQ(again[2 * i], first[2 * (1000 + i)]);
        EXPECT_EQ(again[2 * i + 1], DemoGroove::sampleAt(static_cast<std::int64_t>(1000 + i)));
    }
    EXPECT_EQ(groove.lengthFrames(), SampleStream::kEndless);
}

} // namespace
} // namespace zrv
