#include "HostApplication.h"

#include "ConfigKeyFilter.h"
#include "PlayerRemote.h"
#include "PluginLibrary.h"
#include "QtTimerFactory.h"
#include "SignalNotifier.h"
#include "VisSession.h"
#include "WindowCloseWatcher.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace zrv {

HostApplication::HostApplication(std::string pluginPath, AudioSource& audio, ReportSink report)
    : pluginPath_(std::move(pluginPath)), audio_(audio), report_(std::move(report)) {}

std::string HostApplication::defaultPluginPath() {
    const QString programDir = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {programDir + "/vis_ketra.so", programDir + "/" + ZRV_PLUGIN_RELATIVE_PATH}) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate).toStdString();
    }
    return ZRV_PLUGIN_INSTALL_PATH;
}

int HostApplication::run() {
    auto loaded = PluginLibrary::load(pluginPath_);
    if (!loaded.library) {
        report_(loaded.error);
        return 1;
    }
    const std::unique_ptr<PluginLibrary> library = std::move(loaded.library);
    int status = 0;
    {
        QtTimerFactory scheduler;
        VisSession session(library->module(), audio_.feed(), scheduler);
        const int initResult = session.start();
        if (initResult != 0) {
            report_("The plug-in " + pluginPath_ + " did not start (Init returned " +
                    std::to_string(initResult) + ").");
            status = 1;
        } else {
            ConfigKeyFilter configKey([&session] { session.config(); });
            qApp->installEventFilter(&configKey);
            const SignalNotifier terminationWatcher([](int) { QCoreApplication::quit(); });
            WindowCloseWatcher closeWatcher([] { QCoreApplication::quit(); });
            qApp->installEventFilter(&closeWatcher);
            audio_.start();
            // While capturing, the plug-in's commands belong to whichever player plays.
            std::unique_ptr<PlayerRemote> remote;
            if (audio_.player())
                remote = std::make_unique<PlayerRemote>(*audio_.player(), report_);
            const char* name = library->header().description;
            report_(std::string("Running ") + (name ? name : "the plug-in") + ", " +
                    audio_.description() + "; F1 in its window shows its configuration.");
            // Ends when the plug-in's window closes (last window), the plug-in asks the
            // application to quit, or a termination signal arrives.
            QApplication::exec();
            qApp->removeEventFilter(&closeWatcher);
            qApp->removeEventFilter(&configKey);
        }
        session.stop();
    }
    // The library goes only after its module has had Quit and no frame can come.
    return status;
}

} // namespace zrv
