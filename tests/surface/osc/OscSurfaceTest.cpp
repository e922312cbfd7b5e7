// The OSC surface in this process against real OSC programs on 127.0.0.1. The test's thread
// is the desk thread: it runs the commands the surface hands over, on the virtual clock.
#include "OscSurface.h"
#include "OscPeers.h"

#include "Desk.h"
#include "DeskControl.h"
#include "RecordingPort.h"
#include "VirtualClock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <deque>
#include <fstream>
#include <mutex>

namespace zrv {
namespace {

using namespace std::chrono_literals;
using test::OscDump;
using test::TempDir;

constexpr std::uint32_t kBeat = 0xBEA7;

// The surface link of a desk whose thread is the test's: commands wait until run.
class WaitingLink final : public DeskSurfaceLink {
public:
    explicit WaitingLink(DeskControl& control) : control_(control) {}

    void send(const DeskCommand& command) override {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(command);
        arrived_.notify_all();
    }
    const Panel& panel() const override { return control_.panel(); }

    // Runs what came until `total` commands have run since the start; false at the deadline.
    bool runUntil(std::size_t total, std::chrono::seconds deadline = 20s) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (ran_ < total) {
            std::deque<DeskCommand> now;
            {
                std::unique_lock lock(mutex_);
                if (!arrived_.wait_until(lock, end, [&] { return !waiting_.empty(); }))
                    return false;
                now.swap(waiting_);
            }
            for (const DeskCommand& c : now)
                control_.run(c);
            ran_ += now.size();
        }
        return true;
    }
    std::size_t ran() const { return ran_; }

private:
    DeskControl& control_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<DeskCommand> waiting_;
    std::size_t ran_ = 0;
};

class OscSurfaceTest : public ::testing::Test {
public:
    TempDir dir;
    VirtualClock clock;
    test::RecordingPort port{clock};
    Desk desk{port, clock, clock, kBeat};
    DeskControl control{desk};
    WaitingLink link{control};
    std::vector<std::string> said;
    std::mutex saidMutex;
    std::unique_ptr<OscSurface> surface;

    void SetUp() override {
        OscSurface::Options options;
        options.listen = {OscEndpoint::kLoopback, 0};
        options.report = [this](const std::string& sentence) {
            const std::lock_guard lock(saidMutex);
            said.push_back(sentence);
        };
        options.clock = [this] { return MonoTime(clock.elapsed()); };
        auto opened = OscSurface::open(link, std::move(options));
        ASSERT_TRUE(opened.surface) << opened.error;
        surface = std::move(opened.surface);
    }

