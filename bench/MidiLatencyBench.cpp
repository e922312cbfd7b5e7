// Controller note -> port write: a controller of the bench's own on JACK presses BLACK OUT
// on (and off again between the notes timed) through the APC mini mk2 map, and the desk's port
// write is timed on CLOCK_MONOTONIC. Two figures: from the note leaving the controller (JACK's
// period in it) and from the note reaching the desk's MIDI callback (the desk's own part).
// midi_latency_bench [COUNT]; run by bench/midi_latency.sh beside a private JACK server.
#include "DeskApplication.h"
#include "MidiSurface.h"
#include "MonotonicTime.h"
#include "RtMidiBackend.h"

#include <QApplication>
#include <RtMidi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using zrv::MonoTime;

class TimedPort final : public zrv::OutputPort {
public:
    void PortOut(std::uint16_t, std::uint8_t) override {
        last = zrv::monotonicNow();
        ++writes;
    }
    MonoTime last{};
    std::size_t writes = 0;
};

// Notes when each message reached the desk's MIDI callback.
class TimedBackend final : public zrv::MidiBackend {
public:
    explicit TimedBackend(std::unique_ptr<zrv::MidiBackend> inner) : inner_(std::move(inner)) {}
    std::string name() const override { return inner_->name(); }
    std::vector<std::string> inputPorts() override { return inner_->inputPorts(); }
    std::vector<std::string> outputPorts() override { return inner_->outputPorts(); }
    std::unique_ptr<zrv::MidiInput> openInput(const std::string& port, OnBytes onBytes) override {
        return inner_->openInput(port, [this, onBytes](std::span<const std::uint8_t> bytes) {
            arrived.store(zrv::monotonicNow().time_since_epoch().count());
            onBytes(bytes);
        });
    }
    std::unique_ptr<zrv::MidiOutput> openOutput(const std::string& port) override {
        return inner_->openOutput(port);
    }
    std::atomic<std::int64_t> arrived{0};

private:
    std::unique_ptr<zrv::MidiBackend> inner_;
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

void spin(std::chrono::microseconds time) {
    const MonoTime until = zrv::monotonicNow() + time;
    while (zrv::monotonicNow() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 400;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TimedPort port;
    zrv::DeskApplication desk(port, 0xC0DE);

    RtMidiOut controller(RtMidi::UNIX_JACK, "APC mini mk2");
    controller.openVirtualPort("pads_out");

    auto jack = zrv::RtMidiBackend::open(zrv::RtMidiBackend::Api::Jack, "zrvdesk", {});
    auto timed = std::make_unique<TimedBackend>(std::move(jack));
    TimedBackend& probe = *timed;
    std::vector<std::unique_ptr<zrv::MidiBackend>> systems;
    systems.push_back(std::move(timed));
    zrv::MidiSurfaceOptions options;
    options.maps = {
        *zrv::MidiMapFile::parse(zrv::findBuiltinMidiMap("apc-mini-mk2")->text, "apc").map};
    zrv::MidiSurface midi(desk.surfaceLink(), desk.control(), desk.scheduler(), std::move(systems),
                          std::move(options), {});
    if (midi.connected() != 1) {
        std::fprintf(stderr, "midi_latency_bench: the desk did not take the controller.\n");
        return 1;
    }
    // Program 1 at speed 0: a lit pattern that stands still, so that only BLACK OUT writes.
    std::vector<unsigned char> program{0x90, 56, 127};
    controller.sendMessage(&program);
    spin(std::chrono::milliseconds(200));

    std::vector<double> whole, own;
    int lost = 0;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pause(3000, 12000);
    const auto press = [&] {
        std::vector<unsigned char> on{0x90, 6, 127}, off{0x80, 6, 0};
        controller.sendMessage(&on);
        controller.sendMessage(&off);
    };
    const auto blackout = [&] { return desk.desk().panel().blackoutLamp().Lit(); };
    for (int k = 0; k < count; ++k) {
        // BLACK OUT off again, which writes nothing until the next step; a note JACK lost
        // on a late cycle leaves it either way.
        for (int tries = 0; blackout() && tries < 5; ++tries) {
            press();
            spin(std::chrono::milliseconds(20));
        }
        spin(std::chrono::microseconds(pause(random)));
        const std::size_t before = port.writes;
        const MonoTime sent = zrv::monotonicNow();
        press();
        const MonoTime give = sent + std::chrono::milliseconds(500);
        while (port.writes == before && zrv::monotonicNow() < give)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (port.writes == before) {
            ++lost;
            continue;
        }
        const auto at = port.last.time_since_epoch().count();
        whole.push_back(static_cast<double>(at - sent.time_since_epoch().count()) / 1000.0);
        own.push_back(static_cast<double>(at - probe.arrived.load()) / 1000.0);
    }
    if (whole.empty()) {
        std::fprintf(stderr, "midi_latency_bench: no note reached a port write.\n");
        return 1;
    }
    std::printf("notes %d, %d lost on the way (none reached the desk)\n", count, lost);
    std::printf("note sent -> port write      median %.3f ms  p99 %.3f ms  max %.3f ms\n",
                percentile(whole, 0.5), percentile(whole, 0.99), percentile(whole, 1.0));
    std::printf("note at the desk -> port write median %.3f ms  p99 %.3f ms  max %.3f ms\n",
                percentile(own, 0.5), percentile(own, 0.99), percentile(own, 1.0));
    return 0;
}
