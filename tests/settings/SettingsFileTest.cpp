#include "SettingsFile.h"
#include "SettingsWords.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace zrv {
namespace {

using test::TempDir;
using Value = OptionShape::Value;

void expectOneSentence(const std::string& error) {
    ASSERT_FALSE(error.empty());
    EXPECT_EQ(error.back(), '.') << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

SettingsFile parsed(const std::string& text) {
    auto result = SettingsFile::parse(text, "/s", "/home/u");
    EXPECT_TRUE(result.file) << result.error;
    return result.file.value_or(SettingsFile{});
}

TEST(SettingsFile, ReadsEachProgramsLinesInOrder) {
    const auto file = parsed("# my rig\n"
                             "[zrvdesk]\n"
                             "output ola   # the DMX rig\n"
                             "output = trace:/tmp/t\n"
                             "patch ~/rig.patch\n"
                             "start program 12\n"
                             "verbose\n"
                             "\n"
                             "[ zrvfollow ]\r\n"
                             "ahead=20\r\n"
                             "[zrvdesk]\n"
                             "osc 9000");
    EXPECT_EQ(file.section("zrvdesk"),
              (std::vector<Setting>{{"output", "ola", true, 3},
                                    {"output", "trace:/tmp/t", true, 4},
                                    {"patch", "/home/u/rig.patch", true, 5},
                                    {"start", "program 12", true, 6},
                                    {"verbose", "", false, 7},
                                    {"osc", "9000", true, 12}}));
    EXPECT_EQ(file.section("zrvfollow"), (std::vector<Setting>{{"ahead", "20", true, 10}}));
    EXPECT_TRUE(file.section("zrvsync").empty());
}

TEST(SettingsFile, RefusesABadLineWithOneSentenceNamingIt) {
    struct Case {
        std::string text;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"output ola\n", "line 1: \"output\" comes before any section"},
        {"[zrvdesk]\n[zrvdsek]\n", "line 2: \"[zrvdsek]\" names no program"},
        {"[zrvdesk\n", "line 1: \"[zrvdesk\" names no program"},
        {"[zrvdesk]\n--output ola\n", "line 2: write the option \"--output\" without its dashes"},
        {"[zrvdesk]\noutput ola\n\x7f"
         "ELF\x02",
         "line 3: it is not text (a byte 0x7f)"},
        {"[zrvdesk]\nout" + std::string(1, '\0') + "put\n", "line 2: it is not text (a byte 0x00)"},
    };
    for (const auto& c : cases) {
        const auto result = SettingsFile::parse(c.text, "/s", "");
        EXPECT_FALSE(result.file) << c.text;
        EXPECT_NE(result.error.find("Bad settings /s, " + c.says), std::string::npos)
            << result.error;
        expectOneSentence(result.error);
    }
}

TEST(SettingsFile, IsFoundWhereXdgSays) {
    EXPECT_EQ(SettingsFile::defaultPath("/x", "/home/u"), "/x/zrv1200/settings");
    EXPECT_EQ(SettingsFile::defaultPath(nullptr, "/home/u"), "/home/u/.config/zrv1200/settings");
    EXPECT_EQ(SettingsFile::defaultPath("", "/home/u"), "/home/u/.config/zrv1200/settings");
    EXPECT_EQ(SettingsFile::defaultPath("relative", "/home/u"), "/home/u/.config/zrv1200/settings");
    EXPECT_EQ(SettingsFile::defaultPath(nullptr, nullptr), "");
}

TEST(SettingsFile, AMissingFileIsEmptyAndAnythingButTextIsOneSentence) {
    const TempDir dir;
    const auto missing = SettingsFile::read(dir.file("none"), "");
    ASSERT_TRUE(missing.file) << missing.error;
    EXPECT_FALSE(missing.file->exists());
    EXPECT_TRUE(missing.file->section("zrvdesk").empty());

    std::filesystem::create_directory(dir.file("folder"));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    { std::ofstream(dir.file("big")) << std::string(70000, '#'); }
    { std::ofstream(dir.file("locked")) << "[zrvdesk]\n"; }
    ::chmod(dir.file("locked").c_str(), 0);
    struct Case {
        std::string name;
        std::string says;
    };
    std::vector<Case> cases = {{"folder", "it is a folder, not a plain file"},
                               {"fifo", "it is a pipe, not a plain file"},
                               {"big", "over 64 kilobytes"}};
    if (::geteuid() != 0) // root reads a file of mode 0 all the same
        cases.push_back(
            {"locked", "Cannot read the settings " + dir.file("locked") + " (Permission denied)"});
    for (const auto& c : cases) {
        // A FIFO nobody writes to would hold a blocking open for ever.
        auto reading = std::async(std::launch::async,
                                  [&] { return SettingsFile::read(dir.file(c.name), ""); });
        ASSERT_EQ(reading.wait_for(std::chrono::seconds(5)), std::future_status::ready) << c.name;
        const auto result = reading.get();
        EXPECT_FALSE(result.file) << c.name;
        EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
        expectOneSentence(result.error);
    }
}

const std::vector<OptionShape> kShapes = {{"output", Value::Required}, {"patch", Value::Required},
                                          {"midi", Value::NextWord},   {"beats", Value::None},
                                          {"kicks", Value::None},      {"clock", Value::Equals},
                                          {"capture", Value::NextWord}};
const SettingsWords::Groups kGroups = {{"beats", "kicks"}, {"capture", ""}};

TEST(SettingsWords, TheCommandLineOverridesTheFileOptionByOptionAndGroupByGroup) {
    const auto file = parsed("[zrvdesk]\noutput ola\noutput parport\npatch /p\nkicks\n"
                             "clock a:b\nclock\nmidi nano\ncapture mon\n");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {{},
         {"--output", "ola", "--output", "parport", "--patch", "/p", "--kicks", "--clock=a:b",
          "--clock", "--midi", "nano", "--capture", "mon"}},
        {{"--output", "none"},
         {"--patch", "/p", "--kicks", "--clock=a:b", "--clock", "--midi", "nano", "--capture",
          "mon", "--output", "none"}},
        {{"--beats", "--output=none", "--midi", "--patch", "/q", "song.wav"},
         {"--clock=a:b", "--clock", "--beats", "--output=none", "--midi", "--patch", "/q",
          "song.wav"}},
        {{"--clock=x", "--", "--capture"},
         {"--output", "ola", "--output", "parport", "--patch", "/p", "--kicks", "--midi", "nano",
          "--clock=x", "--", "--capture"}},
    };
    for (const auto& c : cases) {
        const auto joined = SettingsWords::join("zrvdesk", kShapes, kGroups, file, c.args);
        EXPECT_EQ(joined.error, "");
        EXPECT_EQ(joined.words, c.words);
    }
}

