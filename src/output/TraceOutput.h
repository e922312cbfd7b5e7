#pragma once

#include "MonotonicTime.h"
#include "OutputPort.h"
#include "ReportSink.h"
#include "UniqueFd.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zrv {

// Logs every port write as one line "<monotonic microseconds> <port> <value>", written
// with a single write(2) so a reader on a FIFO sees each line the moment it happens and
// lines from one write never interleave with another writer's.
// If the file cannot be opened, openError() says why and writes are dropped. The desk
// never waits on the trace: a FIFO without a reader is told once and opened as soon as a
// reader is there; lines a lagging reader has no room for are dropped, told once.
// Threads: as OutputPort; the report sink is called on the writing thread.
class TraceOutput final : public OutputPort {
public:
    using MicrosecondClock = std::function<MonoTime()>;

    TraceOutput(const std::string& path, ReportSink report);
    TraceOutput(const std::string& path, ReportSink report, MicrosecondClock clock);

    bool isOpen() const { return fd_.valid(); }
    // Why the file cannot be written, in one sentence; empty when it is open or is a FIFO
    // waiting for its reader.
    const std::string& openError() const { return openError_; }

    void PortOut(std::uint16_t port, std::uint8_t value) override;

private:
    bool open();

    std::string path_;
    ReportSink report_;
    MicrosecondClock clock_;
    UniqueFd fd_;
    std::string openError_;
    bool waitingForReader_ = false;
    bool lagReported_ = false;
    bool writeFailureReported_ = false;
};

} // namespace zrv
