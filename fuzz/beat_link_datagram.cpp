// What reaches the desk's beat endpoint: any datagram anyone of this user sends to it, read
// as the desk's event loop reads it; window messages go to the desk's message handler,
// control messages (commands, timed beats) where DeskApplication sends them.
//
// Input: datagrams, each sent after a gap in milliseconds of the desk's (virtual) time; the
// desk reads what is waiting whenever time passes.

#include "FuzzInput.h"

#include <Desk.h>
#include <DeskCommand.h>
#include <DeskControl.h>
#include <EndpointLocation.h>
#include <LinkNames.h>
#include <OutputHold.h>
#include <OutputPort.h>
#include <RegisterWindowMessage.h>
#include <TimedBeats.h>
#include <UniqueFd.h>
#include <UnixAddress.h>
#include <VirtualClock.h>
#include <WindowEndpoint.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace zrv;

class NoLights final : public OutputPort {
public:
    void PortOut(std::uint16_t, std::uint8_t) override {}
};

// The desk's endpoint in a directory of its own, and a socket connected to it. The names go
// once both are joined: the connection holds, and nothing is left behind in /tmp.
struct Link {
    std::unique_ptr<WindowEndpoint> endpoint;
    UniqueFd sender;

    Link() {
        char dir[] = "/tmp/zrv-fuzz-XXXXXX";
        fuzz::expect(::mkdtemp(dir) != nullptr, "a private directory for the endpoint");
        const EndpointLocation location(std::string(dir), ::getuid());
        endpoint = std::make_unique<WindowEndpoint>(
            kControllerWindowTitle,
            [](const std::string& sentence) { std::fprintf(stderr, "%s\n", sentence.c_str()); },
            location);
        fuzz::expect(endpoint->receiving(), "the endpoint is bound");
        const auto address = UnixAddress::fromPath(endpoint->path());
        sender = UniqueFd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        fuzz::expect(address && sender &&
                         ::connect(sender.get(), address->get(), address->size()) == 0,
                     "a sender connected to the endpoint");
        std::filesystem::remove_all(dir);
    }
};

// The desk as DeskApplication wires it, on a virtual clock that, like CLOCK_MONOTONIC, has
// run for a while (a day) before the desk starts.
struct WiredDesk {
    VirtualClock clock;
    NoLights lights;
    std::unique_ptr<OutputHold> hold;
    std::unique_ptr<Desk> desk;
    std::unique_ptr<DeskControl> control;
    std::unique_ptr<TimedBeats> timedBeats;

    WiredDesk() {
        clock.advance(Micros(86'400'000'000));
        hold = std::make_unique<OutputHold>(lights, clock);
        desk = std::make_unique<Desk>(*hold, clock, clock, RegisterWindowMessage(kBeatMessageName));
        control = std::make_unique<DeskControl>(*desk);
        timedBeats = std::make_unique<TimedBeats>(clock, *hold,
                                                  [this] { control->run(DeskCommand::beat()); });
    }

    void take(const ControlMessage& message) {
        if (message.kind == ControlMessage::Kind::TimedBeat) {
            timedBeats->beatAt(MonoTime(Micros(message.dueUs)));
            return;
        }
        const auto parsed = DeskCommand::parse(message.text);
        fuzz::expect(parsed.command.has_value() == parsed.error.empty(),
                     "a command is read or refused in one sentence");
        if (parsed.command)
            control->run(*parsed.command);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Link link;
    WiredDesk wired;
    const auto readPending = [&] {
        link.endpoint->readPending(
            [&](const WindowMessage& message) {
                wired.desk->DefaultHandler(message.message, message.wParam, message.lParam);
            },
            [&](const ControlMessage& message) { wired.take(message); });
    };

    fuzz::TimedPieces pieces(std::span<const std::uint8_t>(data, size));
    while (const auto piece = pieces.next()) {
        if (piece->gap > 0) {
            readPending();
            wired.clock.advance(Millis(piece->gap));
        }
        // A full queue is the desk being busy: it reads, and the datagram goes in after all.
        while (::send(link.sender.get(), piece->bytes.data(), piece->bytes.size(), 0) < 0) {
            fuzz::expect(errno == EAGAIN || errno == EINTR, "the endpoint takes datagrams");
            readPending();
        }
    }
    readPending();
    wired.clock.advance(Millis(2000));
    return 0;
}
