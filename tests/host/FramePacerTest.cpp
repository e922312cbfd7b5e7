#include "FramePacer.h"
#include "VirtualClock.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace zrv {

using namespace std::chrono_literals;

namespace {

struct FramePacerTest : ::testing::Test {
    VirtualClock clock;
    std::vector<std::int64_t> startsMs;
    Millis delay{25};
    Micros renderCost{0};
    FramePacer pacer{clock, [this] {
                         startsMs.push_back(clock.elapsed().count() / 1000);
                         clock.spend(renderCost);
                         return delay;
                     }};
};

TEST_F(FramePacerTest, FramesStartOnTheGridWhateverTheyCost) {
    renderCost = 9ms;
    pacer.start();
    clock.advance(100ms);
    EXPECT_EQ(startsMs, (std::vector<std::int64_t>{0, 25, 50, 75, 100}));
}

TEST_F(FramePacerTest, FollowsAChangedDelayFromTheFrameThatReportedIt) {
    renderCost = 3ms;
    pacer.start();
    clock.advance(50ms); // frames at 0, 25 and 50, each asking for 25 ms
    delay = 60ms;        // the frame at 75 asks for 60 ms
    clock.advance(201ms);
    delay = 100ms; // from the frame at 255 on
    clock.advance(300ms);
    EXPECT_EQ(startsMs, (std::vector<std::int64_t>{0, 25, 50, 75, 135, 195, 255, 355, 455}));
}

TEST_F(FramePacerTest, AFrameThatOverrunsItsPeriodIsFollowedAtOnceWithoutCatchingUp) {
    renderCost = 40ms;
    pacer.start();
    clock.advance(120ms);
    EXPECT_EQ(startsMs, (std::vector<std::int64_t>{0, 40, 80, 120}));
}

TEST_F(FramePacerTest, NoFrameRunsAfterStopNotEvenOneAlreadyDue) {
    pacer.start();
    clock.advance(25ms);
    pacer.stop();
    clock.advance(100ms);
    EXPECT_EQ(startsMs.size(), 2u);
    EXPECT_FALSE(pacer.running());
}

TEST_F(FramePacerTest, AFrameMayStopThePacer) {
    int frames = 0;
    std::unique_ptr<FramePacer> stopping;
    stopping = std::make_unique<FramePacer>(clock, [&] {
        if (++frames == 3)
            stopping->stop();
        return 10ms;
    });
    stopping->start();
    clock.advance(100ms);
    EXPECT_EQ(frames, 3);
}

TEST_F(FramePacerTest, ADelayOfZeroOrLessIsPacedAtASaneMinimumInsteadOfSpinning) {
    for (const int asked : {0, -1, -40}) {
        SCOPED_TRACE(asked);
        const std::int64_t startMs = clock.elapsed().count() / 1000;
        std::vector<std::int64_t> starts;
        std::unique_ptr<FramePacer> pacing;
        pacing = std::make_unique<FramePacer>(clock, [&] {
            starts.push_back(clock.elapsed().count() / 1000 - startMs);
            if (starts.size() == 50) // a spinning pacer would never let the clock move on
                pacing->stop();
            return Millis{asked};
        });
        pacing->start();
        clock.advance(3 * FramePacer::kMinDelay);
        pacing->stop();
        const std::int64_t step = FramePacer::kMinDelay.count();
        EXPECT_EQ(starts, (std::vector<std::int64_t>{0, step, 2 * step, 3 * step}));
    }
}

} // namespace
} // namespace zrv
