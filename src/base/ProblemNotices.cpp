#include "ProblemNotices.h"

#include <array>

namespace zrv {

namespace {

using Problem = ProblemNotices::Problem;

// The words that give a sentence away, as the back ends and the beat link say them.
struct Words {
    Problem problem;
    std::string_view words;
    bool atStart; // otherwise anywhere in the sentence
};

constexpr std::array kProblems{
    Words{Problem::LightsNotDriven, " not driven: ", false},
    Words{Problem::LightsLost, " no longer driven", false},
    Words{Problem::LightsLost, " stopped responding (", false},
    Words{Problem::DemoPlays, "No sound server to listen to", true},
    Words{Problem::NoBeatsHere, " will not receive beats", false},
    Words{Problem::NoDesk, "No desk is running", true},
    Words{Problem::NoDesk, "The desk has closed", true},
};

constexpr std::array kMends{
    Words{Problem::NoDesk, "Found the desk", true},
};

template <std::size_t N>
std::optional<Problem> firstOf(const std::array<Words, N>& table, std::string_view sentence) {
    for (const Words& w : table)
        if (w.atStart ? sentence.starts_with(w.words)
                      : sentence.find(w.words) != std::string_view::npos)
            return w.problem;
    return std::nullopt;
}

} // namespace

std::optional<Problem> ProblemNotices::problemOf(std::string_view sentence) {
    return firstOf(kProblems, sentence);
}

std::optional<Problem> ProblemNotices::mendedBy(std::string_view sentence) {
    return firstOf(kMends, sentence);
}

ProblemNotices::ProblemNotices(std::shared_ptr<UserNotice> notice) : notice_(std::move(notice)) {}

void ProblemNotices::consider(const std::string& sentence) {
    if (const auto mended = mendedBy(sentence)) {
        const std::lock_guard lock(mutex_);
        shown_.erase(*mended);
        return;
    }
    const auto problem = problemOf(sentence);
    if (!problem)
        return;
    {
        const std::lock_guard lock(mutex_);
        if (!shown_.insert(*problem).second)
            return;
    }
    notice_->show(sentence);
}

ReportSink reportAlsoNoticed(std::string program, std::shared_ptr<ProblemNotices> notices) {
    return [program = std::move(program), notices = std::move(notices)](const std::string& s) {
        reportOnStandardError(program, s);
        if (notices)
            notices->consider(s);
    };
}

} // namespace zrv
