#pragma once

#include "DmxPatch.h"
#include "OutputPort.h"
#include "ReportSink.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace zrv {

// Drives the slots of a DmxPatch through the OLA daemon. PortOut only hands the newest pattern
// to a sender thread of its own, so a step never waits on the socket or on olad. That thread
// owns the whole OLA client; when olad is missing or goes away it says so once, keeps trying,
// and on reconnecting sends the current pattern. An olad that stops answering holds up neither
// the steps nor the close beyond its bounded wait.
// Threads: PortOut as OutputPort; the report sink is called from the sender thread.
class OlaOutput final : public OutputPort {
public:
    static constexpr std::uint16_t kDefaultRpcPort = 9010; // olad's own default

    OlaOutput(DmxPatch patch, std::uint16_t rpcPort, ReportSink report);
    // Sends a pattern not yet sent and leaves every universe of the patch at zero, held slots
    // too, then stops the sender.
    ~OlaOutput() override;
    OlaOutput(const OlaOutput&) = delete;
    OlaOutput& operator=(const OlaOutput&) = delete;

    void PortOut(std::uint16_t port, std::uint8_t value) override;

private:
    class Sender;

    // Write count above the low eight bits, pattern in them: a repeated value is still news.
    std::atomic<std::uint64_t> newest_{0};
    std::uint64_t writes_ = 0;
    std::unique_ptr<Sender> sender_;
    std::thread thread_;
};

} // namespace zrv
