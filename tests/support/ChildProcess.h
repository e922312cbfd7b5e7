#pragma once

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zrv::test {

// A program run by a test, its standard error kept in a file. Stopped and reaped when
// the test is done with it, whatever happened.
class ChildProcess {
public:
    // A program without a slash is looked up in PATH. environment entries override or (with
    // an empty value) remove the test's own.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment, const std::string& errFile,
                 const std::string& outFile = "/dev/null");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False if the program could not be started at all.
    bool started() const { return pid_ > 0; }
    void signal(int signal) const;
    // The exit status, or nullopt if it never started, was killed by a signal or is still
    // running at the deadline (a generous one: this is a safety net, not a measurement).
    std::optional<int> waitForExit(int timeoutSeconds = 60);
    // Without waiting: whether it still runs (reaped if it has ended).
    bool running();
    bool exited() const { return done_; }
    int terminatingSignal() const { return signal_; }

private:
    bool reap(int options);

    pid_t pid_ = -1;
    bool done_ = false;
    int status_ = 0;
    int signal_ = 0;
};

} // namespace zrv::test
