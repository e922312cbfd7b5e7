#include "OlaOutput.h"
#include "Desk.h"
#include "MultiOutput.h"
#include "OladProcess.h"
#include "OutputFactory.h"
#include "PatchFile.h"
#include "TempDir.h"
#include "UniverseWatcher.h"
#include "VirtualClock.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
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

    std::unique_ptr<OlaOutput> plainOutput() {
        return std::make_unique<OlaOutput>(DmxPatch::plain(1, 1), olad.rpcPort(), reports.sink());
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
    auto output = plainOutput();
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
    const auto output = plainOutput();
    Desk desk(*output, clock, clock, kBeat);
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
    const auto output = plainOutput();
    Desk desk(*output, clock, clock, kBeat);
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

// However many universes a patch has, the sentence about them stays a sentence.
TEST_F(OlaOutputTest, WithoutOladASentenceNamesAFewUniversesAndCountsTheRest) {
    olad.stop();
    struct Case {
        unsigned universes;
        std::string names;
    };
    for (const Case& c : {Case{1, "OLA universe 1 "}, Case{5, "OLA universes 1, 2, 3, 4 and 5 "},
                          Case{3000, "OLA universes 1, 2, 3, 4 and 2996 more "}}) {
        DmxPatch patch;
        for (unsigned universe = 1; universe <= c.universes; ++universe) {
            patch.setSlot(0, universe, 1, 255, 0);
        }
        Reports said;
        const OlaOutput output(patch, olad.rpcPort(), said.sink());
        ASSERT_TRUE(said.waitForCount(1));
        const std::string sentence = said.all().front();
        EXPECT_NE(sentence.find(c.names), std::string::npos) << sentence;
        EXPECT_LT(sentence.size(), 300u);
    }
}

// What one patch should do, written out by hand: the slots each channel sets and those held.
struct SlotRule {
    unsigned channel; // 1 to 8; 0: held whatever the channels do
    unsigned universe;
    unsigned slot;
    std::uint8_t lit;
    std::uint8_t dark;
};

struct PatchCase {
    std::string name; // a file of docs/examples when it ends in .patch
    std::string text;
    std::vector<SlotRule> rules;
};

// The worked examples of the documentation, as a user would check them slot by slot.
std::vector<SlotRule> rgbParRules() {
    struct Par {
        unsigned start;
        std::uint8_t red, green, blue;
    };
    const Par pars[] = {{1, 255, 0, 0},    {8, 255, 128, 0}, {15, 255, 255, 0}, {22, 0, 255, 0},
                        {29, 0, 255, 255}, {36, 0, 0, 255},  {43, 128, 0, 255}, {50, 255, 0, 255}};
    std::vector<SlotRule> rules;
    for (unsigned k = 0; k < 8; ++k) {
        const Par& par = pars[k];
        rules.push_back({k + 1, 1, par.start, 255, 0});
        rules.push_back({k + 1, 1, par.start + 1, par.red, 0});
        rules.push_back({k + 1, 1, par.start + 2, par.green, 0});
        rules.push_back({k + 1, 1, par.start + 3, par.blue, 0});
    }
    return rules;
}

std::vector<SlotRule> twoUniverseRules() {
    std::vector<SlotRule> rules;
    for (unsigned universe = 1; universe <= 2; ++universe) {
        const unsigned first = universe == 1 ? 1 : 5;
        rules.insert(rules.end(), {{first, universe, 1, 255, 0},
                                   {first, universe, 2, 255, 0},
                                   {first + 1, universe, 8, 255, 0},
                                   {first + 1, universe, 10, 255, 0},
                                   {first + 2, universe, 15, 255, 0},
                                   {first + 2, universe, 18, 255, 0},
                                   {first + 3, universe, 22, 255, 0},
                                   {first + 3, universe, 23, 255, 0},
                                   {first + 3, universe, 24, 255, 0},
                                   {first + 3, universe, 25, 255, 0},
                                   {first + 3, universe, 26, 255, 0}});
    }
    rules.push_back({0, 2, 100, 40, 40});
    return rules;
}

// The frame a universe should carry for a pattern; a slot of several lit channels is lit.
std::vector<std::uint8_t> expectedFrame(const std::vector<SlotRule>& rules, unsigned universe,
                                        std::uint8_t pattern) {
    std::vector<std::uint8_t> frame(512, 0);
    for (const SlotRule& rule : rules) {
        if (rule.universe == universe && frame[rule.slot - 1] == 0) {
            frame[rule.slot - 1] = rule.dark;
        }
    }
    for (const SlotRule& rule : rules) {
        const bool lit = rule.channel != 0 && ((pattern >> (rule.channel - 1)) & 1u);
        if (rule.universe == universe && lit) {
            frame[rule.slot - 1] = rule.lit;
        }
    }
    return frame;
}

// Hands every write on and waits until each watched universe has its frame, so that no write is
// folded into a later one and frame k is the answer to write k.
class Lockstep final : public OutputPort {
public:
    Lockstep(OutputPort& output, const std::vector<UniverseWatcher*>& watchers)
        : output_(output), watchers_(watchers) {}
    void PortOut(std::uint16_t port, std::uint8_t value) override {
        written.push_back(value);
        output_.PortOut(port, value);
        for (const UniverseWatcher* watcher : watchers_) {
            inStep = inStep && hasFrames(*watcher, written.size());
        }
    }
    std::vector<std::uint8_t> written;
    bool inStep = true;

private:
    OutputPort& output_;
    std::vector<UniverseWatcher*> watchers_;
};

TEST_F(OlaOutputTest, PatchesDriveTheirSlotsThroughChaseBlackoutFlashAndClose) {
    constexpr unsigned kTop = 4294967295u;
    const std::vector<PatchCase> cases = {
        {"dimmer pack",
         "fixture 1 dimmer 1:1\nfixture 2 dimmer 1:2\nfixture 3 dimmer 1:3\nfixture 4 dimmer 1:4\n",
         {{1, 1, 1, 255, 0}, {2, 1, 2, 255, 0}, {3, 1, 3, 255, 0}, {4, 1, 4, 255, 0}}},
        {"RGB PARs",
         "fixture 1 rgb 1:1 red\nfixture 2 rgb 1:4 green\nfixture 3 rgb 1:7 orange\n"
         "fixture 8 rgb 1:10 10,20,30\n",
         {{1, 1, 1, 255, 0},
          {2, 1, 5, 255, 0},
          {3, 1, 7, 255, 0},
          {3, 1, 8, 128, 0},
          {8, 1, 10, 10, 0},
          {8, 1, 11, 20, 0},
          {8, 1, 12, 30, 0}}},
        {"dimmer and RGB",
         "fixture 2 dimmer-rgb 1:10 purple\n",
         {{2, 1, 10, 255, 0}, {2, 1, 11, 128, 0}, {2, 1, 13, 255, 0}}},
        {"two universes of 7-slot PARs",
         "fixture 1 dimmer-rgb-strobe-mode-speed 1:1 red\n"
         "fixture 2 dimmer-rgb-strobe-mode-speed 2:505 blue\n",
         {{1, 1, 1, 255, 0}, {1, 1, 2, 255, 0}, {2, 2, 505, 255, 0}, {2, 2, 508, 255, 0}}},
        {"fixed slots",
         "fixed 1:100 255\nfixed 1:101 7\nslot 1 1:1 255\nlayout mode-par dimmer 41 red\n"
         "fixture 2 mode-par 1:20 white\n",
         {{0, 1, 100, 255, 255},
          {0, 1, 101, 7, 7},
          {1, 1, 1, 255, 0},
          {2, 1, 20, 255, 0},
          {0, 1, 21, 41, 41},
          {2, 1, 22, 255, 0}}},
        {"overlaps",
         "slot 1 1:1 255\nslot 2 1:1 255\nfixture 3 rgb 1:5 white\nfixture 4 rgb 1:5 white\n"
         "slot 5 1:9 200 20\n",
         {{1, 1, 1, 255, 0},
          {2, 1, 1, 255, 0},
          {3, 1, 5, 255, 0},
          {3, 1, 6, 255, 0},
          {3, 1, 7, 255, 0},
          {4, 1, 5, 255, 0},
          {4, 1, 6, 255, 0},
          {4, 1, 7, 255, 0},
          {5, 1, 9, 200, 20}}},
        {"the largest universe", "slot 8 4294967295:512 255 10\n", {{8, kTop, 512, 255, 10}}},
        {"rgb-pars.patch", "", rgbParRules()},
        {"dimmer-pack.patch",
         "",
         {{1, 1, 1, 255, 0},
          {2, 1, 2, 255, 0},
          {3, 1, 3, 255, 0},
          {4, 1, 4, 255, 0},
          {5, 1, 1, 255, 0},
          {6, 1, 2, 255, 0},
          {7, 1, 3, 255, 0},
          {8, 1, 4, 255, 0}}},
        {"two-universes.patch", "", twoUniverseRules()},
    };
    for (const PatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = c.name.ends_with(".patch")
                              ? PatchFile::read(std::string(ZRV_EXAMPLES_DIR) + "/" + c.name)
                              : PatchFile::parse(c.text, c.name);
        ASSERT_TRUE(read.patch) << read.error;
        std::map<unsigned, std::unique_ptr<UniverseWatcher>> watchers;
        std::vector<UniverseWatcher*> watching;
        for (const SlotRule& rule : c.rules) {
            auto& watcher = watchers[rule.universe];
            if (!watcher) {
                watcher = std::make_unique<UniverseWatcher>(olad.rpcPort(), rule.universe);
                ASSERT_TRUE(watcher->ready());
                watching.push_back(watcher.get());
            }
        }
        auto output = std::make_unique<OlaOutput>(*read.patch, olad.rpcPort(), reports.sink());
        Lockstep lockstep(*output, watching);
        auto desk = std::make_unique<Desk>(lockstep, clock, clock, kBeat);
        desk->Button14Click(); // a running light: every channel in turn
        for (int step = 0; step < 8; ++step) {
            desk->zrvTimerTimer();
        }
        desk->Button20Click(); // MAN INVERS: seven lit at once
        desk->zrvTimerTimer();
        desk->Button24Click(); // BLACK OUT
        desk->Button24Click();
        desk->Button25MouseDown(); // FLASH
        desk->FlashTimerTimer();
        desk->FlashTimerTimer();
        desk->Button25MouseUp();
        bool canClose = false;
        desk->FormCloseQuery(canClose);
        ASSERT_TRUE(canClose);
        desk.reset();
        ASSERT_TRUE(lockstep.inStep);
        const auto& written = lockstep.written;
        ASSERT_NE(std::find(written.begin(), written.end(), 0xff), written.end());
        ASSERT_EQ(written.back(), 0);

        const bool heldSlots = std::any_of(c.rules.begin(), c.rules.end(),
                                           [](const SlotRule& r) { return r.dark != 0; });
        output.reset();
        for (const auto& [universe, watcher] : watchers) {
            SCOPED_TRACE("universe " + std::to_string(universe));
            // The close: the dark frame, then zero everywhere when the dark frame was not.
            const std::size_t count = written.size() + (heldSlots ? 1 : 0);
            ASSERT_TRUE(hasFrames(*watcher, count));
            const auto frames = watcher->frames();
            ASSERT_EQ(frames.size(), count);
            for (std::size_t k = 0; k < written.size(); ++k) {
                ASSERT_EQ(frames[k].slots, expectedFrame(c.rules, universe, written[k]))
                    << "write " << k << " of pattern " << int(written[k]);
            }
            EXPECT_TRUE(frames.back().dark());
            const auto held = watcher->current();
            ASSERT_TRUE(held);
            EXPECT_EQ(*held, std::vector<std::uint8_t>(512, 0));
        }
        EXPECT_TRUE(reports.all().empty());
    }
}

// Runs work on a thread of its own: a hang fails the test run at once instead of holding it,
// after onHang has put away what must not outlive the test.
void finishesWithin(std::chrono::milliseconds limit, const std::string& what,
                    const std::function<void()>& work, const std::function<void()>& onHang) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([work, done] {
        work();
        done->set_value();
    }).detach();
    if (finished.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "%s did not end within %lld ms\n", what.c_str(),
                     static_cast<long long>(limit.count()));
        onHang();
        std::_Exit(1);
    }
}

