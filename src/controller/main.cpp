#include "DeskApplication.h"
#include "DeskCommandLine.h"
#include "DisplayCheck.h"
#include "OscSurface.h"
#include "TForm1.h"

#include "LinkNames.h"
#include "RegisterWindowMessage.h"
#include "ReportSink.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv) {
    auto parsed = zrv::DeskCommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    const zrv::ProgramCommandLine cli(zrv::DeskCommandLine::description());
    if (const int status = cli.answer(parsed.asked, ZRV_VERSION); status >= 0)
        return status;
    if (const auto problem = zrv::displayProblem("zrvdesk")) {
        std::cerr << "zrvdesk: " << *problem << "\n";
        return 1;
    }

    // Registered before any window exists, as every program that speaks the beat link does.
    const std::uint32_t beatMessage = zrv::RegisterWindowMessage(zrv::kBeatMessageName);

    // The OLA sender reports from a thread of its own.
    const zrv::ReportSink report = [](const std::string& sentence) {
        zrv::reportOnStandardError("zrvdesk", sentence);
    };
    auto outputs =
        zrv::DeskApplication::openOutputs(parsed.options.outputs, parsed.options.patch, report);
    if (!outputs.failure.empty()) {
        report(outputs.failure);
        return 1;
    }
    // A mistake in the patch is the file's, not the command line's: no usage after it.
    if (!outputs.patchError.empty()) {
        report(outputs.patchError);
        return 2;
    }
    if (!outputs.port) {
        parsed.asked.error = outputs.usageError;
        return cli.answer(parsed.asked, ZRV_VERSION);
    }

    QApplication app(argc, argv);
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
    zrv::TForm1 form(desk.control());
    return desk.run(form);
}