TEST(SettingsWords, ASettingThatIsNoOptionIsOneSentenceWithItsLine) {
    struct Case {
        std::string line;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"outputs ola", "zrvdesk has no setting \"outputs\""},
        {"h", "zrvdesk has no setting \"h\""},
        {"beats yes", "\"beats\" is a switch and takes no value"},
        {"beats =", "\"beats\" is a switch and takes no value"},
        {"patch", "\"patch\" needs a value after it"},
    };
    for (const auto& c : cases) {
        const auto file = parsed("# one\n[zrvdesk]\n" + c.line + "\n");
        const auto joined = SettingsWords::join("zrvdesk", kShapes, kGroups, file, {});
        EXPECT_NE(joined.error.find("Bad settings /s, line 3: " + c.says), std::string::npos)
            << joined.error;
        expectOneSentence(joined.error);
        // Another program's section is not this program's to judge.
        EXPECT_EQ(SettingsWords::join("zrvfollow", kShapes, kGroups, file, {}).error, "");
    }
}

TEST(SettingsWords, TheTableSaysWhereEachValueCameFrom) {
    const auto file = parsed("[zrvdesk]\noutput ola\npatch /p\n");
    const auto joined =
        SettingsWords::join("zrvdesk", kShapes, kGroups, file, {"--patch", "/q", "x.wav"});
    const std::string table = SettingsWords::table("zrvdesk", kShapes, joined.inForce, file);
    EXPECT_NE(table.find("Settings of zrvdesk, from /s:\n"), std::string::npos) << table;
    EXPECT_NE(table.find("  output   ola       /s:2\n"), std::string::npos) << table;
    EXPECT_NE(table.find("  patch    /q        command line\n"), std::string::npos) << table;
    EXPECT_NE(table.find("  kicks    off       default\n"), std::string::npos) << table;
    EXPECT_NE(table.find("  midi     -         default\n"), std::string::npos) << table;
    EXPECT_NE(table.find("  argument x.wav     command line\n"), std::string::npos) << table;
    EXPECT_EQ(table.find("/p"), std::string::npos) << table;
}

} // namespace
} // namespace zrv
