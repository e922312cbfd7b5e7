#pragma once

#include "ControlSurface.h"
#include "DeskControl.h"
#include "MidiBackend.h"
#include "MidiLearner.h"
#include "MidiMap.h"
#include "ReportSink.h"
#include "Scheduler.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zrv {

struct MidiSurfaceOptions {
    std::string port;          // a part of the port names to take; empty: any a map fits
    std::vector<MidiMap> maps; // tried in this order for each port
    // Learn mode when not empty: touches go into this map file instead of playing the desk.
    std::string learnFile;
    std::string learnBase; // what a new learn file starts from
};

// The desk's MIDI controllers: every port of the backends that a map fits is taken, one
// controller for each map, the first backend's ports first. Touches play the desk through
// the surface link from the MIDI system's thread; the LEDs follow the panel on the desk
// thread and go dark when the surface goes. The ports are looked at again every second, so
// a controller unplugged and plugged back is taken again; each is said in one sentence.
// Made and destroyed on the desk thread.
class MidiSurface final : public ControlSurface {
public:
    // control is heard in learn mode only. news hears what needs no action (a controller
    // taken for the first time).
    MidiSurface(DeskSurfaceLink& link, DeskControl& control, Scheduler& scheduler,
                std::vector<std::unique_ptr<MidiBackend>> backends, MidiSurfaceOptions options,
                ReportSink report, ReportSink news = {});
    ~MidiSurface() override;

    // Looks at the ports now; the timer does it every second.
    void poll();
    // How many controllers are taken now.
    std::size_t connected() const { return connections_.size(); }

    static constexpr Millis kPollInterval{1000};

private:
    struct Connection;
    void connect(std::size_t backend, const std::string& inPort, const MidiMap& map);
    bool skipped(const std::string& port) const;

    DeskSurfaceLink& link_;
    Scheduler& scheduler_;
    std::vector<std::unique_ptr<MidiBackend>> backends_;
    const MidiSurfaceOptions options_;
    const ReportSink report_;
    const ReportSink news_;
    std::unique_ptr<MidiLearner> learner_;
    DeskControl::CommandSubscription learning_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::set<std::string> seen_;       // the maps that had a controller once
    std::set<std::string> unmapped_;   // the ports already said to have no map
    std::unique_ptr<Timer> pollTimer_; // last: no poll runs while the rest is taken down
};

} // namespace zrv
