#include "PatchFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zrv {
namespace {

using test::TempDir;

// Every refusal is one sentence that names the file and the line at fault.
void expectOneSentence(const std::string& error) {
    EXPECT_EQ(error.back(), '.') << error;
    EXPECT_EQ(error.find(". "), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST(PatchFile, RefusesABadPatchWithOneSentenceNamingItsLine) {
    struct Case {
        std::string text;
        std::size_t line; // 0: the file as a whole
        std::string says;
    };
    const std::vector<Case> cases = {
        {"fixture 1 par9 1:1\n", 1, "unknown layout \"par9\"; use dimmer, rgb, "},
        {"slot 1 1:0 255\n", 1, "the address \"1:0\" must be UNIVERSE:SLOT"},
        {"slot 1 1:513 255\n", 1, "the address \"1:513\" must be UNIVERSE:SLOT"},
        {"slot 1 0:1 255\n", 1, "universe from 1 to 4294967295"},
        {"slot 1 4294967296:1 255\n", 1, "the address \"4294967296:1\""},
        {"slot 1 1 255\n", 1, "the address \"1\" must be UNIVERSE:SLOT"},
        {"slot 9 1:1 255\n", 1, "the light channel \"9\" must be a number from 1 to 8"},
        {"fixture 0 rgb 1:1\n", 1, "the light channel \"0\""},
        {"# two channels, one slot\nslot 1 1:1 255\nslot 2 1:1 128\n", 3,
         "slot 1:1 is already set on line 2 to other values"},
        {"fixture 1 dimmer-rgb 1:1 red\nfixture 2 dimmer-rgb 1:3 blue\n", 2,
         "slot 1:3 is already set on line 1"},
        {"slot 1 1:1 255\nfixed 1:1 255\n", 2, "slot 1:1 is already set on line 1"},
        {"slot 1 1:1 256\n", 1, "the value \"256\" must be a number from 0 to 255"},
        {"slot 1 1:1 255 -1\n", 1, "the value \"-1\""},
        {"fixed 1:7 256\n", 1, "the value \"256\""},
        {"", 0, "it lights no channel"},
        {"# only a comment\n\n   \n", 0, "it lights no channel"},
        {"fixed 1:1 255\n", 0, "it lights no channel"},
        {"slot 1 1:1 255\n\x7f"
         "ELF\x02\x01\x01",
         2, "not text (a byte 0x7f)"},
        {"slot 1 1:1 255\nslot 2 1:2" + std::string(1, '\0') + " 255\n", 2,
         "not text (a byte 0x00)"},
        {"fixtures 1 rgb 1:1\n", 1, "unknown word \"fixtures\""},
        {"fixture 1 rgb\n", 1, "a fixture line is: fixture CHANNEL LAYOUT"},
        {"slot 1 1:1\n", 1, "a slot line is: slot CHANNEL"},
        {"fixed 1:1\n", 1, "a fixed line is: fixed UNIVERSE:SLOT VALUE"},
        {"fixture 1 dimmer-rgb-strobe-mode-speed 1:510\n", 1,
         "the 7 slots of a dimmer-rgb-strobe-mode-speed fixture from 1:510 run past slot 512"},
        {"fixture 1 rgb 1:1 teal\n", 1, "unknown colour \"teal\"; use red, "},
        {"fixture 1 rgb 1:1 256,0,0\n", 1, "unknown colour \"256,0,0\""},
        {"fixture 1 rgb 1:1 1,2\n", 1, "unknown colour \"1,2\""},
        {"fixture 1 rgb 1:1 1,2,3,4,5\n", 1, "unknown colour \"1,2,3,4,5\""},
        {"fixture 1 dimmer 1:1 red\n", 1, "a dimmer fixture has no colour slots"},
        {"layout rgb red green blue\n", 1, "the layout rgb is already one every patch knows"},
        {"layout mine red\nlayout mine blue\n", 2, "the layout mine is already made on line 1"},
        {"layout mine dimmer zoom\n", 1, "unknown slot role \"zoom\""},
        {"layout 7par dimmer\n", 1, "the layout name \"7par\" must be letters"},
        {"layout mine\n", 1, "a layout line is: layout NAME ROLE"},
        // The layout must come before the fixture that uses it.
        {"fixture 1 mine 1:1\nlayout mine dimmer\n", 1, "unknown layout \"mine\""},
        // A word of a megabyte is quoted in part.
        {std::string(1 << 20, 'x') + "\n", 1, "unknown word \"xxxxxxxxxx"},
        {"slot 1 1:" + std::string(1 << 20, '1') + " 255\n", 1, "the address \"1:1111111111"},
    };
    for (const Case& c : cases) {
        const auto result = PatchFile::parse(c.text, "rig.patch");
        const std::string shown = ::testing::PrintToString(c.text);
        ASSERT_FALSE(result.patch) << "case " << &c - cases.data() << ": " << shown;
        const std::string start =
            c.line == 0 ? "Bad patch rig.patch: "
                        : "Bad patch rig.patch, line " + std::to_string(c.line) + ": ";
        EXPECT_EQ(result.error.rfind(start, 0), 0u) << shown << "\n" << result.error;
        EXPECT_NE(result.error.find(c.says), std::string::npos) << shown << "\n" << result.error;
        EXPECT_LT(result.error.size(), 400u) << shown;
        expectOneSentence(result.error);
    }
}

TEST(PatchFile, AFileThatCannotBeReadIsOneSentence) {
    TempDir dir;
    const std::string missing = dir.file("missing.patch");
    const auto result = PatchFile::read(missing);
    ASSERT_FALSE(result.patch);
    EXPECT_NE(result.error.find(missing + " (" + std::strerror(ENOENT) + ")"), std::string::npos)
        << result.error;
    expectOneSentence(result.error);

    // What is not a plain file is refused at once, a pipe nobody writes to as well.
    const std::string fifo = dir.file("fifo.patch");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    struct NotAFile {
        std::string path, is;
    };
    for (const NotAFile& c : {NotAFile{dir.path().string(), "a folder"}, NotAFile{fifo, "a pipe"},
                              NotAFile{"/dev/null", "a device"}}) {
        auto reading = std::async(std::launch::async, [&] { return PatchFile::read(c.path); });
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "reading " << c.path << " hangs";
            // A writer lets the open go on, so the test ends.
            const int writer = ::open(c.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        }
        const auto refused = reading.get();
        ASSERT_FALSE(refused.patch) << c.path;
        EXPECT_NE(refused.error.find(c.path + ": it is " + c.is + ", not a plain file"),
                  std::string::npos)
            << refused.error;
        expectOneSentence(refused.error);
    }

    const std::string big = dir.file("big.patch");
    std::ofstream(big) << std::string(2 << 20, '#');
    const auto tooBig = PatchFile::read(big);
    ASSERT_FALSE(tooBig.patch);
    EXPECT_NE(tooBig.error.find("over a megabyte"), std::string::npos) << tooBig.error;
    expectOneSentence(tooBig.error);
}

// What the file's own words do to the frames; the fixtures and universes against a real olad
// are in the OLA output's tests.
TEST(PatchFile, ReadsLayoutsOfOnesOwnCommentsAndWindowsLineEnds) {
    const std::string text = "# a PAR whose mode slot must be 200 for plain colour\r\n"
                             "layout par-mode200 dimmer red green blue 200\r\n"
                             "fixture 1 par-mode200 2:10 0,10,20   # blue-ish\r\n"
                             "slot 2 2:20 90 30\r\n";
    const auto result = PatchFile::parse(text, "rig.patch");
    ASSERT_TRUE(result.patch) << result.error;
    EXPECT_EQ(result.patch->universes(), std::vector<unsigned>{2});
    std::vector<DmxPatch::Frame> frames;
    for (const std::uint8_t pattern : {0, 1, 2, 3}) {
        result.patch->render(pattern, frames);
        ASSERT_EQ(frames.size(), 1u);
        const bool one = pattern & 1;
        const auto& f = frames.front();
        const std::vector<int> seen = {f[9], f[10], f[11], f[12], f[13], f[19]};
        const std::vector<int> wanted = {one ? 255 : 0, 0,   one ? 10 : 0,
                                         one ? 20 : 0,  200, (pattern & 2) ? 90 : 30};
        EXPECT_EQ(seen, wanted) << "pattern " << int(pattern);
    }
    const std::vector<std::string> named = {"dimmer", "rgb", "dimmer-rgb-strobe-mode-speed"};
    for (const std::string& name : named) {
        EXPECT_TRUE(PatchFile::parse("fixture 8 " + name + " 1:1\n", "x").patch) << name;
    }
}

} // namespace
} // namespace zrv
