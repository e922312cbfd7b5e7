#pragma once

#include "ProgramCommandLine.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zrv {

// A program the menu started has no terminal: its standard error goes nowhere a user looks.
// That is so when standard error is no terminal and TERM is not set.
bool startedWithoutTerminal(const std::function<const char*(const char*)>& getenv = ::getenv);

// What stops a program from starting, for a user who started it from the menu: a dialog
// with the sentence, when there is no terminal and a display to show it on. Blocks until it
// is closed. Makes the QApplication it needs when there is none yet. GUI thread only.
void showStartProblem(const std::string& program, const std::string& sentence);

// A problem the program plays on with, for a user who started it from the menu and has no
// notification server: a small dialog beside the window that does not wait to be closed
// (objectName "ProblemNotice"). GUI thread only, under a QApplication.
void showProblemAside(const std::string& program, const std::string& sentence);

// showProblemAside for problems told on any thread, also before the QApplication is made:
// held until showFromNowOn(), then queued to the event loop, so that a problem of the start
// is shown once the window is up. The application must outlive every take() after it.
class ProblemsAside {
public:
    explicit ProblemsAside(std::string program) : program_(std::move(program)) {}

    void take(const std::string& sentence); // any thread
    void showFromNowOn();                   // GUI thread, under the QApplication

private:
    void queue(const std::string& sentence) const;

    const std::string program_;
    std::mutex mutex_;
    bool showing_ = false;
    std::vector<std::string> held_;
};

// ProgramCommandLine::answer, and its error shown as above.
int answerShowingProblems(const ProgramCommandLine& cli, const ProgramCommandLine::Parsed& parsed,
                          const std::string& version);

} // namespace zrv
