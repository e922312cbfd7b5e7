#pragma once

#include "UniqueFd.h"
#include "WindowEndpoint.h"

#include <QObject>
#include <QSocketNotifier>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <variant>

namespace zrv {

// A window's endpoint wired into the Qt event loop: every message that arrives is handed
// to the callback on the thread that owns this object, one call per datagram, in order.
// A thread of its own takes each message off the socket as it arrives, so none is lost
// while the owner's thread is busy; the messages wait in a queue of this object's, and an
// eventfd watched by the owner's event loop says that some are there.
class QtWindowEndpoint : public QObject {
    Q_OBJECT
public:
    using MessageHandler =
        std::function<void(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam)>;

    QtWindowEndpoint(std::string_view title, ReportSink report, MessageHandler onMessage,
                     QObject* parent = nullptr);
    QtWindowEndpoint(std::string_view title, ReportSink report, const EndpointLocation& location,
                     MessageHandler onMessage, QObject* parent = nullptr);
    ~QtWindowEndpoint() override;

    // Control messages (commands, timed beats) go here, on the owner's thread, in order with
    // the window messages; without a handler they are dropped. Owner's thread only.
    using ControlHandler = std::function<void(const ControlMessage&)>;
    void setControlHandler(ControlHandler onControl) { onControl_ = std::move(onControl); }

    const WindowEndpoint& endpoint() const { return endpoint_; }

private:
    void startDraining();
    void drain();
    using Arrived = std::variant<WindowMessage, ControlMessage>;
    void handOver(Arrived message);
    void deliverWaiting();
    std::optional<Arrived> takeWaiting();

    WindowEndpoint endpoint_;
    MessageHandler onMessage_;
    ControlHandler onControl_;
    UniqueFd stop_;  // an eventfd: readable once the drainer is to end
    UniqueFd ready_; // an eventfd: readable while messages wait
    std::mutex waitingMutex_;
    std::deque<Arrived> waiting_;
    std::optional<QSocketNotifier> readyNotifier_;
    // Last, so it has ended before the socket and the rest go.
    std::thread drainer_;
};

} // namespace zrv
