// The library's C face: the header and module records the player reads, the
// entry points behind them, and the one plug-in object of this load.

#include "VisKetraPlugin.h"
#include "vis_contract.h"

#include <DeskBeatSender.h>
#include <MprisPlayerCommands.h>

#include <QApplication>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

// The records are plain C data the player keeps pointers to, so they live for the
// whole load; the plug-in object is made at load and destroyed at unload. It stays
// null when the host has no Qt application to carry the panel.
zrv::VisKetraPlugin* plugin = nullptr;

void configEntry(VisModule*) {
    if (plugin)
        plugin->Config();
}

int initEntry(VisModule*) {
    if (plugin)
        plugin->Init();
    return 0;
}

int renderEntry(VisModule* module) {
    if (plugin && module)
        plugin->Render(*module);
    return 0;
}

void quitEntry(VisModule*) {
    if (plugin)
        plugin->Quit();
}

VisModule* getModuleEntry(int index);

VisModule module = {
    "Beat-Spectrum", nullptr,   nullptr,     0,         0,       25, 25, 1, 0, {}, {},
    configEntry,     initEntry, renderEntry, quitEntry, nullptr,
};

VisHeader header = {VIS_CONTRACT_VERSION, "Beat-Detect-Vis", getModuleEntry};

// Without a panel there is nothing to run: the host is shown no module at all.
VisModule* getModuleEntry(int index) {
    return index == 0 && plugin ? &module : nullptr;
}

__attribute__((constructor)) void loadPlugin() {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread()) {
        std::fputs("vis_ketra: the host must load this plug-in from the thread that runs its "
                   "QApplication, so the plug-in stays switched off.\n",
                   stderr);
        return;
    }
    plugin = new zrv::VisKetraPlugin(std::make_unique<zrv::DeskBeatSender>(),
                                     std::make_unique<zrv::MprisPlayerCommands>());
}

__attribute__((destructor)) void unloadPlugin() {
    // Widgets cannot outlive their application: if the host destroyed it first,
    // the panel is left to the end of the process.
    if (QCoreApplication::instance())
        delete plugin;
    plugin = nullptr;
}

} // namespace

extern "C" __attribute__((visibility("default"))) VisHeader* winampVisGetHeader(void) {
    return &header;
}
