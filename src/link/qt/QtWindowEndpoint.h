#pragma once

#include "WindowEndpoint.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

class QSocketNotifier;

namespace zrv {

// A window's endpoint wired into the Qt event loop: every message that arrives is handed
// to the callback on the thread that owns this object, one call per datagram, in order.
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
    void watch();
    void readAll();

    WindowEndpoint endpoint_;
    MessageHandler onMessage_;
    // Declared after the endpoint so it stops watching before the socket closes.
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace zrv
