#include "TraceOutput.h"

#include <array>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <utility>

namespace zrv {

namespace {

// A FIFO whose reader has gone raises SIGPIPE, which would kill the desk. Keep the signal
// blocked for the one write and swallow it if this write raised it, so the write just fails.
ssize_t writeWithoutSigpipe(int fd, const char* data, std::size_t size) {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    const bool alreadyPending = sigismember(&pendingBefore, SIGPIPE) == 1;
    sigset_t oldMask;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &oldMask);

    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    const int error = errno;

    if (written < 0 && error == EPIPE && !alreadyPending) {
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    errno = error;
    return written;
}

} // namespace

TraceOutput::TraceOutput(const std::string& path, ReportSink report)
    : TraceOutput(path, std::move(report), &monotonicNow) {}

TraceOutput::TraceOutput(const std::string& path, ReportSink report, MicrosecondClock clock)
    : path_(path), report_(std::move(report)), clock_(std::move(clock)) {
    if (open()) {
        return;
    }
    if (errno == ENXIO) {
        waitingForReader_ = true;
        report_("The port trace " + path_ +
                " is a FIFO with no reader; port writes are not traced until a reader opens it.");
        return;
    }
    openError_ = "Cannot write the port trace " + path_ + " (" + std::strerror(errno) +
                 "); choose a writable file with --output trace:PATH.";
}

bool TraceOutput::open() {
    // Never wait on the trace: opening a FIFO without a reader fails at once (ENXIO)
    // instead of blocking, and a reader that stops reading costs lines, not the lights.
    fd_.reset(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644));
    return fd_.valid();
}

void TraceOutput::PortOut(std::uint16_t port, std::uint8_t value) {
    if (!fd_ && !(waitingForReader_ && open())) {
        return;
    }
    std::array<char, 64> line{};
    const int length = std::snprintf(line.data(), line.size(), "%lld %u %u\n",
                                     static_cast<long long>(clock_().time_since_epoch().count()),
                                     static_cast<unsigned>(port), static_cast<unsigned>(value));
    assert(length > 0 && static_cast<std::size_t>(length) < line.size());
    const auto size = static_cast<std::size_t>(length);
    const ssize_t written = writeWithoutSigpipe(fd_.get(), line.data(), size);
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // A line is shorter than PIPE_BUF, so it went whole or not at all.
        if (!lagReported_) {
            lagReported_ = true;
            report_("The reader of the port trace " + path_ +
                    " does not keep up; trace lines are dropped rather than hold up the lights.");
        }
        return;
    }
    if (written != static_cast<ssize_t>(size) && !writeFailureReported_) {
        writeFailureReported_ = true;
        const std::string reason = written < 0 ? std::strerror(errno) : "short write";
        report_("The port trace " + path_ + " could not be written (" + reason +
                "); later port writes may be missing from it.");
    }
}

} // namespace zrv
