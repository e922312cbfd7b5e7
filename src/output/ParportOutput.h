#pragma once

#include "OutputPort.h"
#include "ReportSink.h"
#include "UniqueFd.h"

#include <string>

namespace zrv {

// Drives the lights through the kernel's ppdev driver, so no root and no raw port access
// are needed. The port stays claimed for the whole life of the object.
// If the device cannot be opened or claimed, that is reported once and every write is
// dropped: the desk keeps running on its monitor lamps alone.
// Threads: as OutputPort; construction and destruction on the desk's thread.
class ParportOutput final : public OutputPort {
public:
    static constexpr const char* kDefaultDevice = "/dev/parport0";

    ParportOutput(std::string device, ReportSink report);
    ~ParportOutput() override;
    ParportOutput(const ParportOutput&) = delete;
    ParportOutput& operator=(const ParportOutput&) = delete;

    bool isOpen() const { return claimed_; }
    const std::string& device() const { return device_; }

    void PortOut(std::uint16_t port, std::uint8_t value) override;

    // One sentence saying why the lights are not driven and what the user can do about it.
    static std::string openFailureMessage(const std::string& device, int error);

private:
    std::string device_;
    ReportSink report_;
    UniqueFd fd_;
    bool claimed_ = false;
    bool writeFailureReported_ = false;
};

} // namespace zrv
