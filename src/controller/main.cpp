#include "DeskApplication.h"
#include "DeskBeatSender.h"
#include "DeskCommandLine.h"
#include "DisplayCheck.h"
#include "OscSurface.h"
#include "ProgramReports.h"
#include "ProgramSettings.h"
#include "StartProblem.h"
#include "TForm1.h"

#include "LinkNames.h"
#include "MidiMapChoice.h"
#include "MidiSurface.h"
#include "RegisterWindowMessage.h"
#include "RemoteInvite.h"
#include "RemoteSurface.h"
#include "ReportSink.h"
#include "RtMidiBackend.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    auto parsed = zrv::DeskCommandLine::parse(zrv::readProgramSettings(),
                                              std::vector<std::string>(argv + 1, argv + argc));
    const zrv::ProgramCommandLine cli(zrv::DeskCommandLine::description());
    if (const int status = zrv::answerShowingProblems(cli, parsed.asked, ZRV_VERSION); status >= 0)
        return status;
    if (const auto problem = zrv::displayProblem("zrvdesk")) {
        std::cerr << "zrvdesk: " << *problem << "\n";
        return 1;
    }

    // Registered before any window exists, as every program that speaks the beat link does.
    const std::uint32_t beatMessage = zrv::RegisterWindowMessage(zrv::kBeatMessageName);

    // The OLA sender reports from a thread of its own. Where no notification server takes a
    // problem, it waits for the window it is shown beside.
    zrv::ProblemsAside aside("zrvdesk");
    const zrv::ProgramReports reports(
        "zrvdesk", [&aside](const std::string& sentence) { aside.take(sentence); });
    const zrv::ReportSink& report = reports.sink();
    auto outputs =
        zrv::DeskApplication::openOutputs(parsed.options.outputs, parsed.options.patch, report);
    if (!outputs.failure.empty()) {
        report(outputs.failure);
        zrv::showStartProblem("zrvdesk", outputs.failure);
        return 1;
    }
    // A mistake in the patch is the file's, not the command line's: no usage after it.
    if (!outputs.patchError.empty()) {
        report(outputs.patchError);
        zrv::showStartProblem("zrvdesk", outputs.patchError);
        return 2;
    }
    if (!outputs.port) {
        parsed.asked.error = outputs.usageError;
        return zrv::answerShowingProblems(cli, parsed.asked, ZRV_VERSION);
    }

    // A map that does not read stops the start, as a patch does.
    zrv::MidiMapChoice midiMaps;
    if (parsed.options.midi) {
        midiMaps = zrv::MidiMapChoice::choose(
            parsed.options.midiMap,
            zrv::MidiMapChoice::userFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
        if (!midiMaps.error.empty()) {
            parsed.asked.error = midiMaps.error;
            return zrv::answerShowingProblems(cli, parsed.asked, ZRV_VERSION);
        }
    }

    // Asked before our own endpoint opens: a second desk opens beside the first.
    const bool anotherDesk = zrv::DeskBeatSender::deskRunning();
    QApplication app(argc, argv);
    aside.showFromNowOn();
    zrv::DeskApplication desk(*outputs.port, beatMessage, report,
                              parsed.options.verbose ? report : zrv::ReportSink{});
    if (parsed.options.osc) {
        // A port it cannot have is told; the desk plays on without OSC.
        auto osc = zrv::OscSurface::open(
            desk.surfaceLink(),
            {*parsed.options.osc, report, parsed.options.verbose ? report : zrv::ReportSink{}});
        if (osc.surface)
            desk.addSurface(std::move(osc.surface));
        else
            report(osc.error);
    }
    std::string remoteUrl;
    if (parsed.options.remote) {
        // A code that cannot be kept, or a port it cannot have, is told; the desk plays on.
        const auto code = zrv::AccessCode::loadOrCreate(
            zrv::AccessCode::fileIn(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
        if (!code.code) {
            report(code.error);
        } else {
            auto remote = zrv::RemoteSurface::open(
                desk.surfaceLink(), {*parsed.options.remote, *code.code, report,
                                     parsed.options.verbose ? report : zrv::ReportSink{}});
            if (remote.surface) {
                remoteUrl = remote.surface->url();
                report("the remote is at " + remoteUrl +
                       " (its QR code: right-click the window, Remote).");
                desk.addSurface(std::move(remote.surface));
            } else {
                report(remote.error);
            }
        }
    }
    zrv::TForm1 form(desk.control());
    if (anotherDesk)
        form.move(form.x() + form.frameGeometry().width(), form.y());
    if (!remoteUrl.empty())
        zrv::addRemoteInvite(form, remoteUrl);
    if (parsed.options.midi) {
        std::vector<std::unique_ptr<zrv::MidiBackend>> systems;
        const zrv::ReportSink news = parsed.options.verbose ? report : zrv::ReportSink{};
        for (const auto api : {zrv::RtMidiBackend::Api::Alsa, zrv::RtMidiBackend::Api::Jack})
            if (auto system = zrv::RtMidiBackend::open(api, "zrvdesk", news))
                systems.push_back(std::move(system));
        zrv::MidiSurfaceOptions options;
        options.port = parsed.options.midiPort;
        options.maps = std::move(midiMaps.maps);
        if (parsed.options.midiLearn) {
            options.learnFile = midiMaps.learnFile;
            options.learnBase = midiMaps.learnBase;
        }
        desk.addSurface(std::make_unique<zrv::MidiSurface>(desk.surfaceLink(), desk.control(),
                                                           desk.scheduler(), std::move(systems),
                                                           std::move(options), report, news));
    }
    // The start the user chose, through the seam every surface plays the desk through.
    for (const auto& command : parsed.options.start)
        desk.control().run(command);
    return desk.run(form);
}
