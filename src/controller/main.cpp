#include "DeskCommandLine.h"
#include "SignalNotifier.h"
#include "TForm1.h"

#include "LinkNames.h"
#include "OutputFactory.h"
#include "RegisterWindowMessage.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>

namespace {

bool haveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    auto options = zrv::DeskCommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (const int status = zrv::DeskCommandLine::answer(options); status >= 0)
        return status;
    if (!haveDisplay()) {
        std::cerr << "zrvdesk: no display to open the panel on; on a machine without one, run "
                     "it as 'xvfb-run zrvdesk'.\n";
        return 1;
    }

    // Registered before any window exists, as every program that speaks the beat link does.
    const std::uint32_t beatMessage = zrv::RegisterWindowMessage(zrv::kBeatMessageName);

    const auto report = [](const std::string& sentence) {
        std::cerr << "zrvdesk: " << sentence << "\n";
    };
    const zrv::OutputFactory outputs(report);
    std::unique_ptr<zrv::OutputPort> port;
    if (options.output) {
        auto result = outputs.fromOption(*options.output);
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
