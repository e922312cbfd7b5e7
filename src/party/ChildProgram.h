#pragma once

#include <chrono>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace zrv {

// One program started by the launcher. It is told to end (SIGTERM) when the launcher dies,
// however that happens, and is ended and reaped when this object goes, so no program is
// ever left running behind the launcher.
class ChildProgram {
public:
    struct Started;

    // argv[0] is the path of the program. childMask: the signal mask the program starts
    // with (the launcher's own blocks the signals it waits for).
    static Started start(const std::vector<std::string>& argv, const sigset_t& childMask);

    ChildProgram(ChildProgram&& other) noexcept;
    ChildProgram& operator=(ChildProgram&&) = delete;
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    ~ChildProgram();

    pid_t pid() const { return pid_; }
    const std::string& name() const { return name_; }

    // Whether it has ended; reaps it when it has, without waiting.
    bool ended();
    // Its wait status; only once ended() said so.
    int waitStatus() const { return status_; }

    // Asks it to end (SIGTERM) without waiting.
    void askToEnd();
    // Waits until it has ended, killing it (SIGKILL) at the deadline.
    void endBy(std::chrono::steady_clock::time_point deadline);
    void end(std::chrono::milliseconds grace) {
        askToEnd();
        endBy(std::chrono::steady_clock::now() + grace);
    }

private:
    ChildProgram(pid_t pid, std::string name) : pid_(pid), name_(std::move(name)) {}

    pid_t pid_ = -1;
    std::string name_;
    bool ended_ = false;
    int status_ = 0;
};

struct ChildProgram::Started {
    std::optional<ChildProgram> program;
    std::string error; // why it could not be started, a sentence without its full stop
};

// The exit status a shell would give for a wait status: the code, or 128 + the signal.
int shellExitStatus(int waitStatus);

} // namespace zrv
