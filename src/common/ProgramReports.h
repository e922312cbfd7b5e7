#pragma once

#include <ReportSink.h>

#include <functional>
#include <memory>
#include <string>

namespace zrv {

class DesktopNotifier;

// Where a program's sentences go: standard error always, and, when it was started without a
// terminal (from the menu), the problems a user must fix or know as desktop notifications
// too. A terminal start stays as it was: its user reads standard error. A problem no
// notification server takes goes to `unanswered`, on a thread of the notifier's.
// Outlives every copy of sink() in use; made and ended on one thread.
class ProgramReports {
public:
    explicit ProgramReports(std::string program,
                            std::function<void(const std::string&)> unanswered = {});
    ~ProgramReports();
    ProgramReports(const ProgramReports&) = delete;
    ProgramReports& operator=(const ProgramReports&) = delete;

    const ReportSink& sink() const { return sink_; }

    // No notification after this: for a program whose QCoreApplication ends before we do.
    void finish();

private:
    std::shared_ptr<DesktopNotifier> notifier_;
    ReportSink sink_;
};

} // namespace zrv