    int oscPort() const { return surface->endpoint().port; }
    bool send(const std::vector<std::string>& message) {
        return test::oscsend(oscPort(), message, dir);
    }
    std::vector<std::string> sentences() {
        const std::lock_guard lock(saidMutex);
        return said;
    }
    bool subscribers(std::uint64_t n) {
        return test::waitUntil([&] { return surface->counts().subscribers == n; }, 10s);
    }
};

// Each message, sent by oscsend, does what its text command does to a desk of its own.
TEST_F(OscSurfaceTest, CommandsFromOscsendDoWhatTheirTextCommandsDo) {
    VirtualClock referenceClock;
    test::RecordingPort referencePort{referenceClock};
    Desk reference{referencePort, referenceClock, referenceClock, kBeat};
    DeskControl referenceControl{reference};

    const struct {
        std::vector<std::string> message;
        const char* text; // nullptr: nothing to do
    } rows[] = {
        {{"/zrv/speed", "i", "5"}, "speed 5"},
        {{"/zrv/program", "f", "7.0"}, "program 7"},
        {{"/zrv/next"}, "press next"},
        {{"/zrv/Button24", "i", "1"}, "press blackout"},
        {{"/zrv/blackout", "i", "0"}, nullptr},
        {{"/zrv/blackout", "T"}, "press blackout"},
        {{"/zrv/flash", "f", "1.0"}, "press flash"},
        {{"/zrv/Button25", "i", "0"}, "release flash"},
        {{"/zrv/audio", "i", "2"}, "audio 2"},
        {{"/zrv/beat"}, "beat"},
        {{"/zrv/program", "i", "99"}, nullptr},
        {{"/zrv/follow", "f", "1"}, "follow"},
        {{"/zrv/beat", "N"}, "beat"},
        {{"/zrv/beat", "I"}, "beat"},
        {{"/zrv/7"}, "press 7"},
        {{"/zrv/auto-speed", "d", "1"}, "press auto-speed"},
    };
    std::size_t commands = 0;
    for (const auto& row : rows) {
        const std::string shown = ::testing::PrintToString(row.message);
        ASSERT_TRUE(send(row.message)) << shown;
        if (row.text) {
            ASSERT_TRUE(link.runUntil(++commands)) << shown;
            referenceControl.run(*DeskCommand::parse(row.text).command);
        }
        clock.advance(Millis(300));
        referenceClock.advance(Millis(300));
        ASSERT_EQ(port.values(), referencePort.values()) << shown;
        EXPECT_EQ(port.timesMs(), referencePort.timesMs()) << shown;
    }
    // The refused program and the let-go button ran nothing: every command is accounted for.
    EXPECT_TRUE(test::waitUntil([&] { return surface->counts().refused == 1; }, 10s));
    EXPECT_EQ(surface->counts().commands, commands);
    EXPECT_EQ(link.ran(), commands);
    EXPECT_EQ(desk.state().programNo, reference.state().programNo);
    EXPECT_EQ(desk.panel().blackoutLamp().Lit(), reference.panel().blackoutLamp().Lit());
}

TEST_F(OscSurfaceTest, ASubscriberHearsTheWholeStateThenEveryChange) {
    OscDump tablet(dir, "tablet");
    ASSERT_TRUE(tablet.ready());
    ASSERT_TRUE(send({"/zrv/subscribe", "i", std::to_string(tablet.port())}));
    ASSERT_TRUE(subscribers(1));
    for (const char* line : {"/zrv/LEDLabel1 i 1", "/zrv/LED5 i 0", "/zrv/program i 0",
                             "/zrv/IAeverLiquidIndicator1 s \"00\"", "/zrv/audio i 0",
                             "/zrv/output i 0", "/zrv/zrvch1 i 0", "/zrv/tempo f 0.000000"})
        EXPECT_TRUE(tablet.waitFor(line)) << line;

    ASSERT_TRUE(send({"/zrv/blackout"}));
    ASSERT_TRUE(link.runUntil(1));
    EXPECT_TRUE(tablet.waitFor("/zrv/LED5 i 1"));
    ASSERT_TRUE(send({"/zrv/blackout"}));
    ASSERT_TRUE(send({"/zrv/follow"}));
    ASSERT_TRUE(link.runUntil(3));
    EXPECT_TRUE(tablet.waitFor("/zrv/program i 1"));
    EXPECT_TRUE(tablet.waitFor("/zrv/audio i 3"));
    // Beats at 120 BPM: steps on the monitor, and the tempo.
    for (int beat = 0; beat < 4; ++beat) {
        control.run(DeskCommand::beat());
        clock.advance(Millis(500));
    }
    EXPECT_TRUE(tablet.waitFor("/zrv/output i 8"));
    EXPECT_TRUE(tablet.waitFor("/zrv/zrvch4 i 1"));
    EXPECT_TRUE(tablet.waitFor("/zrv/tempo f 120.000000"));

    // Unsubscribed, it hears no more; a second client subscribed after it shows when a
    // change has been sent.
    ASSERT_TRUE(send({"/zrv/unsubscribe", "i", std::to_string(tablet.port())}));
    ASSERT_TRUE(subscribers(0));
    OscDump phone(dir, "phone");
    ASSERT_TRUE(phone.ready());
    ASSERT_TRUE(send({"/zrv/subscribe", "i", std::to_string(phone.port())}));
    ASSERT_TRUE(subscribers(1));
    EXPECT_TRUE(phone.waitFor("/zrv/program i 1")); // its whole state
    control.run(*DeskCommand::parse("program 12").command);
    EXPECT_TRUE(phone.waitFor("/zrv/program i 12"));
    EXPECT_FALSE(tablet.has("/zrv/program i 12"));
    EXPECT_TRUE(sentences().empty());
}

// UDP has no goodbye: a subscriber whose port has closed is found out from its host's
// answer and dropped, also one that gave no port and so is sent to oscsend's passing one.
TEST_F(OscSurfaceTest, ASubscriberThatGoesAwayIsDropped) {
    OscDump tablet(dir, "tablet");
    ASSERT_TRUE(tablet.ready());
    ASSERT_TRUE(send({"/zrv/subscribe", "i", std::to_string(tablet.port())}));
    ASSERT_TRUE(subscribers(1));
    ASSERT_TRUE(tablet.waitFor("/zrv/LED5 i 0"));
    tablet.stop();
    control.run(*DeskCommand::parse("press blackout").command);
    EXPECT_TRUE(subscribers(0));

    // oscsend has ended when send() returns; what is sent after that finds its port closed.
    ASSERT_TRUE(send({"/zrv/subscribe"}));
    ASSERT_TRUE(test::waitUntil([&] { return surface->counts().subscriptions == 2; }, 10s));
    control.run(*DeskCommand::parse("press blackout").command);
    EXPECT_TRUE(subscribers(0));
    EXPECT_TRUE(sentences().empty());
}

// Garbage, unknown addresses and values out of range change nothing; the user hears of the
// first in one sentence; the one good message among them is carried out.
TEST_F(OscSurfaceTest, WhatItCannotUseIsOneSentenceAndChangesNothing) {
    test::RawSender raw;
    const std::vector<std::string> garbage = {
        "hello",
        std::string("\xff\xfe\x00\x01", 4),
        std::string("/zrv/beat\0\0\0", 12),           // no type tags
        std::string("/zrv/beat\0\0\0,i\0\0\0\0", 18), // an int cut short
        std::string("#bundle\0\0\0\0\0\0\0\0\0\0\0\0\x40", 20),
        std::string(70000, 'x'), // larger than a datagram can be: never sent
        std::string(2000, '/'),
    };
    for (const std::string& g : garbage)
        raw.send(oscPort(), g);
    for (const std::vector<std::string>& m : std::vector<std::vector<std::string>>{
             {"/zrv/nothing"},
             {"/zrv/LED5", "i", "1"},
             {"/other/blackout"},
             {"/zrv/program", "i", "41"},
             {"/zrv/speed", "f", "2.5"},
             {"/zrv/audio", "s", "3"},
             {"/zrv/blackout", "i", "5"},
             {"/zrv/flash"},
             {"/zrv/subscribe", "i", "0"},
         })
        ASSERT_TRUE(send(m));
    ASSERT_TRUE(send({"/zrv/speed", "i", "3"}));
    ASSERT_TRUE(link.runUntil(1));
    EXPECT_EQ(desk.state().speedLevel, 3);
    EXPECT_TRUE(test::waitUntil([&] { return surface->counts().refused == 9; }, 10s));
    EXPECT_EQ(surface->counts().malformed, garbage.size() - 1);
    EXPECT_EQ(surface->counts().commands, 1u);
    const auto told = sentences();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("An OSC message from 127.0.0.1:", 0), 0u) << told[0];
    EXPECT_EQ(told[0].back(), '.');
    EXPECT_EQ(told[0].find('\n'), std::string::npos);
}

