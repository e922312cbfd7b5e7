#include <BeatScheduler.h>
#include <Os2lClock.h>
#include <VirtualClock.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zrv {
namespace {

struct Framing {
    std::string what;
    std::vector<std::string> reads;
    std::vector<std::string> messages;
};

class Os2lFraming : public ::testing::TestWithParam<Framing> {};

TEST_P(Os2lFraming, CutsWholeObjects) {
    Os2lFramer framer;
    std::vector<std::string> messages;
    for (const std::string& read : GetParam().reads)
        for (std::string& m : framer.feed(read))
            messages.push_back(std::move(m));
    EXPECT_EQ(messages, GetParam().messages);
    EXPECT_FALSE(framer.overflowed());
}

INSTANTIATE_TEST_SUITE_P(
    Os2lFramer, Os2lFraming,
    ::testing::Values(
        Framing{"one to a line",
                {"{\"evt\":\"beat\"}\n{\"evt\":\"btn\"}\n"},
                {"{\"evt\":\"beat\"}", "{\"evt\":\"btn\"}"}},
        Framing{"run together", {"{\"a\":1}{\"b\":2}"}, {"{\"a\":1}", "{\"b\":2}"}},
        Framing{"split across reads",
                {"{\"evt\":\"be", "at\",\"pos\":3", "}"},
                {"{\"evt\":\"beat\",\"pos\":3}"}},
        Framing{"braces and quotes inside strings",
                {R"({"name":"a}b\"{c"})"},
                {R"({"name":"a}b\"{c"})"}},
        Framing{"nested objects", {R"(x{"a":{"b":{}}}y)"}, {R"({"a":{"b":{}}})"}},
        Framing{"noise between", {"HTTP/1.0 200\r\n}}]]{\"a\":1}garbage"}, {"{\"a\":1}"}}),
    [](const auto& info) {
        std::string name;
        for (const char c : info.param.what)
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });

TEST(Os2lFramer, AnEndlessObjectIsNotOs2l) {
    Os2lFramer framer;
    framer.feed("{\"a\":\"");
    const std::string chunk(4096, 'x');
    for (int i = 0; i < 20; ++i)
        framer.feed(chunk);
    EXPECT_TRUE(framer.overflowed());
}

class Os2lClockTest : public ::testing::Test {
protected:
    Os2lClockTest()
        : scheduler(virtualClock, Micros(0), [this](const ScheduledBeat& beat) {
              fired.push_back({beat.number, virtualClock.elapsed().count()});
          }) {}

    // Sends message at `micros` on the virtual clock.
    void send(long long micros, std::string message) {
        virtualClock.post(Micros(micros) - virtualClock.elapsed(), [this, message] {
            results.push_back(clock.take(virtualClock.now(), message));
            scheduler.follow(clock.state());
        });
    }

    VirtualClock virtualClock;
    Os2lClock clock;
    std::vector<std::pair<std::int64_t, long long>> fired; // beat, when
    std::vector<Os2lClock::Message> results;
    BeatScheduler scheduler;
};

TEST_F(Os2lClockTest, SteadyBeatsFireOnTheirMessagesAndTheTempoComesFromThem) {
    for (int i = 0; i < 8; ++i)
        send(1'000'000 + i * 480'000, R"({"evt":"beat","change":false,"pos":)" +
                                          std::to_string(100 + i) + R"(,"bpm":125,"strength":20})");
    virtualClock.advance(Micros(6'000'000));
    ASSERT_TRUE(clock.bpm());
    EXPECT_DOUBLE_EQ(*clock.bpm(), 125.0);
    // Beats 100..107, once each, on their messages; the one after the last message fires
    // too, since steady beats vouch for the next.
    ASSERT_EQ(fired.size(), 9u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(fired[std::size_t(i)].first, 100 + i);
        EXPECT_EQ(fired[std::size_t(i)].second, 1'000'000 + i * 480'000);
    }
    EXPECT_EQ(fired[8].first, 108);
}

TEST_F(Os2lClockTest, AJumpStartsAfreshAndALostSenderStopsTheBeats) {
    send(0, R"({"evt":"beat","pos":10,"bpm":120})");
    send(500'000, R"({"evt":"beat","pos":11,"bpm":120})");
    // The DJ jumps: a beat well before the next one expected, with change set.
    send(700'000, R"({"evt":"beat","change":true,"pos":40,"bpm":120})");
    virtualClock.advance(Micros(900'000));
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[2], std::make_pair(std::int64_t(40), 700'000LL));
    clock.lose();
    scheduler.follow(clock.state());
    virtualClock.advance(Micros(3'000'000));
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(Os2lClockTest, BadMessagesChangeNothing) {
    send(0, R"({"evt":"beat","pos":1,"bpm":120})");
    send(100'000, R"({"evt":"beat","pos":)");          // cut short
    send(150'000, R"(["evt","beat"])");                // not an object
    send(200'000, R"({"pos":2})");                     // no event
    send(250'000, R"({"evt":7})");                     // event not a name
    send(300'000, R"({"evt":"btn","name":"strobe"})"); // not a beat
    send(350'000, R"({"evt":"beat","pos":"x","bpm":"fast"})");
    virtualClock.advance(Micros(340'000));
    EXPECT_EQ(results, (std::vector<Os2lClock::Message>{
                           Os2lClock::Message::Beat, Os2lClock::Message::Malformed,
                           Os2lClock::Message::Malformed, Os2lClock::Message::Malformed,
                           Os2lClock::Message::Malformed, Os2lClock::Message::Other}));
    EXPECT_EQ(fired.size(), 1u);
    // A beat without a usable pos or bpm still counts on from the last, at the known tempo.
    virtualClock.advance(Micros(20'000));
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1], std::make_pair(std::int64_t(2), 350'000LL));
    EXPECT_DOUBLE_EQ(*clock.bpm(), 120.0);
}

TEST_F(Os2lClockTest, TempoAtTheLimitsOrBeyondIsNotTaken) {
    send(0, R"({"evt":"beat","pos":0,"bpm":999})");
    send(60'060, R"({"evt":"beat","pos":1,"bpm":1e308})");
    send(120'120, R"({"evt":"beat","pos":2,"bpm":-5})");
    virtualClock.advance(Micros(121'000));
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_DOUBLE_EQ(*clock.bpm(), 999.0);
}

} // namespace
} // namespace zrv
