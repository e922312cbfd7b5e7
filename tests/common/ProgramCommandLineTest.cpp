#include "ProgramCommandLine.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

ProgramDescription sample() {
    ProgramDescription d;
    d.name = "zrvsample";
    d.summary = "a program with a-dash";
    d.synopsis = {"[--level N] [--quiet]"};
    d.description = "First paragraph.\n.starts with a dot\n\nSecond \\ paragraph.";
    d.options = {{{"level"}, "N", "the level, 0..9"},
                 {{"q", "quiet"}, "", "say nothing"},
                 {{"a-very-long-option-name"}, "VALUE", "first line\nsecond line"}};
    d.exitStatuses = {"0  fine"};
    d.seeAlso = "zrvdesk(1)";
    d.manualSections = {{"The panel", "Intro.\n* an item\n  going on\n* -x second\n\nAfter."}};
    return d;
}

TEST(ProgramCommandLineTest, ReadsOptionsInEitherFormAndSaysWhatIsWrongInOneSentence) {
    struct Case {
        std::vector<std::string> args;
        ProgramCommandLine::Request request;
        std::string error;
    };
    using R = ProgramCommandLine::Request;
    const Case cases[] = {
        {{}, R::Run, ""},
        {{"--level", "3", "-q"}, R::Run, ""},
        {{"--level=3"}, R::Run, ""},
        {{"-h"}, R::Help, ""},
        {{"--help", "--level=2"}, R::Help, ""},
        {{"--version"}, R::Version, ""},
        {{"--man-page"}, R::ManPage, ""},
        {{"--bogus"}, R::Run, "unknown option --bogus."},
        {{"-x"}, R::Run, "unknown option -x."},
        {{"--level"}, R::Run, "missing value after '--level'."},
        {{"--quiet=yes"}, R::Run, "unexpected value after '--quiet'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ProgramCommandLine cli(sample());
        const auto parsed = cli.parse(c.args);
        EXPECT_EQ(parsed.error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(parsed.request, c.request);
        }
    }
    ProgramCommandLine cli(sample());
    cli.parse({"--level=7", "file"});
    EXPECT_EQ(cli.parser().value("level"), QStringLiteral("7"));
    EXPECT_EQ(cli.parser().positionalArguments(), QStringList{QStringLiteral("file")});
}

TEST(ProgramCommandLineTest, HelpLinesUpTheOptionsAndHidesTheManualPageSwitch) {
    const std::string help = ProgramCommandLine(sample()).help();
    EXPECT_EQ(help.rfind("Usage: zrvsample [--level N] [--quiet]\n"
                         "       zrvsample -h | --help | --version\n\nFirst paragraph.\n",
                         0),
              0u)
        << help;
    EXPECT_NE(help.find("      --level N  the level, 0..9\n"
                        "  -q, --quiet    say nothing\n"),
              std::string::npos)
        << help;
    // Too long for the column: the help starts on the next line.
    EXPECT_NE(help.find("      --a-very-long-option-name VALUE\n"
                        "                 first line\n"
                        "                 second line\n"),
              std::string::npos)
        << help;
    EXPECT_EQ(help.find("man-page"), std::string::npos);
    EXPECT_EQ(help.find("an item"), std::string::npos) << "manual sections are for the page only";
}

TEST(ProgramCommandLineTest, ManualPageEscapesWhatRoffWouldReadAsItsOwn) {
    const std::string page = ProgramCommandLine(sample()).manPage("1.2.3");
    for (const char* expected : {
             ".TH ZRVSAMPLE 1 \"\" \"zrv1200 1.2.3\" \"User Commands\"\n",
             ".SH NAME\nzrvsample \\- a program with a\\-dash\n",
             "\\&.starts with a dot\n.PP\nSecond \\e paragraph.\n",
             ".TP\n.B \\-q, \\-\\-quiet\nsay nothing\n",
             ".nf\nfirst line\nsecond line\n.fi\n",
             ".SH THE PANEL\nIntro.\n.IP \\(bu 2\nan item\ngoing on\n.IP \\(bu 2\n\\-x "
             "second\n.PP\n"
             "After.\n.SH EXIT STATUS\n0  fine\n",
             ".SH SEE ALSO\nzrvdesk(1)\n",
         })
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\nin\n" << page;
    EXPECT_EQ(page.find("man\\-page"), std::string::npos);
}

} // namespace
} // namespace zrv
