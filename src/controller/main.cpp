#include "DeskCommandLine.h"
#include "DisplayCheck.h"
#include "SignalNotifier.h"
#include "TForm1.h"

#include "LinkNames.h"
#include "OutputFactory.h"
#include "RegisterWindowMessage.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>

namespace {

// ZRV_OLA_RPC_PORT points the desk at an olad on another port than its default 9010.
std::uint16_t olaRpcPort() {
    const char* value = std::getenv("ZRV_OLA_RPC_PORT");
    if (!value || !*value)
        return zrv::OlaPatch::kDefaultRpcPort;
    const long port = std::strtol(value, nullptr, 10);
    return port > 0 && port < 65536 ? static_cast<std::uint16_t>(port)
                                    : zrv::OlaPatch::kDefaultRpcPort;
}

} // namespace

int main(int argc, char** argv) {
    auto options = zrv::DeskCommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (const int status = zrv::DeskCommandLine::answer(options); status >= 0)
        return status;
    if (const auto problem = zrv::displayProblem("zrvdesk")) {
        std::cerr << "zrvdesk: " << *problem << "\n";
        return 1;
    }

    // Registered before any window exists, as every program that speaks the beat link does.
    const std::uint32_t beatMessage = zrv::RegisterWindowMessage(zrv::kBeatMessageName);

    // One insertion per sentence: the OLA sender reports from a thread of its own.
    const auto report = [](const std::string& sentence) {
        std::cerr << "zrvdesk: " + sentence + "\n";
    };
    const zrv::OutputFactory outputs(report, zrv::ParportOutput::kDefaultDevice, olaRpcPort());
    std::unique_ptr<zrv::OutputPort> port;
    if (!options.outputs.empty()) {
        auto result = outputs.fromOptions(options.outputs);
        if (!result.port) {
            options.error = result.usageError;
            return zrv::DeskCommandLine::answer(options);
        }
        port = std::move(result.port);
    } else {
        port = outputs.fromDefault();
    }

    QApplication app(argc, argv);
    zrv::TForm1 form(*port, beatMessage, report);
    zrv::SignalNotifier stopOnSignal([&form](int) { form.close(); });
    // A tool window does not count as the last window for Qt, so quit explicitly.
    QObject::connect(&form, &zrv::TForm1::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    form.show();
    return app.exec();
}
