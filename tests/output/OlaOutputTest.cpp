#include "OlaOutput.h"
#include "Desk.h"
#include "MultiOutput.h"
#include "OladProcess.h"
#include "OutputFactory.h"
#include "TempDir.h"
#include "UniverseWatcher.h"
#include "VirtualClock.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zrv {
namespace {

using test::OladProcess;
using test::TempDir;
using test::UniverseWatcher;
using Frames = std::vector<UniverseWatcher::Frame>;
using namespace std::chrono_literals;

constexpr std::uint32_t kBeat = 0xC123;

// Sentences from the sender thread, kept for the test thread.
class Reports {
public:
    ReportSink sink() {
        return [this](const std::string& sentence) {
            const std::lock_guard lock(mutex_);
            sentences_.push_back(sentence);
            changed_.notify_all();
        };
    }
    std::vector<std::string> all() const {
        const std::lock_guard lock(mutex_);
        return sentences_;
    }
    bool waitForCount(std::size_t n) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return sentences_.size() >= n; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> sentences_;
};

std::vector<std::uint8_t> traceValues(const std::string& path) {
    std::vector<std::uint8_t> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long long at = 0;
        unsigned port = 0;
        unsigned value = 0;
        fields >> at >> port >> value;
        values.push_back(static_cast<std::uint8_t>(value));
    }
    return values;
}

std::vector<std::uint8_t> patterns(const Frames& frames, unsigned firstChannel) {
    std::vector<std::uint8_t> values;
    for (const auto& frame : frames) {
        values.push_back(frame.pattern(firstChannel));
    }
    return values;
}

// Slots outside the eight channels stay dark, and every frame covers the whole universe.
void expectOnlyOurSlots(const Frames& frames, unsigned firstChannel) {
    for (const auto& frame : frames) {
        ASSERT_EQ(frame.slots.size(), 512u);
        for (std::size_t slot = 0; slot < frame.slots.size(); ++slot) {
            if (slot + 1 < firstChannel || slot + 1 >= firstChannel + 8) {
                ASSERT_EQ(frame.slots[slot], 0) << "slot " << slot + 1;
            }
        }
    }
}

bool hasFrames(const UniverseWatcher& watcher, std::size_t n) {
    return watcher.waitUntil([n](const Frames& frames) { return frames.size() >= n; });
}

bool lastIs(const UniverseWatcher& watcher, std::uint8_t pattern) {
    return watcher.waitUntil([pattern](const Frames& frames) {
        return !frames.empty() && frames.back().pattern() == pattern;
    });
}

// Asks olad for the universe afresh until it holds the pattern: a watcher registered later
// than a frame does not receive that frame, but olad keeps it.
bool holds(const UniverseWatcher& watcher, std::uint8_t pattern) {
    return test::waitUntil(
        [&] {
            const auto slots = watcher.current();
            return slots && slots->size() >= 8 &&
                   UniverseWatcher::Frame{0, *slots}.pattern() == pattern;
        },
        10s);
}

class OlaOutputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(olad.start()) << "olad did not start:\n" << olad.log(); }

    OlaPatch patch(unsigned universe = 1, unsigned firstChannel = 1) const {
        return {universe, firstChannel, olad.rpcPort()};
    }

    OladProcess olad;
    VirtualClock clock;
    Reports reports;
};

TEST_F(OlaOutputTest, ChaseFramesOnEveryOutputEqualTheTraceOfTheSameSteps) {
    UniverseWatcher first(olad.rpcPort(), 1);
    UniverseWatcher second(olad.rpcPort(), 2);
    ASSERT_TRUE(first.ready() && second.ready());
    TempDir dir;
    const std::string trace = dir.file("trace");
    const OutputFactory factory(reports.sink(), "/dev/null", olad.rpcPort());
    auto outputs = factory.fromOptions({"trace:" + trace, "ola:1", "ola:2:505"});
    ASSERT_NE(outputs.port, nullptr) << outputs.usageError;

    Desk desk(*outputs.port, clock, clock, kBeat); // writes 0 at start
    ASSERT_TRUE(hasFrames(first, 1) && hasFrames(second, 1));
    desk.Button14Click(); // program 1, a running light
    for (std::size_t step = 1; step <= 24; ++step) {
        if (step == 12) {
            desk.Button20Click(); // MAN INVERS: many channels lit at once
        }
        desk.zrvTimerTimer();
        ASSERT_TRUE(hasFrames(first, step + 1) && hasFrames(second, step + 1)) << "step " << step;
    }
    desk.Button24Click(); // BLACK OUT
    ASSERT_TRUE(hasFrames(first, 26) && hasFrames(second, 26));

    const auto traced = traceValues(trace);
    ASSERT_EQ(traced.size(), 26u);
    EXPECT_EQ(patterns(first.frames(), 1), traced);
    EXPECT_EQ(patterns(second.frames(), 505), traced);
    expectOnlyOurSlots(first.frames(), 1);
    expectOnlyOurSlots(second.frames(), 505);
    EXPECT_TRUE(first.frames().back().dark());
    EXPECT_TRUE(reports.all().empty());
}

