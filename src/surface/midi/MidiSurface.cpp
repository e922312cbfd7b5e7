#include "MidiSurface.h"

#include "MidiDecoder.h"
#include "MidiFeedback.h"
#include "MidiPlayer.h"

#include <algorithm>

namespace zrv {

struct MidiSurface::Connection {
    Connection(const MidiMap& m, std::size_t b, std::string in)
        : map(m), backend(b), inPort(std::move(in)), player(m) {}

    const MidiMap& map;
    const std::size_t backend;
    const std::string inPort;
    // The MIDI system's thread only, once the input is open.
    MidiDecoder decoder;
    MidiPlayer player;
    // The desk thread.
    std::unique_ptr<MidiOutput> output;
    std::unique_ptr<MidiFeedback> feedback;
    Panel::Subscription watching;
    // Last, so that it is closed first: no bytes arrive once the rest goes.
    std::unique_ptr<MidiInput> input;
};

MidiSurface::MidiSurface(DeskSurfaceLink& link, DeskControl& control, Scheduler& scheduler,
                         std::vector<std::unique_ptr<MidiBackend>> backends,
                         MidiSurfaceOptions options, ReportSink report, ReportSink news)
    : link_(link), scheduler_(scheduler), backends_(std::move(backends)),
      options_(std::move(options)), report_(std::move(report)), news_(std::move(news)) {
    if (!options_.learnFile.empty()) {
        learner_ = std::make_unique<MidiLearner>(options_.learnFile, options_.learnBase, report_);
        learning_ = control.subscribeCommands([this](const DeskCommand& c) { learner_->heard(c); });
        if (report_)
            report_("Learning into " + options_.learnFile +
                    ": click a control on the window, then touch the controller's; the "
                    "controller plays the desk after the next start.");
    }
    poll();
    if (connections_.empty() && report_)
        report_("No MIDI controller found" +
                (options_.port.empty() ? std::string()
                                       : " on a port named like \"" + options_.port + "\"") +
                "; the desk takes one as soon as it is plugged in.");
    pollTimer_ = scheduler_.createTimer(TimerKind::Window, kPollInterval, [this] { poll(); });
    pollTimer_->setEnabled(true);
}

MidiSurface::~MidiSurface() {
    pollTimer_.reset();
    for (const auto& c : connections_)
        if (c->feedback)
            c->feedback->darken();
    connections_.clear();
}

bool MidiSurface::skipped(const std::string& port) const {
    // ALSA's loop-back client, and the desk's own ports.
    if (port.find("Midi Through") != std::string::npos || port.rfind("zrvdesk", 0) == 0)
        return true;
    return !options_.port.empty() && port.find(options_.port) == std::string::npos;
}

void MidiSurface::poll() {
    std::vector<std::vector<std::string>> inputs;
    for (const auto& backend : backends_)
        inputs.push_back(backend->inputPorts());

    std::erase_if(connections_, [&](const std::unique_ptr<Connection>& c) {
        const auto& there = inputs[c->backend];
        if (std::find(there.begin(), there.end(), c->inPort) != there.end())
            return false;
        if (report_)
            report_("The MIDI controller on " + c->inPort +
                    " went away; the desk takes it again when it is back.");
        return true;
    });

    for (std::size_t b = 0; b < backends_.size(); ++b) {
        for (const std::string& port : inputs[b]) {
            if (skipped(port))
                continue;
            const auto taken = [&](const auto& pred) {
                return std::any_of(connections_.begin(), connections_.end(),
                                   [&](const std::unique_ptr<Connection>& c) { return pred(*c); });
            };
            if (taken([&](const Connection& c) { return c.backend == b && c.inPort == port; }))
                continue;
            const auto fits = std::find_if(options_.maps.begin(), options_.maps.end(),
                                           [&](const MidiMap& m) { return m.matches(port); });
            if (fits == options_.maps.end()) {
                if (!options_.port.empty() && unmapped_.insert(port).second && report_)
                    report_("The MIDI port " + port +
                            " fits none of the maps; name one for it with --midi-map.");
                continue;
            }
            // One controller for each map: the same one seen through a second MIDI system
            // (PipeWire shows ALSA's ports to JACK too) is not taken twice.
            if (taken([&](const Connection& c) { return &c.map == &*fits; }))
                continue;
            connect(b, port, *fits);
        }
    }
}

void MidiSurface::connect(std::size_t backend, const std::string& inPort, const MidiMap& map) {
    MidiBackend& system = *backends_[backend];
    auto c = std::make_unique<Connection>(map, backend, inPort);
    Connection* raw = c.get();
    c->input = system.openInput(inPort, [this, raw](std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t byte : bytes) {
            const auto event = raw->decoder.push(byte);
            if (!event)
                continue;
            if (learner_)
                learner_->touched(*event);
            else if (const auto command = raw->player.play(*event))
                link_.send(*command);
        }
    });
    if (!c->input)
        return;

    // The LEDs: the port of the same name (ALSA), else one the map's or the user's words fit
    // (JACK names a device's two directions apart).
    const auto outputs = system.outputPorts();
    auto out = std::find(outputs.begin(), outputs.end(), inPort);
    const std::string& words = map.match.empty() ? options_.port : map.match;
    if (out == outputs.end() && !words.empty())
        out = std::find_if(outputs.begin(), outputs.end(), [&](const std::string& name) {
            return !skipped(name) && name.find(words) != std::string::npos;
        });
    if (out != outputs.end())
        c->output = system.openOutput(*out);
    if (c->output) {
        c->feedback = std::make_unique<MidiFeedback>(
            map, link_.panel(),
            [output = c->output.get()](std::span<const std::uint8_t> m) { output->send(m); });
        c->feedback->connect();
        c->watching = link_.panel().subscribe(
            [raw](const std::string& name) { raw->feedback->changed(name); });
    }

    const bool again = !seen_.insert(map.name).second;
    const std::string what =
        "the MIDI controller on " + inPort + " (" + system.name() + ", map " + map.name + ")";
    if (again && report_)
        report_("The MIDI controller on " + inPort + " is back.");
    else if (!again && news_)
        news_("Playing the desk from " + what + (c->output ? "" : ", no LEDs") + ".");
    connections_.push_back(std::move(c));
}

} // namespace zrv