// An output destroyed before its sender's loop has run, or while olad is gone or frozen with
// its port open, still ends: the close waits for olad a bounded time and no longer.
TEST_F(OlaOutputTest, MadeAndDestroyedAtOnceEndsWhateverOladDoes) {
    const auto madeAndDestroyed = [this](int writes) {
        OlaOutput output(DmxPatch::plain(1, 1), olad.rpcPort(), reports.sink());
        for (int k = 0; k < writes; ++k) {
            output.PortOut(kLightPort, static_cast<std::uint8_t>(k));
        }
    };
    for (const char* state : {"running", "stopped", "frozen"}) {
        SCOPED_TRACE(state);
        if (std::string(state) == "stopped") {
            olad.stop();
        } else if (std::string(state) == "frozen") {
            ASSERT_TRUE(olad.start()) << olad.log();
            olad.freeze();
        }
        for (const int writes : {0, 1, 5000}) {
            for (int round = 0; round < 5; ++round) {
                const auto started = std::chrono::steady_clock::now();
                finishesWithin(
                    5s, std::string(state) + " olad, " + std::to_string(writes) + " writes",
                    [&] { madeAndDestroyed(writes); }, [&] { olad.stop(); });
                // The bounded wait for olad's answer, and room for a loaded machine.
                EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << writes << " writes";
            }
        }
    }
    olad.thaw();
}

