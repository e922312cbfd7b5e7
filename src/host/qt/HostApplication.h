#pragma once

#include "AudioSource.h"
#include "HostOptions.h"
#include "ReportSink.h"

#include <string>

namespace zrv {

// vishost once the sound is chosen: loads the plug-in, runs it on the Qt event loop of
// this thread until its window is closed or a termination signal comes, then ends in
// order: Quit, unload, exit status 0. Needs a QApplication.
class HostApplication {
public:
    HostApplication(std::string pluginPath, AudioSource& audio, ReportSink report);
    // Returns the exit status.
    int run();

    // The plug-in beside the program (a build tree), else the one installed with it.
    static std::string defaultPluginPath();

private:
    std::string pluginPath_;
    AudioSource& audio_;
    ReportSink report_;
};

} // namespace zrv
