#include "DeskFixture.h"
#include "TickRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zrv::test {

using namespace std::chrono_literals;

namespace {

struct WindowTimerCase {
    const char* name;
    int intervalMs;
    std::function<void(Desk&)> start;
};

// Each window timer of the desk: its first tick one full interval after it was started,
// then one every interval, to the microsecond.
TEST(WindowTimerTest, FirstTickAndPeriodAreTheInterval) {
    const std::vector<WindowTimerCase> cases = {
        {"switchtimer", 15000, [](Desk& d) { d.Button3Click(); }},
        {"autospeed", 2000, [](Desk& d) { d.Button17Click(); }},
        {"FlashTimer", 125, [](Desk& d) { d.Button25MouseDown(); }},
    };
    for (const auto& c : cases) {
        VirtualClock clock;
        TickRecorder timers(clock);
        RecordingPort port(clock);
        Desk desk(port, timers, clock, 0xC0DE);
        clock.advance(7ms); // not at time 0, so a grid from 0 would show
        const std::int64_t startUs = clock.elapsed().count();
        c.start(desk);
        clock.advance(Millis(3 * c.intervalMs));
        const auto& ticks = timers.ticks[Millis{c.intervalMs}];
        ASSERT_EQ(ticks.size(), 3u) << c.name;
        for (std::size_t k = 0; k < ticks.size(); ++k)
            EXPECT_EQ(ticks[k].count() - startUs, (k + 1) * c.intervalMs * 1000LL) << c.name;
    }
}

} // namespace
} // namespace zrv::test
