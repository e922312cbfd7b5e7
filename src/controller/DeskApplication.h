#pragma once

#include "ControlSurface.h"
#include "Desk.h"
#include "DeskControl.h"
#include "OutputFactory.h"
#include "OutputHold.h"
#include "QtMessageLoop.h"
#include "QtTimerFactory.h"
#include "QtWindowEndpoint.h"
#include "ReportSink.h"
#include "SignalNotifier.h"
#include "TimedBeats.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zrv {

class TForm1;

// zrvdesk apart from its window: the desk logic on Qt timers and the GUI thread's message
// loop, writing to the chosen outputs, and the beat endpoint that hands it every beat.
// The window (TForm1) is laid out around desk() and must go before this object does.
// Needs a QApplication.
class DeskApplication {
public:
    // Runs FormCreate, then opens the beat endpoint under the controller window title.
    // Problems with the endpoint (another desk running, an unsafe runtime directory) are
    // told through report; how the step timer is scheduled through scheduling, if given
    // (nothing there needs the user: the steps keep time either way).
    DeskApplication(OutputPort& port, std::uint32_t beatMessage, ReportSink report = {},
                    ReportSink scheduling = {});
    DeskApplication(const DeskApplication&) = delete;
    DeskApplication& operator=(const DeskApplication&) = delete;

    Desk& desk() { return desk_; }
    const TimedBeats& timedBeats() const { return timedBeats_; }
    // The seam every surface plays the desk through. GUI thread only.
    DeskControl& control() { return control_; }
    // For surfaces on other threads: commands are carried out on the GUI thread in order.
    DeskSurfaceLink& surfaceLink() { return surfaceLink_; }
    // The GUI thread's timers, for a surface that looks at something now and then.
    Scheduler& scheduler() { return timers_; }
    // Keeps a control surface (a controller, OSC, a remote) connected until the desk ends;
    // surfaces go before the desk does. GUI thread only.
    void addSurface(std::unique_ptr<ControlSurface> surface) {
        surfaces_.push_back(std::move(surface));
    }

    // Shows the window and runs the event loop until the window's orderly close has
    // finished; SIGINT, SIGTERM and SIGHUP start that close too, also one that came
    // before run(). Returns the exit status.
    int run(TForm1& window);

    // The outputs named by --output, in order, or the default when none is named; the ola
    // ones drive the slots of patchFile when it is not empty.
    // Problems opening a device are told through report and the desk runs regardless;
    // a value we cannot use gives no port and a sentence for the usage message, a patch file
    // that cannot be read or has a mistake no port and its sentence alone (patchError).
    struct Outputs : OutputFactory::Result {
        std::string patchError;
    };
    static Outputs openOutputs(const std::vector<std::string>& choices,
                               const std::string& patchFile, const ReportSink& report);

private:
    // Hands each command to the GUI thread's event loop.
    class QueuedSurfaceLink final : public DeskSurfaceLink {
    public:
        explicit QueuedSurfaceLink(DeskControl& control) : control_(control) {}
        void send(const DeskCommand& command) override;
        const Panel& panel() const override { return control_.panel(); }

    private:
        DeskControl& control_;
        QObject receiver_; // lives on the GUI thread
    };

    void stopOnSignal(int signal);
    void onControl(const ControlMessage& message);
    // A command from another program that the desk cannot take: told once, then counted for
    // a while, so a flood of them is not a flood of sentences.
    void refuse(const std::string& sentence);

    // First: from the desk's first port write on, a signal ends it through the orderly close.
    SignalNotifier signals_;
    TForm1* window_ = nullptr; // while run() runs
    QtTimerFactory timers_;
    QtMessageLoop loop_;
    ReportSink report_;
    // Between the desk and its outputs: a timed beat's step is held back until its moment.
    OutputHold hold_;
    Desk desk_;
    DeskControl control_{desk_};
    QueuedSurfaceLink surfaceLink_{control_};
    TimedBeats timedBeats_;
    std::optional<MonoTime> lastRefusalTold_;
    std::uint64_t refusalsUntold_ = 0;
    std::vector<std::unique_ptr<ControlSurface>> surfaces_;
    // After the desk, so it stops receiving before the desk goes; it removes its socket file.
    QtWindowEndpoint endpoint_;
};

} // namespace zrv
