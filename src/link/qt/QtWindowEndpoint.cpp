#include "QtWindowEndpoint.h"

#include <QSocketNotifier>

#include <utility>

namespace zrv {

QtWindowEndpoint::QtWindowEndpoint(std::string_view title, ReportSink report,
                                   MessageHandler onMessage, QObject* parent)
    : QObject(parent), endpoint_(title, std::move(report)), onMessage_(std::move(onMessage)) {
    watch();
}

QtWindowEndpoint::QtWindowEndpoint(std::string_view title, ReportSink report,
                                   const EndpointLocation& location, MessageHandler onMessage,
                                   QObject* parent)
    : QObject(parent), endpoint_(title, std::move(report), location),
      onMessage_(std::move(onMessage)) {
    watch();
}

QtWindowEndpoint::~QtWindowEndpoint() = default;

void QtWindowEndpoint::watch() {
    if (!endpoint_.receiving()) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(endpoint_.fd(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QtWindowEndpoint::readAll);
}

void QtWindowEndpoint::readAll() {
    endpoint_.readPending([this](const WindowMessage& message) {
        onMessage_(message.message, message.wParam, message.lParam);
    });
}

} // namespace zrv