// 100 000 messages as fast as oscsendfile sends them (each in a bundle of its own), garbage
// from another sender among them: every beat is a step, nothing else steps.
TEST_F(OscSurfaceTest, AFloodIsCarriedOutInFull) {
    control.run(DeskCommand::follow());
    const std::size_t before = port.writes.size();
    const std::string flood = dir.file("flood");
    std::size_t beats = 0;
    {
        std::ofstream out(flood);
        for (int i = 0; i < 100'000; ++i) {
            // oscsendfile sends a line at its time tag; spaced 1/2^32 s, as fast as it can.
            char tag[32];
            std::snprintf(tag, sizeof tag, "eee00000.%08x ", i);
            out << tag;
            if (i % 10 == 3)
                out << "/zrv/program i 99\n";
            else if (i % 10 == 7)
                out << "/zrv/unknown i 1\n";
            else {
                out << "/zrv/beat i 1\n";
                ++beats;
            }
        }
    }
    test::ChildProcess sender("oscsendfile",
                              {"127.0.0.1", std::to_string(oscPort()), flood, "1000"}, {},
                              dir.file("oscsendfile.err"));
    test::RawSender raw;
    for (int i = 0; i < 1000; ++i)
        raw.send(oscPort(), "garbage!");
    ASSERT_EQ(sender.waitForExit(60), 0);
    ASSERT_TRUE(link.runUntil(beats, 60s)) << link.ran() << " of " << beats;
    EXPECT_TRUE(test::waitUntil(
        [&] { return surface->counts().refused == 20'000 && surface->counts().malformed == 1000; },
        20s))
        << surface->counts().refused << " refused, " << surface->counts().malformed << " malformed";
    EXPECT_EQ(port.writes.size() - before, beats);
    EXPECT_EQ(surface->counts().commands, beats);
    EXPECT_EQ(sentences().size(), 1u);
}

TEST_F(OscSurfaceTest, APortInUseIsOneSentence) {
    EXPECT_EQ(surface->endpoint().address, OscEndpoint::kLoopback);
    OscSurface::Options options;
    options.listen = surface->endpoint();
    const auto second = OscSurface::open(link, std::move(options));
    EXPECT_FALSE(second.surface);
    EXPECT_EQ(second.error, "Cannot listen for OSC on " + surface->endpoint().text() +
                                ": another program (or another desk) has that port.");
}

} // namespace
} // namespace zrv
