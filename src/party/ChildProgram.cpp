#include "ChildProgram.h"

#include <UniqueFd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zrv {

namespace {

[[noreturn]] void failInChild(int reportFd) {
    const int error = errno;
    [[maybe_unused]] const auto written = ::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

} // namespace

ChildProgram::Started ChildProgram::start(const std::vector<std::string>& argv,
                                          const sigset_t& childMask) {
    const std::string name = argv.empty() ? std::string() : argv.front();
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // The child writes its errno here when exec fails; a successful exec closes it.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {std::nullopt, "could not start " + name + ": " + std::strerror(errno)};
    UniqueFd readEnd(fds[0]);
    UniqueFd writeEnd(fds[1]);
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0)
        return {std::nullopt, "could not start " + name + ": " + std::strerror(errno)};
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
            failInChild(writeEnd.get());
        if (::getppid() != parent) // the launcher died before prctl took
            ::_exit(0);
        ::sigprocmask(SIG_SETMASK, &childMask, nullptr);
        ::execv(args.front(), args.data());
        failInChild(writeEnd.get());
    }
    writeEnd.reset();
    int childError = 0;
    ssize_t got;
    do {
        got = ::read(readEnd.get(), &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof childError)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return {std::nullopt, "could not start " + name + ": " + std::strerror(childError)};
    }
    return {ChildProgram(pid, name), {}};
}

ChildProgram::ChildProgram(ChildProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), name_(std::move(other.name_)), ended_(other.ended_),
      status_(other.status_) {}

ChildProgram::~ChildProgram() {
    if (pid_ > 0 && !ended_)
        end(std::chrono::milliseconds(2000));
}

bool ChildProgram::ended() {
    if (ended_ || pid_ <= 0)
        return true;
    int status = 0;
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
        ended_ = true;
        status_ = status;
    }
    return ended_;
}

void ChildProgram::askToEnd() {
    if (!ended())
        ::kill(pid_, SIGTERM);
}

void ChildProgram::endBy(std::chrono::steady_clock::time_point deadline) {
    while (std::chrono::steady_clock::now() < deadline) {
        if (ended())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended())
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    status_ = status;
}

int shellExitStatus(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return 1;
}

} // namespace zrv
