#pragma once

#include "UniqueFd.h"
#include "WindowEndpoint.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <string_view>
#include <thread>

namespace zrv {

// A window's endpoint wired into the Qt event loop: every message that arrives is handed
// to the callback on the thread that owns this object, one call per datagram, in order.
// A thread of its own takes each message off the socket as it arrives, so none is lost
// while the owner's thread is busy; the messages wait in that thread's event queue.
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

    const WindowEndpoint& endpoint() const { return endpoint_; }

private:
    void startDraining();
    void drain();

    WindowEndpoint endpoint_;
    MessageHandler onMessage_;
    UniqueFd stop_; // an eventfd: readable once the drainer is to end
    // Last, so it has ended before the socket and the rest go.
    std::thread drainer_;
};

} // namespace zrv
