#include "DeskCommand.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zrv {
namespace {

using Kind = DeskCommand::Kind;

TEST(DeskCommandTest, TextsNameTheirCommands) {
    const struct {
        const char* text;
        DeskCommand command;
    } cases[] = {
        {"press blackout", *DeskCommand::clickOf("Button24")},
        {"PRESS BUTTON24", *DeskCommand::clickOf("blackout")},
        {"press\tnext", *DeskCommand::clickOf("Button14")},
        {"next", *DeskCommand::clickOf("Button14")},
        {"press 7", *DeskCommand::clickOf("Button10")},
        {"press 0", *DeskCommand::clickOf("Button13")},
        {"press audio+", *DeskCommand::clickOf("Button28")},
        {"press Button29", *DeskCommand::clickOf("audio-")},
        {"press flash", DeskCommand::flash(true)},
        {"press Button25", DeskCommand::flash(true)},
        {"release FLASH", DeskCommand::flash(false)},
        {"flash on", DeskCommand::flash(true)},
        {"flash 0", DeskCommand::flash(false)},
        {"  program   7 \r\n", DeskCommand::program(7)},
        {"program 40", DeskCommand::program(40)},
        {"program 0", DeskCommand::program(0)},
        {"speed 9", DeskCommand::speed(9)},
        {"audio 3", DeskCommand::audioMode(3)},
        {"follow", DeskCommand::follow()},
        {"Beat", DeskCommand::beat()},
    };
    for (const auto& c : cases) {
        const auto parsed = DeskCommand::parse(c.text);
        ASSERT_TRUE(parsed.command) << c.text << ": " << parsed.error;
        EXPECT_EQ(*parsed.command, c.command) << c.text;
    }
}

TEST(DeskCommandTest, MistakesAreOneShortSentence) {
    const std::string longWord(5000, 'x');
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"", "empty"},
        {"   ", "empty"},
        {"jump", "no command"},
        {"press", "takes one word"},
        {"press blackout now", "takes one word"},
        {"press Button26", "no button"},
        {"press LED5", "no button"},
        {"release blackout", "Only FLASH"},
        {"flash maybe", "on or off"},
        {"program 41", "0 to 40"},
        {"program -1", "0 to 40"},
        {"program 7x", "0 to 40"},
        {"program 99999999999999999999", "0 to 40"},
        {"speed 10", "0 to 9"},
        {"audio 4", "0 to 3"},
        {"follow now", "nothing after"},
        {"press " + longWord, "no button"},
        {longWord, "no command"},
        {std::string("press \x01\xff"), "no button"},
    };
    for (const auto& c : cases) {
        const auto parsed = DeskCommand::parse(c.text);
        EXPECT_FALSE(parsed.command) << c.text;
        EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
        EXPECT_LT(parsed.error.size(), 200u) << "a sentence, not the input: " << parsed.error;
        EXPECT_EQ(parsed.error.find('\x01'), std::string::npos);
        EXPECT_EQ(parsed.error.back(), '.') << parsed.error;
    }
}

// What a surface writes down (a mapping file, a log) reads back as the same command.
TEST(DeskCommandTest, EveryCommandReadsBackFromItsText) {
    std::vector<DeskCommand> all;
    for (std::size_t i = 0; i < clickControls().size(); ++i)
        all.push_back(DeskCommand::click(i));
    for (int n = 0; n <= 40; ++n)
        all.push_back(DeskCommand::program(n));
    for (int n = 0; n <= 9; ++n)
        all.push_back(DeskCommand::speed(n));
    for (int n = 0; n <= 3; ++n)
        all.push_back(DeskCommand::audioMode(n));
    all.insert(all.end(), {DeskCommand::flash(true), DeskCommand::flash(false),
                           DeskCommand::follow(), DeskCommand::beat()});
    for (const DeskCommand& c : all) {
        const auto parsed = DeskCommand::parse(c.toText());
        ASSERT_TRUE(parsed.command) << c.toText();
        EXPECT_EQ(*parsed.command, c) << c.toText();
    }
}

TEST(DeskCommandTest, ClicksNameEveryClickedButtonOnceAndNotFlash) {
    std::set<std::string> names;
    for (const ClickControl& c : clickControls()) {
        EXPECT_TRUE(names.insert(c.component).second) << c.component;
        EXPECT_TRUE(names.insert(c.alias).second) << c.alias;
    }
    for (int n : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                  14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 28, 29})
        EXPECT_EQ(names.count("Button" + std::to_string(n)), 1u) << n;
    EXPECT_EQ(names.count("Button25"), 0u);
    EXPECT_EQ(DeskCommand::flash(true).component(), "Button25");
}

} // namespace
} // namespace zrv
