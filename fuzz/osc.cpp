// What reaches zrvdesk --osc: UDP packets from tablets and scripts, split into messages,
// decoded, read as requests and carried out on the desk as OscSurface does; the panel's
// changes go back out as the feedback subscribers are sent, which must decode again.
//
// Input: packets, each after a gap in milliseconds of the desk's (virtual) time, from one
// of a few senders (the gap's low bits).

#include "FuzzInput.h"

#include <Desk.h>
#include <DeskControl.h>
#include <OscCodec.h>
#include <OscControls.h>
#include <OscFeedback.h>
#include <OscPacket.h>
#include <OscSubscribers.h>
#include <OutputPort.h>
#include <VirtualClock.h>

namespace {

using namespace zrv;

class NoLights final : public OutputPort {
public:
    void PortOut(std::uint16_t, std::uint8_t) override {}
};

void expectDecodes(const std::vector<OscMessage>& messages) {
    for (const OscMessage& message : messages) {
        const auto again = OscCodec::decode(OscCodec::encode(message));
        fuzz::expect(again && again->address == message.address &&
                         again->arguments.size() == message.arguments.size(),
                     "the feedback a subscriber is sent decodes as sent");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VirtualClock clock;
    NoLights lights;
    Desk desk(lights, clock, clock, 0xC123);
    DeskControl control(desk);
    OscFeedback feedback(desk.panel());
    const auto subscription = desk.panel().subscribe([&](const std::string& component) {
        feedback.changed(desk.panel(), component, clock.now());
    });
    OscSubscribers subscribers;

    fuzz::TimedPieces pieces({data, size});
    while (const auto piece = pieces.next()) {
        clock.advance(Millis(piece->gap >> 2));
        const OscEndpoint from{0xC0A80100u + (piece->gap & 3u), 9000};
        const OscPacketParts parts = splitOscPacket(std::as_bytes(piece->bytes));
        fuzz::expect(parts.error.empty() || parts.messages.empty(),
                     "a packet that is no OSC gives no messages");
        for (const auto bytes : parts.messages) {
            const auto message = OscCodec::decode(bytes);
            if (!message)
                continue;
            const OscRequest request = interpretOscMessage(*message);
            switch (request.kind) {
            case OscRequest::Kind::Command:
                control.run(request.command);
                break;
            case OscRequest::Kind::Subscribe:
            case OscRequest::Kind::Unsubscribe: {
                fuzz::expect(request.port >= 0 && request.port <= 65535, "a port is a UDP port");
                const OscEndpoint peer{from.address, request.port
                                                         ? static_cast<std::uint16_t>(request.port)
                                                         : from.port};
                if (request.kind == OscRequest::Kind::Subscribe) {
                    subscribers.subscribe(peer);
                    expectDecodes(feedback.fullState());
                } else {
                    subscribers.unsubscribe(peer);
                }
                fuzz::expect(subscribers.peers().size() <= OscSubscribers::kMax,
                             "the subscribers are bounded");
                break;
            }
            case OscRequest::Kind::Refused:
                fuzz::expect(!request.error.empty(), "a refusal says why");
                break;
            case OscRequest::Kind::Ignored:
                break;
            }
        }
        expectDecodes(feedback.takeChanges());
    }
    clock.advance(Millis(2000));
    expectDecodes(feedback.takeChanges());
    return 0;
}
