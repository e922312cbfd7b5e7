// Commands through the control seam and the same clicks on the real window must leave two
// desks alike: the same port writes at the same times, the same lamps and displays.
#include "DeskControl.h"
#include "RecordingPort.h"
#include "TForm1.h"
#include "VirtualClock.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zrv {
namespace {

constexpr std::uint32_t kBeat = 0xC0DE;

struct Row {
    const char* command;              // through the seam
    std::vector<const char*> gesture; // on the window: a button, or "+Button25" / "-Button25"
};

// A party's worth of playing, the clicks each command stands for beside it.
const Row kRows[] = {
    {"speed 5", {"Button8"}},
    {"program 7", {"Button2", "Button13", "Button10", "Button1"}},
    {"press next", {"Button14"}},
    {"press auto-switch", {"Button3"}},
    {"audio 2", {"Button28", "Button28"}},
    {"beat", {"beat"}},
    {"press man-direction", {"Button23"}},
    {"audio 3", {"Button28", "Button28", "Button28"}},
    {"beat", {"beat"}},
    {"beat", {"beat"}},
    {"press blackout", {"Button24"}},
    {"press flash", {"+Button25"}},
    {"release flash", {"-Button25"}},
    {"press blackout", {"Button24"}},
    {"press invers+", {"Button18"}},
    {"press direct+", {"Button21"}},
    {"press auto-speed", {"Button17"}},
    {"audio 0", {"Button29", "Button29", "Button29"}},
    {"press speed-", {"Button15"}},
    {"follow", {"follow"}},
    {"beat", {"beat"}},
    {"program 40", {"Button2", "Button7", "Button13", "Button1"}},
    {"press Button24", {"Button24"}},
    {"follow", {"follow"}},
    {"beat", {"beat"}},
};

class SeamAgainstWindowTest : public ::testing::Test {
protected:
    VirtualClock windowClock, seamClock;
    test::RecordingPort windowPort{windowClock}, seamPort{seamClock};
    Desk windowDesk{windowPort, windowClock, windowClock, kBeat};
    Desk seamDesk{seamPort, seamClock, seamClock, kBeat};
    DeskControl windowControl{windowDesk}, seamControl{seamDesk};
    TForm1 form{windowControl};

    // What a person at the window does to get the lights back on the beat: reads the lamps,
    // puts out what is lit, picks a program, and AUDIO "+" up to mode 3 and once more.
    void personFollows() {
        const Panel& lamps = windowDesk.panel();
        if (lamps.blackoutLamp().Lit())
            gesture("Button24");
        if (lamps.invertLamp().Lit())
            gesture("Button20");
        if (lamps.reverseLamp().Lit())
            gesture("Button23");
        if (std::stoi(lamps.programDisplay().Indicatorstring()) == 0)
            gesture("Button14");
        while (lamps.audioModeDisplay().Indicatorstring() != "3")
            gesture("Button28");
        if (windowDesk.zrvTimer().enabled())
            gesture("Button28");
    }

    void gesture(const std::string& what) {
        if (what == "follow") {
            personFollows();
            return;
        }
        if (what == "beat") {
            windowDesk.DefaultHandler(kBeat, 1, 1);
            return;
        }
        const bool hold = what[0] == '+' || what[0] == '-';
        auto* button =
            form.findChild<QPushButton*>(QString::fromStdString(hold ? what.substr(1) : what));
        ASSERT_NE(button, nullptr) << what;
        if (what[0] == '+')
            QTest::mousePress(button, Qt::LeftButton);
        else if (what[0] == '-')
            QTest::mouseRelease(button, Qt::LeftButton);
        else
            QTest::mouseClick(button, Qt::LeftButton);
    }

    void expectAlike(const std::string& after) {
        ASSERT_EQ(windowPort.writes.size(), seamPort.writes.size()) << after;
        for (std::size_t i = 0; i < windowPort.writes.size(); ++i) {
            EXPECT_EQ(windowPort.writes[i].atUs, seamPort.writes[i].atUs) << after;
            EXPECT_EQ(windowPort.writes[i].value, seamPort.writes[i].value) << after;
        }
        for (const std::string& name : seamDesk.panel().componentNames()) {
            if (const Lamp* lamp = seamDesk.panel().lamp(name))
                EXPECT_EQ(windowDesk.panel().lamp(name)->Lit(), lamp->Lit()) << name << after;
            else
                EXPECT_EQ(windowDesk.panel().display(name)->Indicatorstring(),
                          seamDesk.panel().display(name)->Indicatorstring())
                    << name << after;
        }
    }
};

TEST_F(SeamAgainstWindowTest, CommandsDoWhatTheirClicksDo) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const Row& row : kRows) {
        const auto parsed = DeskCommand::parse(row.command);
        ASSERT_TRUE(parsed.command) << parsed.error;
        seamControl.run(*parsed.command);
        for (const char* g : row.gesture)
            gesture(g);
        const std::string after = std::string(" after \"") + row.command + "\"";
        expectAlike(after);
        windowClock.advance(Millis{1300});
        seamClock.advance(Millis{1300});
        expectAlike(after + " and 1.3 s");
    }
    EXPECT_GT(seamPort.writes.size(), 20u) << "the script lit the chase";
}

} // namespace
} // namespace zrv
