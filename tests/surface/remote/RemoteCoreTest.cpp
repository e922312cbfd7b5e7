// The web remote's core: messages, routes, the access code and its file, the guards, the
// phones' FLASH, the panel as JSON and the QR code.
#include "AccessCode.h"
#include "QrCode.h"
#include "RemoteClients.h"
#include "RemoteEndpoint.h"
#include "RemoteFeed.h"
#include "RemoteMessages.h"
#include "RemoteRoutes.h"
#include "SignInGuard.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sys/stat.h>

namespace zrv {
namespace {

using test::TempDir;

MonoTime at(double seconds) {
    return MonoTime(Micros(static_cast<std::int64_t>(seconds * 1e6)));
}

TEST(RemoteMessage, TakesCommandsInTheDesksTextFormAndRefusesTheRest) {
    const struct {
        const char* text;
        const char* command; // its text form, or nullptr when refused
        const char* why;     // a part of the reason
    } cases[] = {
        {R"({"do":"press blackout"})", "press Button24", ""},
        {R"({"do":"PRESS Button24"})", "press Button24", ""},
        {R"({"do":"press flash"})", "press flash", ""},
        {R"({"do":"release flash"})", "release flash", ""},
        {R"({"do":"program 7"})", "program 7", ""},
        {R"({"do":"speed 5"})", "speed 5", ""},
        {R"({"do":"audio 3"})", "audio 3", ""},
        {R"({"do":"follow"})", "follow", ""},
        {R"( {"do" : "press next"} )", "press Button14", ""},
        {R"({"do":"program 41"})", nullptr, "no command of the desk"},
        {R"({"do":"press door"})", nullptr, "no command of the desk"},
        {R"({"do":""})", nullptr, "no command of the desk"},
        {R"({"do":7})", nullptr, "not of the form"},
        {R"({"do":"follow","and":1})", nullptr, "not of the form"},
        {R"(["press blackout"])", nullptr, "not of the form"},
        {R"("press blackout")", nullptr, "not of the form"},
        {R"({"do":"press blackout")", nullptr, "not JSON"},
        {"", nullptr, "not JSON"},
        {"binary", nullptr, "not JSON"},
        {"{\"do\":\"press \xff\"}", nullptr, "not JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RemoteMessage m = RemoteMessage::parse(c.text);
        if (c.command) {
            ASSERT_TRUE(m.command);
            EXPECT_EQ(m.command->toText(), c.command);
        } else {
            EXPECT_FALSE(m.command);
            EXPECT_NE(m.why.find(c.why), std::string::npos) << m.why;
        }
    }
    const std::string longOne = R"({"do":")" + std::string(600, ' ') + R"(follow"})";
    EXPECT_NE(RemoteMessage::parse(longOne).why.find("longer than 512"), std::string::npos);
    const std::string deep = std::string(256, '[') + std::string(256, ']');
    EXPECT_FALSE(RemoteMessage::parse(deep).command);
}

TEST(RemoteRoute, NamesThePagesExactlyAndNothingElse) {
    using Kind = RemoteRoute::Kind;
    const struct {
        const char* path;
        Kind kind;
        const char* why;
    } cases[] = {
        {"/", Kind::Page, ""},
        {"/ws", Kind::Socket, ""},
        {"/favicon.ico", Kind::Icon, ""},
        {"/../etc/passwd", Kind::Refused, "\"..\""},
        {"/..", Kind::Refused, "\"..\""},
        {"/a/../", Kind::Refused, "\"..\""},
        {"/%2e%2e/etc/passwd", Kind::Refused, "encoded"},
        {"/%2F", Kind::Refused, "encoded"},
        {"/panel.html", Kind::Refused, "no page"},
        {"//", Kind::Refused, "no page"},
        {"/ws/", Kind::Refused, "no page"},
        {"", Kind::Refused, "no page"},
        {"/\x01\x7f", Kind::Refused, "\"/??\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const RemoteRoute r = RemoteRoute::of(c.path);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_NE(r.why.find(c.why), std::string::npos) << r.why;
    }
    EXPECT_LT(RemoteRoute::of("/" + std::string(5000, 'a')).why.size(), 100u);
}

TEST(RemoteOrigin, OnlyThePagesOwnHostMayOpenTheSocket) {
    const struct {
        const char* origin;
        const char* host;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:8080", "127.0.0.1:8080", true},
        {"HTTP://Desk.local:8080", "desk.local:8080", true},
        {"http://127.0.0.1:8081", "127.0.0.1:8080", false},
        {"http://evil.example", "127.0.0.1:8080", false},
        {"http://127.0.0.1:8080.evil.example", "127.0.0.1:8080", false},
        {"https://127.0.0.1:8080", "127.0.0.1:8080", false},
        {"null", "127.0.0.1:8080", false},
        {"", "127.0.0.1:8080", false},
        {"http://127.0.0.1:8080", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.origin) + " / " + c.host);
        EXPECT_EQ(originProblem(c.origin, c.host).empty(), c.allowed);
    }
}

TEST(RemoteEndpoint, ParsesPortOrAddressAndPort) {
    const struct {
        const char* text;
        std::uint32_t address;
        int port; // -1: refused
    } cases[] = {
        {"8080", RemoteEndpoint::kLoopback, 8080},
        {"0.0.0.0:8080", 0, 8080},
        {"192.168.1.10:0", 0xc0a8010a, 0},
        {"65536", 0, -1},
        {"", 0, -1},
        {"desk:8080", 0, -1},
        {"8080x", 0, -1},
        {"1.2.3.4:", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = RemoteEndpoint::parse(c.text);
        if (c.port < 0) {
            EXPECT_FALSE(parsed.endpoint);
            EXPECT_NE(parsed.error.find("--remote"), std::string::npos);
        } else {
            ASSERT_TRUE(parsed.endpoint);
            EXPECT_EQ(parsed.endpoint->address, c.address);
            EXPECT_EQ(parsed.endpoint->port, c.port);
        }
    }
}

TEST(AccessCode, MatchesOnlyItselfWhateverTheCandidate) {
    const auto code = AccessCode::of("abcdefghjk");
    ASSERT_TRUE(code);
    const struct {
        const char* candidate;
        bool matches;
    } cases[] = {
        {"abcdefghjk", true},   {"abcdefghjm", false}, {"bbcdefghjk", false}, {"abcdefghj", false},
        {"abcdefghjka", false}, {"", false},           {"ABCDEFGHJK", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(code->matches(c.candidate), c.matches) << c.candidate;
    for (const char* bad : {"abcdefghj", "abcdefghjkl", "abcdefghj0", "abcdefghjI"})
        EXPECT_FALSE(AccessCode::of(bad)) << bad;
}

TEST(AccessCode, RandomCodesAreCodesAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const AccessCode code = AccessCode::random();
        EXPECT_TRUE(AccessCode::of(code.text())) << code.text();
        seen.insert(code.text());
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(AccessCode, IsMadeOnceAndKeptWhereOnlyTheUserReadsIt) {
    TempDir home;
    EXPECT_EQ(AccessCode::fileIn((home.path() / "cfg").c_str(), "/nowhere"),
              (home.path() / "cfg/zrv1200/remote-code").string());
    EXPECT_EQ(AccessCode::fileIn(nullptr, "/home/dj"), "/home/dj/.config/zrv1200/remote-code");
    EXPECT_EQ(AccessCode::fileIn("relative", "/home/dj"), "/home/dj/.config/zrv1200/remote-code");

    const std::string file = AccessCode::fileIn((home.path() / "cfg").c_str(), nullptr);
    const auto first = AccessCode::loadOrCreate(file);
    ASSERT_TRUE(first.code) << first.error;
    EXPECT_TRUE(first.created);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((home.path() / "cfg/zrv1200").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const auto again = AccessCode::loadOrCreate(file);
    ASSERT_TRUE(again.code);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.code->text(), first.code->text());

    // A file others could read is kept, but made the user's alone.
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(AccessCode::loadOrCreate(file).code->text(), first.code->text());
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A broken file gives way to a new code.
    std::ofstream(file) << "not a code\n";
    const auto fresh = AccessCode::loadOrCreate(file);
    ASSERT_TRUE(fresh.code);
    EXPECT_TRUE(fresh.created);
    EXPECT_NE(fresh.code->text(), first.code->text());

    // Where it cannot be kept: one sentence naming the place.
    std::ofstream(home.file("plain")) << "x";
    const auto failed = AccessCode::loadOrCreate(home.file("plain") + "/zrv1200/remote-code");
    EXPECT_FALSE(failed.code);
    EXPECT_NE(failed.error.find(home.file("plain")), std::string::npos) << failed.error;
}

TEST(SignInGuard, WrongCodesWaitLongerAndLongerAndARightOneForgives) {
    SignInGuard guard;
    constexpr std::uint32_t kPhone = 0x0a000002, kOther = 0x0a000003;
    // Three wrong codes are free, the third starts a wait of 1 s.
    guard.wrong(kPhone, at(0));
    guard.wrong(kPhone, at(0.1));
    EXPECT_EQ(guard.waitFor(kPhone, at(0.2)), Micros(0));
    guard.wrong(kPhone, at(0.2));
    EXPECT_EQ(guard.waitFor(kPhone, at(0.2)), Micros(1'000'000));
    EXPECT_EQ(guard.waitFor(kPhone, at(1.2)), Micros(0));
    EXPECT_EQ(guard.waitFor(kOther, at(0.2)), Micros(0));
    const struct { double wait; } doubling[] = {{2}, {4}, {8}, {16}, {32}, {60}, {60}};
    double now = 2;
    for (const auto& d : doubling) {
        guard.wrong(kPhone, at(now));
        EXPECT_EQ(guard.waitFor(kPhone, at(now)), Micros(static_cast<std::int64_t>(d.wait * 1e6)));
        now += 100;
    }
    guard.right(kPhone);
    EXPECT_EQ(guard.waitFor(kPhone, at(now)), Micros(0));
    guard.wrong(kPhone, at(now));
    EXPECT_EQ(guard.waitFor(kPhone, at(now)), Micros(0));
}

TEST(SignInGuard, RemembersABoundedNumberOfAddresses) {
    SignInGuard guard;
    for (std::uint32_t a = 0; a < 3; ++a)
        guard.wrong(1000, at(a));
    for (std::uint32_t a = 0; a < SignInGuard::kAddresses * 4; ++a)
        guard.wrong(a, at(10));
    // The oldest address was pushed out, a flood of addresses does not grow the table.
    EXPECT_EQ(guard.waitFor(1000, at(10)), Micros(0));
}

TEST(RateBucket, LetsABurstThroughThenTheRate) {
    RateBucket bucket;
    int taken = 0;
    for (int i = 0; i < 1000; ++i)
        taken += bucket.take(at(0));
    EXPECT_EQ(taken, static_cast<int>(RateBucket::kBurst));
    taken = 0;
    for (int ms = 1; ms <= 1000; ++ms)
        taken += bucket.take(at(ms / 1000.0));
    EXPECT_NEAR(taken, RateBucket::kPerSecond, 1);
    EXPECT_TRUE(bucket.take(at(100)));
}

struct Step {
    int client;       // index into the joined clients
    const char* text; // a message, or nullptr: the client leaves
    const char* desk; // the commands the desk is sent, as text, joined by ";"
};

std::string joined(const std::vector<DeskCommand>& commands) {
    std::string out;
    for (const auto& c : commands) {
        if (!out.empty())
            out += ';';
        out += c.toText();
    }
    return out;
}

TEST(RemoteClients, FlashIsHeldWhileAnyPhoneHoldsItAndEndsWhenTheLastLetsGoOrLeaves) {
    const Step steps[] = {
        {0, R"({"do":"press flash"})", "press flash"},
        {0, R"({"do":"press flash"})", ""}, // a second finger of the same phone
        {1, R"({"do":"press flash"})", ""},
        {0, R"({"do":"release flash"})", ""},
        {1, nullptr, "release flash"}, // gone mid-hold: its close is the release
        {2, R"({"do":"release flash"})", ""},
        {2, R"({"do":"press flash"})", "press flash"},
        {2, nullptr, "release flash"},
        {0, R"({"do":"press blackout"})", "press Button24"},
        {0, nullptr, ""},
    };
    RemoteClients clients;
    std::vector<RemoteClients::Id> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(*clients.join());
    double now = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.client) + " " + (s.text ? s.text : "leaves"));
        const auto id = ids[static_cast<std::size_t>(s.client)];
        if (s.text)
            EXPECT_EQ(joined(clients.message(id, s.text, at(now += 1)).commands), s.desk);
        else
            EXPECT_EQ(joined(clients.leave(id)), s.desk);
    }
    EXPECT_FALSE(clients.flashHeld());
    EXPECT_EQ(clients.size(), 0u);
}

TEST(RemoteClients, OthersHearAPressAndARefusalSaysWhy) {
    RemoteClients clients;
    const auto a = *clients.join();
    const auto press = clients.message(a, R"({"do":"program 7"})", at(0));
    EXPECT_EQ(nlohmann::json::parse(press.others)["other"], "program 7");
    // A key by the word the page names it with, whichever name the phone sent.
    const auto key = clients.message(a, R"({"do":"press Button24"})", at(0));
    EXPECT_EQ(nlohmann::json::parse(key.others)["other"], "press blackout");
    EXPECT_TRUE(press.refused.empty());
    const auto bad = clients.message(a, "{", at(0));
    EXPECT_TRUE(bad.commands.empty());
    EXPECT_TRUE(bad.others.empty());
    EXPECT_NE(bad.refused.find("not JSON"), std::string::npos);
    EXPECT_FALSE(bad.shutOut);
}

TEST(RemoteClients, AFloodIsDroppedThenShutOutButItsFlashStillEnds) {
    RemoteClients clients;
    const auto flooder = *clients.join();
    const auto calm = *clients.join();
    EXPECT_EQ(joined(clients.message(flooder, R"({"do":"press flash"})", at(0)).commands),
              "press flash");
    int sent = 0, dropped = 0;
    RemoteClients::Outcome last;
    for (int i = 0; i < 1000 && !last.shutOut; ++i) {
        last = clients.message(flooder, R"({"do":"press next"})", at(0));
        sent += !last.commands.empty();
        dropped += !last.refused.empty();
    }
    EXPECT_TRUE(last.shutOut);
    EXPECT_EQ(sent, static_cast<int>(RateBucket::kBurst) - 1);
    EXPECT_EQ(dropped, RemoteClients::kStrikes);
    EXPECT_NE(last.refused.find("messages a second"), std::string::npos);
    // Over the rate, letting go of FLASH still gets through.
    EXPECT_EQ(joined(clients.message(flooder, R"({"do":"release flash"})", at(0)).commands),
              "release flash");
    // Another phone has a rate of its own.
    EXPECT_EQ(joined(clients.message(calm, R"({"do":"press next"})", at(0)).commands),
              "press Button14");
}

TEST(RemoteClients, HasRoomForABoundedNumberOfPhones) {
    RemoteClients clients;
    for (std::size_t i = 0; i < RemoteClients::kMaxClients; ++i)
        EXPECT_TRUE(clients.join());
    EXPECT_FALSE(clients.join());
    clients.leave(1);
    EXPECT_TRUE(clients.join());
}

TEST(RefusalTeller, TellsEachAddressOnceAMinuteAndCountsTheRest) {
    RefusalTeller teller;
    const std::uint32_t phone = 0x0a000002;
    const std::string first = teller.refused(phone, "it gave a wrong access code", at(0));
    EXPECT_EQ(first, "The remote refused 10.0.0.2: it gave a wrong access code (further "
                     "refusals of it are only counted for a minute).");
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(teller.refused(phone, "a message was not JSON", at(1 + i * 0.1)), "");
    EXPECT_NE(teller.refused(0x0a000003, "a message was not JSON", at(2)), "");
    const std::string later = teller.refused(phone, "a message was not JSON", at(61));
    EXPECT_NE(later.find("500 more refusals"), std::string::npos) << later;
}

TEST(RemoteFeed, ShowsThePanelAndSendsEachChangeOnceWithItsLatestValue) {
    Panel panel;
    RemoteFeed feed(panel);
    const auto full = nlohmann::json::parse(feed.fullState());
    EXPECT_EQ(full["lamps"].size(), 16u);
    EXPECT_EQ(full["lamps"]["LED5"], false);
    EXPECT_EQ(full["displays"].size(), 5u);
    EXPECT_EQ(full["displays"]["IAeverLiquidIndicator1"], "00");
    EXPECT_EQ(full["displays"]["IAeverLiquidIndicator2"], "0"); // one place: "00" shows "0"
    EXPECT_TRUE(full["tempo"].is_null());
    EXPECT_EQ(feed.takeChanges(), "");

    const auto change = [&](auto&& what, const std::string& name, double when) {
        what();
        feed.changed(panel, name, at(when));
    };
    change([&] { panel.blackoutLamp().setLit(true); }, "LED5", 0);
    change([&] { panel.monitorLamps()[2].setLit(true); }, "zrvch3", 0);
    change([&] { panel.monitorLamps()[2].setLit(false); }, "zrvch3", 0);
    change([&] { panel.programDisplay().showNumber(7); }, "IAeverLiquidIndicator1", 0);
    change([] {}, "Button24", 0); // no lamp or display
    const auto delta = nlohmann::json::parse(feed.takeChanges());
    EXPECT_EQ(delta, nlohmann::json::parse(R"({"lamps":{"LED5":true,"zrvch3":false},
        "displays":{"IAeverLiquidIndicator1":" 7"}})"));
    EXPECT_EQ(feed.takeChanges(), "");
    EXPECT_EQ(nlohmann::json::parse(feed.fullState())["lamps"]["LED5"], true);
}

TEST(RemoteFeed, DerivesTheTempoFromTheAudioLamp) {
    Panel panel;
    RemoteFeed feed(panel);
    for (int beat = 0; beat < 6; ++beat) {
        panel.audioLamp().toggle();
        feed.changed(panel, "LEDLabel2", at(beat * 0.5));
    }
    const auto delta = nlohmann::json::parse(feed.takeChanges());
    EXPECT_DOUBLE_EQ(delta["tempo"].get<double>(), 120.0);
    EXPECT_EQ(delta["lamps"].size(), 1u);
    // The same tempo again is no change of it.
    panel.audioLamp().toggle();
    feed.changed(panel, "LEDLabel2", at(3.0));
    EXPECT_FALSE(nlohmann::json::parse(feed.takeChanges()).contains("tempo"));
}

TEST(QrCode, EncodesTheRemotesAddressAsASquareWithItsFinderPatterns) {
    const auto code = QrCode::encode("http://192.168.100.200:65535/?code=abcdefghjk");
    ASSERT_TRUE(code);
    EXPECT_EQ((code->width() - 17) % 4, 0);
    EXPECT_GE(code->width(), 25);
    const int w = code->width();
    // The three finder patterns: a dark ring, light inside it, a dark core.
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 7, 0}, {0, w - 7}}) {
        EXPECT_TRUE(code->dark(x, y));
        EXPECT_TRUE(code->dark(x + 6, y + 6));
        EXPECT_FALSE(code->dark(x + 1, y + 1));
        EXPECT_TRUE(code->dark(x + 3, y + 3));
    }
    EXPECT_FALSE(QrCode::encode(std::string(8000, 'x')));
}

} // namespace
} // namespace zrv
