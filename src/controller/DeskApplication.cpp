#include "DeskApplication.h"

#include "LinkNames.h"
#include "TForm1.h"

#include <QApplication>

#include <csignal>
#include <cstdlib>

namespace zrv {

namespace {

// ZRV_OLA_RPC_PORT points the desk at an olad on another port than its default 9010.
std::uint16_t olaRpcPort() {
    const char* value = std::getenv("ZRV_OLA_RPC_PORT");
    if (!value || !*value)
        return OlaPatch::kDefaultRpcPort;
    const long port = std::strtol(value, nullptr, 10);
    return port > 0 && port < 65536 ? static_cast<std::uint16_t>(port) : OlaPatch::kDefaultRpcPort;
}

} // namespace

DeskApplication::DeskApplication(OutputPort& port, std::uint32_t beatMessage, ReportSink report,
                                 ReportSink scheduling)
    : signals_([this](int signal) { stopOnSignal(signal); }), timers_(std::move(scheduling)),
      desk_(port, timers_, loop_, beatMessage),
      endpoint_(kControllerWindowTitle, std::move(report),
                [this](std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) {
                    desk_.DefaultHandler(message, wParam, lParam);
                }) {}

int DeskApplication::run(TForm1& window) {
    window_ = &window;
    // A tool window does not count as the last window for Qt, so quit explicitly.
    QObject::connect(&window, &TForm1::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    const int status = QApplication::exec();
    window_ = nullptr;
    return status;
}

void DeskApplication::stopOnSignal(int signal) {
    if (window_) {
        window_->close();
        return;
    }
    // No window of ours runs (a test drives the desk): the signal does what it would
    // do without us.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

OutputFactory::Result DeskApplication::openOutputs(const std::vector<std::string>& choices,
                                                   const ReportSink& report) {
    const OutputFactory outputs(report, ParportOutput::kDefaultDevice, olaRpcPort());
    if (choices.empty())
        return {outputs.fromDefault(), {}};
    return outputs.fromOptions(choices);
}

} // namespace zrv
