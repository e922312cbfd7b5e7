#pragma once

#include "ReportSink.h"
#include "UserNotice.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zrv {

// Of all a program says, the few things a user must fix or know even without a terminal:
// lights that are not driven, the demo playing for want of a sound server, a window that
// gets no beats, beats that reach no desk. Each kind is shown once a run; a kind that is
// said to be mended (the desk found) may be shown again when it comes back.
// consider() may be called from any thread.
class ProblemNotices {
public:
    enum class Problem { LightsNotDriven, LightsLost, DemoPlays, NoBeatsHere, NoDesk };

    // The problem a sentence tells of, or the one it says is over.
    static std::optional<Problem> problemOf(std::string_view sentence);
    static std::optional<Problem> mendedBy(std::string_view sentence);

    explicit ProblemNotices(std::shared_ptr<UserNotice> notice);

    void consider(const std::string& sentence);

private:
    const std::shared_ptr<UserNotice> notice_;
    std::mutex mutex_;
    std::set<Problem> shown_;
};

// The sink of a program's sentences: "<program>: <sentence>" on standard error, and the
// problems among them to notices as well, when there are any.
ReportSink reportAlsoNoticed(std::string program, std::shared_ptr<ProblemNotices> notices);

} // namespace zrv
