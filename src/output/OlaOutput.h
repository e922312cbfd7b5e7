#pragma once

#include "OutputPort.h"
#include "ReportSink.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace zrv {

// Where the eight light channels land in the OLA world.
struct OlaPatch {
    static constexpr std::uint16_t kDefaultRpcPort = 9010; // olad's own default
    static constexpr unsigned kSlotsPerUniverse = 512;
    static constexpr unsigned kLightChannels = 8;
    static constexpr unsigned kLastFirstChannel = kSlotsPerUniverse - kLightChannels + 1;

    unsigned universe = 1;
    unsigned firstChannel = 1; // DMX slot of light channel 1, counted from 1
    std::uint16_t rpcPort = kDefaultRpcPort;

    bool operator==(const OlaPatch&) const = default;
};

// Drives eight slots of a DMX universe through the OLA daemon: a lit channel is 255, a dark
// one 0. PortOut only hands the newest pattern to a sender thread of its own, so a step never
// waits on the socket or on olad. That thread owns the whole OLA client; when olad is missing
// or goes away it says so once, keeps trying, and on reconnecting sends the current pattern.
class OlaOutput final : public OutputPort {
public:
    OlaOutput(OlaPatch patch, ReportSink report);
    // Sends a pattern not yet sent, then stops the sender.
    ~OlaOutput() override;
    OlaOutput(const OlaOutput&) = delete;
    OlaOutput& operator=(const OlaOutput&) = delete;

    void PortOut(std::uint16_t port, std::uint8_t value) override;

    const OlaPatch& patch() const { return patch_; }

private:
    class Sender;

    OlaPatch patch_;
    // Write count above the low eight bits, pattern in them: a repeated value is still news.
    std::atomic<std::uint64_t> newest_{0};
    std::uint64_t writes_ = 0;
    std::unique_ptr<Sender> sender_;
    std::thread thread_;
};

} // namespace zrv
