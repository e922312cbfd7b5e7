#include "DeskApplication.h"

#include "LinkNames.h"
#include "PatchFile.h"
#include "TForm1.h"

#include <QApplication>

#include <csignal>
#include <cstdlib>
#include <optional>

namespace zrv {

DeskApplication::DeskApplication(OutputPort& port, std::uint32_t beatMessage, ReportSink report,
                                 ReportSink scheduling)
    : signals_([this](int signal) { stopOnSignal(signal); }), timers_(std::move(scheduling)),
      report_(report), hold_(port, timers_), desk_(hold_, timers_, loop_, beatMessage),
      timedBeats_(timers_, hold_, [this] { control_.run(DeskCommand::beat()); }),
      endpoint_(kControllerWindowTitle, std::move(report),
                [this](std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) {
                    desk_.DefaultHandler(message, wParam, lParam);
                }) {
    endpoint_.setControlHandler([this](const ControlMessage& message) { onControl(message); });
}

void DeskApplication::onControl(const ControlMessage& message) {
    if (message.kind == ControlMessage::Kind::TimedBeat) {
        timedBeats_.beatAt(MonoTime(Micros(message.dueUs)));
        return;
    }
    const auto parsed = DeskCommand::parse(message.text);
    if (!parsed.command) {
        refuse("A command from another program was refused: " + parsed.error);
        return;
    }
    control_.run(*parsed.command);
}

void DeskApplication::refuse(const std::string& sentence) {
    constexpr Millis kQuiet{10000};
    const MonoTime now = monotonicNow();
    if (lastRefusalTold_ && now - *lastRefusalTold_ < kQuiet) {
        ++refusalsUntold_;
        return;
    }
    std::string told = sentence;
    if (refusalsUntold_ > 0)
        told += " (" + std::to_string(refusalsUntold_) + " more were refused before it.)";
    if (report_)
        report_(told);
    lastRefusalTold_ = now;
    refusalsUntold_ = 0;
}

void DeskApplication::QueuedSurfaceLink::send(const DeskCommand& command) {
    QMetaObject::invokeMethod(
        &receiver_, [this, command] { control_.run(command); }, Qt::QueuedConnection);
}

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

DeskApplication::Outputs DeskApplication::openOutputs(const std::vector<std::string>& choices,
                                                      const std::string& patchFile,
                                                      const ReportSink& report) {
    // ZRV_OLA_RPC_PORT points the desk at an olad on another port than its default 9010.
    const auto rpcPort = OutputFactory::olaRpcPort(std::getenv("ZRV_OLA_RPC_PORT"));
    if (!rpcPort.error.empty())
        return {{nullptr, {}, rpcPort.error}, {}};
    std::optional<DmxPatch> patch;
    if (!patchFile.empty()) {
        auto read = PatchFile::read(patchFile);
        if (!read.patch)
            return {{nullptr, {}, {}}, read.error};
        patch = std::move(read.patch);
    }
    const OutputFactory outputs(report, ParportOutput::kDefaultDevice, rpcPort.port,
                                std::move(patch));
    return {outputs.fromOptions(choices), {}};
}

} // namespace zrv
