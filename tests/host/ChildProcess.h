#pragma once

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zrv {

// A program run by a test, its standard error kept in a file. Stopped and reaped when
// the test is done with it, whatever happened.
class ChildProcess {
public:
    // environment entries override or (with an empty value) remove the test's own.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment, const std::string& errFile,
                 const std::string& outFile = "/dev/null");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void signal(int signal) const;
    // The exit status, or nullopt if it was killed by a signal or is still running at the
    // deadline (a generous one: this is a safety net, not a measurement).
    std::optional<int> waitForExit(int timeoutSeconds = 60);
    bool exited() const { return done_; }
    int terminatingSignal() const { return signal_; }

private:
    pid_t pid_ = -1;
    bool done_ = false;
    int signal_ = 0;
};

} // namespace zrv
