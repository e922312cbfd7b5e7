// A well-behaved plug-in that records what the host does to it: in memory for tests that
// load it themselves, and as lines in $FAKE_PLUGIN_LOG for tests that run vishost (each
// Render line carries the loudest level of the frame's spectrum).
// With $FAKE_PLUGIN_CLOSE_AFTER=N it shows a window at Init and closes it at frame N,
// as a panel closed by the user would.
#include "RecordingPlugin.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

FakeRecording recording;
std::unique_ptr<QWidget> window;

void log(const std::string& line) {
    const char* path = std::getenv("FAKE_PLUGIN_LOG");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

void config(VisModule*) {
    ++recording.configCalls;
    log("Config");
}

int init(VisModule* module) {
    ++recording.initCalls;
    recording.sampleRateAtInit = module->sampleRate;
    recording.channelsAtInit = module->channelCount;
    recording.renderCallsAtInit = recording.renderCalls;
    log("Init " + std::to_string(module->sampleRate) + " " + std::to_string(module->channelCount));
    if (std::getenv("FAKE_PLUGIN_CLOSE_AFTER")) {
        window = std::make_unique<QWidget>();
        window->show();
    }
    return recording.initResult;
}

int render(VisModule* module) {
    ++recording.renderCalls;
    if (recording.quitCalls > 0)
        ++recording.rendersAfterQuit;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < VIS_SPECTRUM_BINS; ++i)
            recording.spectrum[ch][i] = module->spectrumData[ch][i];
    int loudest = 0;
    for (int i = 0; i < VIS_SPECTRUM_BINS; ++i)
        loudest = std::max<int>(loudest, module->spectrumData[0][i]);
    log("Render " + std::to_string(loudest));
    if (const char* closeAfter = std::getenv("FAKE_PLUGIN_CLOSE_AFTER"))
        if (window && recording.renderCalls == std::atoi(closeAfter))
            window->close();
    return 0;
}

void quit(VisModule*) {
    ++recording.quitCalls;
    log("Quit");
}

VisModule module = [] {
    VisModule m{};
    m.description = "Recording module";
    m.latencyMs = 25;
    m.delayMs = 25;
    m.spectrumNch = 1;
    m.Config = config;
    m.Init = init;
    m.Render = render;
    m.Quit = quit;
    return m;
}();

VisModule* getModule(int index) {
    return index == 0 ? &module : nullptr;
}

VisHeader header{VIS_CONTRACT_VERSION, "Recording plug-in", getModule};

__attribute__((constructor)) void loaded() {
    log("load");
}
__attribute__((destructor)) void unloaded() {
    // Unique symbols can keep this library loaded until exit, after the host's
    // QApplication is gone, and a widget cannot be destroyed then: let the process take it.
    if (QCoreApplication::instance())
        window.reset();
    else
        (void)window.release();
    log("unload");
}

} // namespace

extern "C" __attribute__((visibility("default"))) VisHeader* winampVisGetHeader() {
    return &header;
}
extern "C" __attribute__((visibility("default"))) FakeRecording* fakeRecording() {
    return &recording;
}
