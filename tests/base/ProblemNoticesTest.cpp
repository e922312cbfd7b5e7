// Which sentences reach a user without a terminal, and how often.
#include "ProblemNotices.h"

#include <gtest/gtest.h>

#include <vector>

namespace zrv {
namespace {

using Problem = ProblemNotices::Problem;

struct RecordingNotice : UserNotice {
    void show(const std::string& sentence) override { shown.push_back(sentence); }
    std::vector<std::string> shown;
};

// The sentences as the back ends, the sound and the beat link say them.
struct Case {
    const char* sentence;
    std::optional<Problem> problem;
};
const Case kCases[] = {
    {"The lights are not driven: cannot use /dev/parport0 (Permission denied); add yourself to "
     "group lp (sudo adduser $USER lp) and log in again, or start with --output none.",
     Problem::LightsNotDriven},
    {"The lights on universe 1 are not driven: olad does not answer on port 9010; start it "
     "(sudo service olad start, or olad -f as yourself) and the desk connects by itself.",
     Problem::LightsNotDriven},
    {"The lights on universe 1 are not driven: the DMX sender cannot start (Too many open "
     "files).",
     Problem::LightsNotDriven},
    {"olad has gone away, so the lights on universe 1 are no longer driven; the desk reconnects "
     "by itself when it is back.",
     Problem::LightsLost},
    {"The lights on /dev/parport0 stopped responding (No such device); the desk goes on with its "
     "monitor lamps only.",
     Problem::LightsLost},
    {"No sound server to listen to; playing the built-in demo silently.", Problem::DemoPlays},
    {"Another ZRV-1200 Lighting Desk is already running; this one will not receive beats.",
     Problem::NoBeatsHere},
    {"/run/user/1000/zrv/windows/x is in the way of the beat link and is not a socket; remove "
     "it, or this window will not receive beats.",
     Problem::NoBeatsHere},
    {"No desk is running: the beats go nowhere until one starts.", Problem::NoDesk},
    {"The desk has closed: the beats go nowhere until one starts.", Problem::NoDesk},
    // What a user started and sees working is no problem.
    {"Following the beat, listening to what the PC plays.", std::nullopt},
    {"Found the desk: the beats reach it now.", std::nullopt},
    {"A command from another program was refused: unknown command \"x\".", std::nullopt},
    {"Cannot capture from nosuch: No such entity.", std::nullopt},
};

TEST(ProblemNotices, TellsTheProblemsAUserMustFixOrKnowFromTheRest) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(ProblemNotices::problemOf(c.sentence), c.problem);
        auto notice = std::make_shared<RecordingNotice>();
        ProblemNotices notices(notice);
        notices.consider(c.sentence);
        EXPECT_EQ(notice->shown.size(), c.problem ? 1u : 0u);
    }
}

TEST(ProblemNotices, ShowsEachKindOnceUntilItIsMended) {
    auto notice = std::make_shared<RecordingNotice>();
    ProblemNotices notices(notice);
    const std::string noDesk = "No desk is running: the beats go nowhere until one starts.";
    const std::string closed = "The desk has closed: the beats go nowhere until one starts.";
    const std::string demo = "No sound server to listen to; playing the built-in demo silently.";
    const std::string lights = "The lights are not driven: cannot use /dev/parport0 (x); y.";
    const std::string olad = "The lights on universe 1 are not driven: olad does not answer.";
    for (const auto& sentence : {noDesk, demo, noDesk, lights, olad, demo, closed})
        notices.consider(sentence);
    EXPECT_EQ(notice->shown, (std::vector<std::string>{noDesk, demo, lights}));

    // The desk found mends "no desk" only: its loss is news again, the demo still is not.
    notices.consider("Found the desk: the beats reach it now.");
    notices.consider(demo);
    notices.consider(closed);
    notices.consider(closed);
    EXPECT_EQ(notice->shown, (std::vector<std::string>{noDesk, demo, lights, closed}));
}

} // namespace
} // namespace zrv