TEST_F(OlaOutputTest, BlackoutAndTheCloseLeaveTheUniverseDark) {
    UniverseWatcher watcher(olad.rpcPort(), 1);
    ASSERT_TRUE(watcher.ready());
    auto output = std::make_unique<OlaOutput>(patch(), reports.sink());
    auto desk = std::make_unique<Desk>(*output, clock, clock, kBeat);
    desk->Button14Click();
    desk->Button20Click(); // inverted: seven channels lit
    desk->zrvTimerTimer();
    ASSERT_TRUE(lastIs(watcher, 0xfe));

    desk->Button24Click();
    ASSERT_TRUE(lastIs(watcher, 0));
    EXPECT_TRUE(watcher.frames().back().dark());

    desk->Button24Click(); // the chase goes on
    desk->zrvTimerTimer();
    ASSERT_TRUE(lastIs(watcher, 0xfd));

    // The close writes 0 and the program ends at once: the sender still gets it out.
    bool canClose = false;
    desk->FormCloseQuery(canClose);
    ASSERT_TRUE(canClose);
    desk.reset();
    output.reset();
    ASSERT_TRUE(lastIs(watcher, 0)) << ::testing::PrintToString(patterns(watcher.frames(), 1));
    EXPECT_TRUE(watcher.frames().back().dark());
    EXPECT_TRUE(holds(watcher, 0));
}

// Twice: the second outage must be seen on the connection the first one's end made.
TEST_F(OlaOutputTest, OladStoppedAndStartedMidChaseIsOneSentenceAndTheFramesResume) {
    std::optional<UniverseWatcher> watcher(std::in_place, olad.rpcPort(), 1);
    ASSERT_TRUE(watcher->ready());
    OlaOutput output(patch(), reports.sink());
    Desk desk(output, clock, clock, kBeat);
    desk.Button14Click(); // a running light: 1, 2, 4, ..., 128, 1, ...
    for (std::size_t outage = 1; outage <= 2; ++outage) {
        SCOPED_TRACE("outage " + std::to_string(outage));
        for (int step = 0; step < 3; ++step) {
            desk.zrvTimerTimer();
            ASSERT_TRUE(lastIs(*watcher, desk.state().outputByte));
        }

        watcher.reset();
        olad.stop();
        // Steps go on while olad is away, none of them waits for it.
        const auto before = std::chrono::steady_clock::now();
        for (int step = 0; step < 4; ++step) {
            desk.zrvTimerTimer();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - before, 100ms);
        ASSERT_TRUE(reports.waitForCount(outage));
        desk.zrvTimerTimer();
        const std::uint8_t current = desk.state().outputByte;

        ASSERT_TRUE(olad.start()) << olad.log();
        watcher.emplace(olad.rpcPort(), 1);
        ASSERT_TRUE(watcher->ready());
        // Back without a step: the desk's current pattern.
        EXPECT_TRUE(holds(*watcher, current));
        desk.zrvTimerTimer();
        EXPECT_TRUE(lastIs(*watcher, desk.state().outputByte));
    }

    const auto said = reports.all();
    ASSERT_EQ(said.size(), 2u);
    for (const std::string& sentence : said) {
        EXPECT_NE(sentence.find("olad"), std::string::npos) << sentence;
        EXPECT_EQ(sentence.find('\n'), std::string::npos);
    }
}

TEST_F(OlaOutputTest, WithoutOladAtTheStartItSaysSoOnceAndLightsTheUniverseWhenOladComes) {
    olad.stop();
    OlaOutput output(patch(), reports.sink());
    Desk desk(output, clock, clock, kBeat);
    desk.Button14Click();
    desk.zrvTimerTimer();
    desk.zrvTimerTimer();
    ASSERT_TRUE(reports.waitForCount(1));

    ASSERT_TRUE(olad.start()) << olad.log();
    UniverseWatcher watcher(olad.rpcPort(), 1);
    ASSERT_TRUE(watcher.ready());
    EXPECT_TRUE(holds(watcher, 2));

    const auto said = reports.all();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said.front().find(std::to_string(olad.rpcPort())), std::string::npos) << said.front();
}

} // namespace
} // namespace zrv
