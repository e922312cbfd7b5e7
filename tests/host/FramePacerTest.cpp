#include "FramePacer.h"
#include "VirtualFrameScheduler.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace zrv {
namespace {

struct FramePacerTest : ::testing::Test {
    VirtualClock clock;
    VirtualFrameScheduler scheduler{clock};
    std::vector<std::int64_t> startsMs;
    int delayMs = 25;
    std::int64_t renderCostUs = 0;
    FramePacer pacer{scheduler, [this] {
                         startsMs.push_back(scheduler.nowUs() / 1000);
                         scheduler.spend(renderCostUs);
                         return delayMs;
                     }};
};

TEST_F(FramePacerTest, FramesStartOnTheGridWhateverTheyCost) {
    renderCostUs = 9'000;
    pacer.start();
    clock.advanceMs(100);
    EXPECT_EQ(startsMs, (std::vector<std::int64_t>{0, 25, 50, 75, 100}));
}

TEST_F(FramePacerTest, FollowsAChangedDelayFromTheFrameThatReportedIt) {
    renderCostUs = 3'000;
    pacer.start();
    clock.advanceMs(50); // frames at 0, 25 and 50, each asking for 25 ms
    delayMs = 60;        // the frame at 75 asks for 60 ms
    clock.advanceMs(201);
    delayMs = 100; // from the frame at 255 on
    clock.advanceMs(300);
    EXPECT_EQ(startsMs, (std::vector<std::int64_t>{0, 25, 50, 75, 135, 195, 255, 355, 455}));
}

TEST_F(FramePacerTest, AFrameThatOverrunsItsPeriodIsFollowedAtOnceWithoutCatchingUp) {
    renderCostUs = 40'000;
    pacer.start();
    clock.advanceMs(120);
    EXPECT_EQ(startsMs, (std::vector<std::int64_t>{0, 40, 80, 120}));
}

TEST_F(FramePacerTest, NoFrameRunsAfterStopNotEvenOneAlreadyDue) {
    pacer.start();
    clock.advanceMs(25);
    pacer.stop();
    clock.advanceMs(100);
    EXPECT_EQ(startsMs.size(), 2u);
    EXPECT_FALSE(pacer.running());
}

TEST_F(FramePacerTest, AFrameMayStopThePacer) {
    int frames = 0;
    std::unique_ptr<FramePacer> stopping;
    stopping = std::make_unique<FramePacer>(scheduler, [&] {
        if (++frames == 3)
            stopping->stop();
        return 10;
    });
    stopping->start();
    clock.advanceMs(100);
    EXPECT_EQ(frames, 3);
}

TEST_F(FramePacerTest, ADelayOfZeroOrLessIsPacedAtASaneMinimumInsteadOfSpinning) {
    for (const int asked : {0, -1, -40}) {
        SCOPED_TRACE(asked);
        const std::int64_t startMs = clock.nowUs() / 1000;
        std::vector<std::int64_t> starts;
        std::unique_ptr<FramePacer> pacing;
        pacing = std::make_unique<FramePacer>(scheduler, [&] {
            starts.push_back(scheduler.nowUs() / 1000 - startMs);
            if (starts.size() == 50) // a spinning pacer would never let the clock move on
                pacing->stop();
            return asked;
        });
        pacing->start();
        clock.advanceMs(3 * FramePacer::kMinDelayMs);
        pacing->stop();
        const std::int64_t step = FramePacer::kMinDelayMs;
        EXPECT_EQ(starts, (std::vector<std::int64_t>{0, step, 2 * step, 3 * step}));
    }
}

} // namespace
} // namespace zrv
