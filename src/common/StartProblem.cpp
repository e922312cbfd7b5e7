#include "StartProblem.h"

#include "DisplayCheck.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>
#include <unistd.h>

namespace zrv {

bool startedWithoutTerminal(const std::function<const char*(const char*)>& getenv) {
    const char* term = getenv("TERM");
    return ::isatty(STDERR_FILENO) == 0 && (term == nullptr || *term == '\0');
}

void showStartProblem(const std::string& program, const std::string& sentence) {
    if (!startedWithoutTerminal() || displayProblem(program))
        return;
    // A program with a QCoreApplication of its own cannot show a window under it.
    if (QCoreApplication::instance() && !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    std::unique_ptr<QApplication> own;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "zrv1200";
        static char* argv[] = {name, nullptr};
        own = std::make_unique<QApplication>(argc, argv);
    }
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(program + " cannot start"),
                    QString::fromStdString(sentence), QMessageBox::Close);
    box.exec();
}

void showProblemAside(const std::string& program, const std::string& sentence) {
    // Over the program's own window, so it is seen, and gone with it.
    QWidget* window = QApplication::activeWindow();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (!window && top->isVisible() && !qobject_cast<QMessageBox*>(top))
            window = top;
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(program),
                                QString::fromStdString(sentence), QMessageBox::Close, window);
    box->setObjectName(QStringLiteral("ProblemNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void ProblemsAside::take(const std::string& sentence) {
    const std::lock_guard lock(mutex_);
    if (showing_)
        queue(sentence);
    else
        held_.push_back(sentence);
}

void ProblemsAside::showFromNowOn() {
    const std::lock_guard lock(mutex_);
    showing_ = true;
    for (const auto& sentence : held_)
        queue(sentence);
    held_.clear();
}

void ProblemsAside::queue(const std::string& sentence) const {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [program = program_, sentence] { showProblemAside(program, sentence); },
        Qt::QueuedConnection);
}

int answerShowingProblems(const ProgramCommandLine& cli, const ProgramCommandLine::Parsed& parsed,
                          const std::string& version) {
    const int status = cli.answer(parsed, version);
    if (status > 0 && !parsed.error.empty()) {
        std::string sentence = parsed.error;
        if (!sentence.empty())
            sentence.front() =
                static_cast<char>(std::toupper(static_cast<unsigned char>(sentence.front())));
        showStartProblem(cli.description().name, sentence);
    }
    return status;
}

} // namespace zrv
