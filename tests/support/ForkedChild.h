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

// While it lives, the lowest descriptor free when it was made is the process's limit: the
// process can open no more than it closes. Only for a ForkedChild. It gives the limit back
// when it goes, so declare it after the objects of the test: they are destroyed with the
// limit back (the sanitizers need a descriptor of their own to check an object, and
// without one report a false fault).
class NoNewDescriptors {
public:
    NoNewDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &old_);
        const int next = ::dup(0);
        if (next < 0)
            return;
        ::close(next);
        const rlimit limit{rlim_t(next), rlim_t(old_.rlim_max)};
        ok_ = ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    ~NoNewDescriptors() {
        if (ok_)
            ::setrlimit(RLIMIT_NOFILE, &old_);
    }
    NoNewDescriptors(const NoNewDescriptors&) = delete;
    NoNewDescriptors& operator=(const NoNewDescriptors&) = delete;

    bool ok() const { return ok_; }

private:
    rlimit old_{};
    bool ok_ = false;
};

} // namespace zrv::test
