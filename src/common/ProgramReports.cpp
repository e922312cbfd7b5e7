#include "ProgramReports.h"

#include "StartProblem.h"

#include <DesktopNotifier.h>
#include <ProblemNotices.h>

namespace zrv {

ProgramReports::ProgramReports(std::string program,
                               std::function<void(const std::string&)> unanswered) {
    std::shared_ptr<ProblemNotices> notices;
    if (startedWithoutTerminal()) {
        notifier_ = std::make_shared<DesktopNotifier>(program, std::move(unanswered));
        notices = std::make_shared<ProblemNotices>(notifier_);
    }
    sink_ = reportAlsoNoticed(std::move(program), std::move(notices));
}

ProgramReports::~ProgramReports() {
    // What `unanswered` reaches may end right after us.
    finish();
}

void ProgramReports::finish() {
    if (notifier_)
        notifier_->finish();
}

} // namespace zrv
