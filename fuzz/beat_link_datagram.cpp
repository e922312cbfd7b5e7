// What reaches the desk's beat endpoint: any datagram anyone of this user sends to it, read
// as the desk's event loop reads it and handed to the desk's message handler.
//
// Input: datagrams, each sent after a gap in milliseconds of the desk's (virtual) time; the
// desk reads what is waiting whenever time passes.

#include "FuzzInput.h"

#include <Desk.h>
#include <EndpointLocation.h>
#include <LinkNames.h>
#include <OutputPort.h>
#include <RegisterWindowMessage.h>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Link link;
    VirtualClock clock;
    NoLights lights;
    Desk desk(lights, clock, clock, RegisterWindowMessage(kBeatMessageName));
    const auto readPending = [&] {
        link.endpoint->readPending([&](const WindowMessage& message) {
            desk.DefaultHandler(message.message, message.wParam, message.lParam);
        });
    };

    fuzz::TimedPieces pieces(std::span<const std::uint8_t>(data, size));
    while (const auto piece = pieces.next()) {
        if (piece->gap > 0) {
            readPending();
            clock.advance(Millis(piece->gap));
        }
        // A full queue is the desk being busy: it reads, and the datagram goes in after all.
        while (::send(link.sender.get(), piece->bytes.data(), piece->bytes.size(), 0) < 0) {
            fuzz::expect(errno == EAGAIN || errno == EINTR, "the endpoint takes datagrams");
            readPending();
        }
    }
    readPending();
    clock.advance(Millis(1000));
    return 0;
}
