// What other programs send the desk beside beats: control datagrams (commands in the desk's
// text form, timed beats), read as the desk reads them and carried out on a desk on the
// virtual clock, with time passing between them.

#include "FuzzInput.h"

#include <ControlMessage.h>
#include <DeskControl.h>
#include <OutputHold.h>
#include <OutputPort.h>
#include <TimedBeats.h>
#include <VirtualClock.h>

#include <cassert>

namespace {

using namespace zrv;

class NoLights final : public OutputPort {
public:
    void PortOut(std::uint16_t, std::uint8_t value) override { last = value; }
    std::uint8_t last = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VirtualClock clock;
    NoLights lights;
    {
        OutputHold hold(lights, clock);
        Desk desk(hold, clock, clock, 0xC123);
        DeskControl control(desk);
        TimedBeats beats(clock, hold, [&] { control.run(DeskCommand::beat()); });
        fuzz::TimedPieces pieces({data, size});
        while (const auto piece = pieces.next()) {
            clock.advance(Micros(piece->gap) * 10);
            const auto bytes = std::as_bytes(piece->bytes);
            const auto message = ControlMessage::fromWire(bytes);
            if (!message)
                continue;
            if (message->kind == ControlMessage::Kind::TimedBeat) {
                beats.beatAt(clock.now() + Micros(message->dueUs % 2'000'000));
                continue;
            }
            const auto parsed = DeskCommand::parse(message->text);
            assert(parsed.command || (!parsed.error.empty() && parsed.error.size() < 400));
            if (parsed.command)
                control.run(*parsed.command);
        }
        clock.advance(Millis{2000});
        bool canClose = false;
        desk.FormCloseQuery(canClose);
    }
    // However it was played, the close leaves the lights dark.
    if (lights.last != 0)
        std::abort();
    return 0;
}
