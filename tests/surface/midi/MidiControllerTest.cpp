// The desk played from controllers of the test's own on a private JACK server (and on the
// ALSA sequencer where the machine has one): the mapped commands reach the port, the LED
// messages come back in order, a controller unplugged and plugged back is taken again, the
// LEDs go dark with the desk, and learn mode writes a map that plays on the next start.
#include "DeskApplication.h"
#include "MidiPeer.h"
#include "MidiSurface.h"
#include "QtWaitUntil.h"
#include "RecordingPort.h"
#include "RtMidiBackend.h"
#include "TForm1.h"
#include "TempDir.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zrv::test {
namespace {

using Bytes = MidiPeer::Bytes;
constexpr std::uint32_t kBeat = 0xC0DE;

MidiMap builtin(const char* name) {
    return *MidiMapFile::parse(findBuiltinMidiMap(name)->text, name).map;
}

class MidiControllerTest : public ::testing::Test {
public:
    RecordingPort port;
    std::vector<std::string> said;
    DeskApplication app{port, kBeat, [this](const std::string& s) { said.push_back(s); }};

    std::unique_ptr<MidiSurface> surface(RtMidiBackend::Api api, MidiSurfaceOptions options) {
        std::vector<std::unique_ptr<MidiBackend>> systems;
        if (auto system = RtMidiBackend::open(api, "zrvdesk", {}))
            systems.push_back(std::move(system));
        return std::make_unique<MidiSurface>(app.surfaceLink(), app.control(), app.scheduler(),
                                             std::move(systems), std::move(options),
                                             [this](const std::string& s) { said.push_back(s); });
    }
    // The peer hears n messages more than it had.
    static bool hears(const MidiPeer& peer, std::size_t n) {
        return processEventsUntil([&] { return peer.heardCount() >= n; });
    }
    static std::vector<Bytes> last(const MidiPeer& peer, std::size_t n) {
        const auto all = peer.heard();
        return {all.end() - static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end()};
    }
    const Panel& panel() { return app.desk().panel(); }
    bool waitFor(const std::function<bool()>& done) { return processEventsUntil(done); }

    void playsTheApc(RtMidi::Api peerApi, RtMidiBackend::Api deskApi);
};

void MidiControllerTest::playsTheApc(RtMidi::Api peerApi, RtMidiBackend::Api deskApi) {
    const MidiMap apc = builtin("apc-mini-mk2");
    MidiSurfaceOptions options;
    options.maps = {apc};
    auto peer = std::make_unique<MidiPeer>(peerApi, "APC mini mk2");
    auto midi = surface(deskApi, options);
    ASSERT_EQ(midi->connected(), 1u);

    // Taken: every LED as the panel stands: at program 00 only audio mode 0's is lit.
    ASSERT_TRUE(hears(*peer, apc.leds.size()));
    for (const Bytes& led : peer->heard())
        EXPECT_EQ(led[2], (led == Bytes{0x90, 112, 1} ? 1 : 0)) << int(led[1]);

    std::size_t n = peer->heardCount();
    peer->send({0x90, 56, 127}); // program 1
    peer->send({0x80, 56, 0});
    ASSERT_TRUE(hears(*peer, n + 1));
    EXPECT_EQ(last(*peer, 1)[0], (Bytes{0x96, 56, 21}));
    EXPECT_EQ(app.desk().state().programNo, 1);

    peer->send({0xB0, 48, 127}); // fader 1 to the top: speed 9, the chase runs
    ASSERT_TRUE(
        waitFor([&] { return app.desk().state().speedLevel == 9 && port.writes.size() > 3; }));

    n = peer->heardCount();
    peer->send({0x90, 6, 127}); // BLACK OUT
    ASSERT_TRUE(waitFor([&] { return panel().blackoutLamp().Lit(); }));
    ASSERT_TRUE(waitFor([&] {
        const auto h = peer->heard();
        return std::find(h.begin() + static_cast<std::ptrdiff_t>(n), h.end(), Bytes{0x96, 7, 5}) !=
               h.end();
    }));
    {
        const auto h = peer->heard();
        const auto six =
            std::find(h.begin() + static_cast<std::ptrdiff_t>(n), h.end(), Bytes{0x96, 6, 5});
        const auto seven =
            std::find(h.begin() + static_cast<std::ptrdiff_t>(n), h.end(), Bytes{0x96, 7, 5});
        EXPECT_LT(six, seven) << "the blackout LEDs in the map's order";
    }
    EXPECT_EQ(port.writes.back().value, 0);
    peer->send({0x80, 6, 0});
    peer->send({0x90, 6, 127}); // and off again
    ASSERT_TRUE(waitFor([&] { return !panel().blackoutLamp().Lit(); }));

    // FLASH while the pad is held: the LED with it, every light on.
    peer->send({0x90, 0, 127});
    ASSERT_TRUE(waitFor([&] { return panel().flashLamp().Lit(); }));
    ASSERT_TRUE(waitFor([&] { return port.writes.back().value == 0xFF; }));
    peer->send({0x80, 0, 64});
    ASSERT_TRUE(waitFor([&] { return !panel().flashLamp().Lit(); }));

    // SysEx and a stray data byte are skipped; running status carries a note-off.
    n = peer->heardCount();
    peer->send({0xF0, 0x47, 0x7F, 0x4F, 0x60, 0x00, 0x04, 0x00, 0x01, 0x01, 0x00, 0xF7});
    peer->send({0x45});
    peer->send({0x90, 57, 127}); // program 2
    peer->send({57, 0});
    peer->send({0x90, 10, 127}); // N: program 3
    ASSERT_TRUE(waitFor([&] { return app.desk().state().programNo == 3; }));
    ASSERT_TRUE(waitFor([&] {
        const auto h = peer->heard();
        return std::find(h.begin() + static_cast<std::ptrdiff_t>(n), h.end(),
                         Bytes{0x96, 58, 21}) != h.end();
    }));
    {
        std::vector<Bytes> programLeds;
        const auto h = peer->heard();
        for (auto it = h.begin() + static_cast<std::ptrdiff_t>(n); it != h.end(); ++it)
            if ((*it)[0] == 0x96 && (*it)[1] >= 56 && (*it)[1] <= 58)
                programLeds.push_back(*it);
        EXPECT_EQ(programLeds, (std::vector<Bytes>{
                                   {0x96, 56, 0}, {0x96, 57, 21}, {0x96, 57, 0}, {0x96, 58, 21}}));
    }

    // Unplugged and plugged back: one sentence each, and the LEDs as the desk stands.
    said.clear();
    peer.reset();
    midi->poll();
    EXPECT_EQ(midi->connected(), 0u);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("went away; the desk takes it again when it is back."),
              std::string::npos)
        << said[0];
    peer = std::make_unique<MidiPeer>(peerApi, "APC mini mk2");
    midi->poll();
    EXPECT_EQ(midi->connected(), 1u);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[1].find(" is back."), std::string::npos) << said[1];
    ASSERT_TRUE(hears(*peer, apc.leds.size()));
    const auto frame = peer->heard();
    EXPECT_NE(std::find(frame.begin(), frame.end(), Bytes{0x96, 58, 21}), frame.end());
    peer->send({0x90, 112, 127}); // audio 0 works again
    peer->send({0x90, 115, 127}); // audio 3
    ASSERT_TRUE(waitFor([&] { return app.desk().state().audioMode == AudioMode::StepChase; }));

    // The desk lets go: every LED dark.
    ASSERT_TRUE(hears(*peer, frame.size() + 1));
    n = peer->heardCount();
    midi.reset();
    ASSERT_TRUE(hears(*peer, n + apc.leds.size()));
    for (const Bytes& led : last(*peer, apc.leds.size()))
        EXPECT_EQ(led[2], 0) << int(led[1]);
}

