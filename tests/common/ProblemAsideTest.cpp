// Where no notification server answers, the desk's problem in a dialog beside its window.
#include "ProgramReports.h"
#include "StartProblem.h"

#include "QtWaitUntil.h"
#include "TempDir.h"
#include "TextFile.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace zrv {
namespace {

// Standard error into a file and no TERM, as for a program the menu started.
class StartedFromTheMenu {
public:
    explicit StartedFromTheMenu(const std::string& errFile)
        : saved_(::dup(STDERR_FILENO)), term_(std::getenv("TERM") ? std::getenv("TERM") : "") {
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(err, STDERR_FILENO);
        ::close(err);
        ::unsetenv("TERM");
    }
    ~StartedFromTheMenu() {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        if (!term_.empty())
            ::setenv("TERM", term_.c_str(), 1);
    }

private:
    const int saved_;
    const std::string term_;
};

std::vector<QMessageBox*> problemDialogs() {
    std::vector<QMessageBox*> found;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top);
            box && box->objectName() == QLatin1String("ProblemNotice") && box->isVisible())
            found.push_back(box);
    return found;
}

TEST(ProblemAside, WithoutANotificationServerTheProblemIsADialogBesideTheWindowOnce) {
    const test::TempDir dir;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir.file("no-bus")).c_str(), 1);
    QWidget window;
    window.show();
    const std::string lights = "The lights are not driven: cannot use /nonexistent (No such "
                               "file or directory); start with --output none.";
    ProblemsAside aside("zrvdesk");
    {
        const StartedFromTheMenu menu(dir.file("err"));
        const ProgramReports reports("zrvdesk",
                                     [&](const std::string& sentence) { aside.take(sentence); });
        reports.sink()("A command from another program was refused: unknown command.");
        reports.sink()(lights);
        reports.sink()(lights);
    }
    // As at the desk's start: the problem was told before there was a window to show it by.
    EXPECT_TRUE(problemDialogs().empty());
    aside.showFromNowOn();
    ASSERT_TRUE(test::processEventsUntil([] { return !problemDialogs().empty(); }));
    QCoreApplication::processEvents();
    const auto dialogs = problemDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.front()->text().toStdString(), lights);
    EXPECT_EQ(dialogs.front()->windowTitle(), QStringLiteral("zrvdesk"));
    EXPECT_FALSE(dialogs.front()->isModal());
    EXPECT_EQ(dialogs.front()->parentWidget(), &window);
    // Standard error hears all of it, as always (Qt's offscreen platform has its say too).
    std::vector<std::string> told;
    for (const auto& line : test::linesOf(dir.file("err")))
        if (line.starts_with("zrvdesk: "))
            told.push_back(line.substr(9));
    EXPECT_EQ(told,
              (std::vector<std::string>{
                  "A command from another program was refused: unknown command.", lights, lights}));
    dialogs.front()->close();
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
} // namespace zrv