// The same with the connection made and frames flowing when olad freezes: sends must not block
// on a socket nobody reads, and the close's wait for olad's answer is bounded.
TEST_F(OlaOutputTest, AnOladFrozenMidRunHoldsNeitherTheStepsNorTheClose) {
    UniverseWatcher watcher(olad.rpcPort(), 1);
    ASSERT_TRUE(watcher.ready());
    // Many universes, so that the socket's buffers fill long before the writes end.
    DmxPatch patch;
    for (unsigned universe = 1; universe <= 64; ++universe) {
        patch.setSlot(0, universe, 1, 255, 0);
    }
    auto output = std::make_unique<OlaOutput>(patch, olad.rpcPort(), reports.sink());
    output->PortOut(kLightPort, 1);
    ASSERT_TRUE(watcher.waitUntil(
        [](const Frames& frames) { return !frames.empty() && frames.back().slots[0] == 255; }));
    olad.freeze();
    const auto started = std::chrono::steady_clock::now();
    finishesWithin(
        5s, "a run against a frozen olad",
        [&] {
            // Paced, so that the sender sends most of them rather than only the newest.
            for (int k = 0; k < 2000; ++k) {
                output->PortOut(kLightPort, static_cast<std::uint8_t>(k));
                std::this_thread::sleep_for(100us);
            }
            output.reset();
        },
        [&] { olad.stop(); });
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    olad.thaw();
}

} // namespace
} // namespace zrv