TEST_F(MidiControllerTest, JackControllerPlaysTheDeskAndShowsItOnItsLeds) {
    playsTheApc(RtMidi::UNIX_JACK, RtMidiBackend::Api::Jack);
}

TEST_F(MidiControllerTest, AlsaSequencerControllerPlaysTheDesk) {
    if (!RtMidiBackend::open(RtMidiBackend::Api::Alsa, "zrvdesk-check", {}))
        GTEST_SKIP() << "no ALSA sequencer here: /dev/snd/seq is missing (the snd-seq module is "
                        "not loaded, or the device is not passed into this container)";
    playsTheApc(RtMidi::LINUX_ALSA, RtMidiBackend::Api::Alsa);
}

TEST_F(MidiControllerTest, LearnedLinesPlayTheDeskOnTheNextStart) {
    TempDir dir;
    const std::string file = dir.file("zrv1200/midi.map");
    MidiSurfaceOptions options;
    options.maps = {*MidiMapFile::parse("match Learnpad\nled blackout note 1:5 127\n", "t").map};
    options.learnFile = file;
    options.learnBase = "# mine\n";
    auto peer = std::make_unique<MidiPeer>(RtMidi::UNIX_JACK, "Learnpad");
    TForm1 window(app.control());
    {
        auto midi = surface(RtMidiBackend::Api::Jack, options);
        ASSERT_EQ(midi->connected(), 1u);
        const auto read = [&] {
            std::ifstream in(file);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        };
        window.findChild<QPushButton*>("Button24")->click();
        ASSERT_TRUE(panel().blackoutLamp().Lit());
        peer->send({0x90, 5, 127});
        ASSERT_TRUE(waitFor([&] { return read() == "# mine\nnote 1:5 press blackout\n"; }))
            << read();
        EXPECT_TRUE(panel().blackoutLamp().Lit()) << "a touch while learning plays nothing";
        window.findChild<QPushButton*>("Button14")->click();
        peer->send({0xB0, 20, 127});
        ASSERT_TRUE(
            waitFor([&] { return read().find("cc 1:20 press next\n") != std::string::npos; }));
        // Learned again: the control's line is replaced.
        window.findChild<QPushButton*>("Button24")->click();
        peer->send({0xB0, 20, 0});
        ASSERT_TRUE(waitFor([&] {
            return read() == "# mine\nnote 1:5 press blackout\ncc 1:20 press blackout\n";
        })) << read();
    }
    ASSERT_FALSE(panel().blackoutLamp().Lit());
    const auto learned = MidiMapFile::read(file);
    ASSERT_TRUE(learned.map) << learned.error;
    MidiSurfaceOptions next;
    next.port = "Learnpad";
    next.maps = {*learned.map};
    auto midi = surface(RtMidiBackend::Api::Jack, next);
    ASSERT_EQ(midi->connected(), 1u);
    peer->send({0x90, 5, 127});
    ASSERT_TRUE(waitFor([&] { return panel().blackoutLamp().Lit(); }));
}

} // namespace
} // namespace zrv::test
