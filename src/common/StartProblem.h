#pragma once

#include "ProgramCommandLine.h"

#include <functional>
#include <string>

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

// showProblemAside from any thread: queued to the application's event loop, so a problem of
// the start is shown once the window is up. The application must outlive every call.
std::function<void(const std::string&)> problemAsideLater(std::string program);

// ProgramCommandLine::answer, and its error shown as above.
int answerShowingProblems(const ProgramCommandLine& cli, const ProgramCommandLine::Parsed& parsed,
                          const std::string& version);

} // namespace zrv
