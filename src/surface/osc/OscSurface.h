#pragma once

#include "ControlSurface.h"
#include "MonotonicTime.h"
#include "OscEndpoint.h"
#include "OscFeedback.h"
#include "OscSubscribers.h"
#include "ReportSink.h"
#include "UniqueFd.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

struct sockaddr_in;

namespace zrv {

struct OscRequest;

// The desk over OSC (UDP): every control at an address (OscControls.h) for tablet apps and
// scripts, and the panel's state (OscFeedback.h) sent to the clients that subscribe, from
// the port the desk listens on. A thread of its own reads the socket and sends; commands
// reach the desk through the surface link, in the order they came. Made and destroyed on
// the desk thread.
class OscSurface final : public ControlSurface {
public:
    struct Options {
        OscEndpoint listen;
        // The first message it refuses, in one sentence; later ones are only counted, so
        // a client gone wrong cannot fill the terminal.
        ReportSink report;
        // What needs no action: where it listens, who subscribes and goes.
        ReportSink verbose;
        // When a change happens, for the tempo of the beats.
        std::function<MonoTime()> clock = monotonicNow;
    };
    struct Opened {
        std::unique_ptr<OscSurface> surface;
        std::string error; // one sentence when surface is empty
    };
    static Opened open(DeskSurfaceLink& link, Options options);
    ~OscSurface() override;
    OscSurface(const OscSurface&) = delete;
    OscSurface& operator=(const OscSurface&) = delete;

    // Where it listens, the port chosen when 0 was asked for. Any thread.
    OscEndpoint endpoint() const { return endpoint_; }

    // What came so far. Any thread.
    struct Counts {
        std::uint64_t commands = 0;      // handed to the desk
        std::uint64_t refused = 0;       // messages to no control, or with values it cannot take
        std::uint64_t malformed = 0;     // packets that are no OSC
        std::uint64_t subscriptions = 0; // subscribe messages heard
        std::uint64_t subscribers = 0;   // now
    };
    Counts counts() const;

    // The size the kernel gave the receive buffer, in bytes.
    int receiveBufferBytes() const { return receiveBuffer_; }

private:
    OscSurface(DeskSurfaceLink& link, Options options, UniqueFd socket, UniqueFd wake);

    // The surface's thread.
    void run();
    void receive();
    void handlePacket(std::span<const std::byte> packet, const OscEndpoint& from);
    void handle(const OscRequest& request, const OscEndpoint& from);
    void subscribe(const OscEndpoint& peer);
    void sendChanges();
    void sendTo(const std::vector<OscMessage>& messages, std::span<const OscEndpoint> peers);
    void takeErrors();
    void refuse(const OscEndpoint& from, const std::string& why);

    // The desk thread.
    void panelChanged(const std::string& component);
    void wake();

    DeskSurfaceLink& link_;
    const Options options_;
    const UniqueFd socket_;
    const UniqueFd wake_; // an eventfd: changes to send, or the end
    OscEndpoint endpoint_;
    int receiveBuffer_ = 0;

    std::mutex feedbackMutex_;
    OscFeedback feedback_; // fed on the desk thread, read on the surface's

    OscSubscribers subscribers_; // the surface's thread only
    bool told_ = false;          // the surface's thread only
    std::vector<std::byte> buffer_;

    std::atomic<bool> stopping_{false};
    std::atomic<bool> wakePending_{false};
    std::atomic<bool> anySubscriber_{false};
    std::atomic<std::uint64_t> commands_{0}, refused_{0}, malformed_{0}, subscriptions_{0},
        subscriberCount_{0};

    Panel::Subscription panelSubscription_;
    std::thread thread_; // last: it starts once everything above is there
};

} // namespace zrv
