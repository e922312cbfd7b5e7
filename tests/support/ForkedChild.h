#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zrv::test {

// A part of a test run in a child process of its own, for what must not touch the test's
// process (a lower descriptor limit, a loop that may spin). The child's result is its exit
// status: gtest's assertions do not cross the fork. Stopped and reaped when done with.
class ForkedChild {
public:
    explicit ForkedChild(const std::function<int()>& body) {
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            int status = 100;
            try {
                status = body();
            } catch (...) {
            }
            ::_exit(status);
        }
    }
    ~ForkedChild() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int signal) const { ::kill(pid_, signal); }

    // Its exit status once it ends; nullopt if a signal ended it.
    std::optional<int> wait() {
        if (!status_) {
            int raw = 0;
            while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
            }
            status_ = raw;
        }
        return WIFEXITED(*status_) ? std::optional<int>(WEXITSTATUS(*status_)) : std::nullopt;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// While it lives, the lowest descriptor free at its making is the (soft) limit: the process
// can open no more than it closes. Only for a child. The limit comes back before what was made
// earlier is destroyed, for the sanitizers, which need a pipe to look at an object.
class NoNewDescriptors {
public:
    NoNewDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &before_);
        const int next = ::dup(0);
        if (next < 0)
            return;
        ::close(next);
        rlimit limit = before_;
        limit.rlim_cur = rlim_t(next);
        applied_ = ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    ~NoNewDescriptors() { ::setrlimit(RLIMIT_NOFILE, &before_); }
    NoNewDescriptors(const NoNewDescriptors&) = delete;
    NoNewDescriptors& operator=(const NoNewDescriptors&) = delete;

    bool applied() const { return applied_; }

private:
    rlimit before_{};
    bool applied_ = false;
};

} // namespace zrv::test
