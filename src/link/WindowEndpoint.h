#pragma once

#include "ControlMessage.h"
#include "EndpointLocation.h"
#include "ReportSink.h"
#include "UniqueFd.h"
#include "WindowMessage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zrv {

// The receiving end of a window: a datagram socket bound at the window's endpoint path for
// as long as the object lives. If it cannot bind (another desk has the title, or the
// directories are unsafe) it says so once through the sink and the window simply receives
// nothing; the program runs on. Threads: made and destroyed on one thread; readPending and
// dropped() on one reading thread at a time (QtWindowEndpoint's drainer).
class WindowEndpoint {
public:
    WindowEndpoint(std::string_view title, ReportSink report);
    WindowEndpoint(std::string_view title, ReportSink report, const EndpointLocation& location);
    ~WindowEndpoint();
    WindowEndpoint(const WindowEndpoint&) = delete;
    WindowEndpoint& operator=(const WindowEndpoint&) = delete;

    bool receiving() const { return socket_.valid(); }
    // For an event loop to watch for reading; -1 when not receiving.
    int fd() const { return socket_.get(); }
    const std::string& path() const { return path_; }

    // Reads every datagram waiting now, without blocking, and calls back once for each
    // 12-byte window message and each well-formed control message, in arrival order.
    // Anything else is dropped, and counted.
    void readPending(const std::function<void(const WindowMessage&)>& onMessage,
                     const std::function<void(const ControlMessage&)>& onControl = {});
    // Datagrams dropped so far as neither. Reading thread only.
    std::uint64_t dropped() const { return dropped_; }

    // Big enough for a long burst of beats while the desk is busy.
    static constexpr int kReceiveBufferBytes = 256 * 1024;

private:
    void bindOrReport(std::string_view title, const EndpointLocation& location);

    ReportSink report_;
    std::string path_;
    UniqueFd socket_;
    dev_t boundDevice_ = 0;
    ino_t boundInode_ = 0;
    std::uint64_t dropped_ = 0;
};

} // namespace zrv
