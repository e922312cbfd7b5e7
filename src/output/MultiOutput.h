#pragma once

#include "OutputPort.h"

#include <memory>
#include <vector>

namespace zrv {

// Several back ends at once: every write goes to each of them, in the order given, so the
// close and BLACK OUT darken them all. Threads: as OutputPort, and so each back end.
class MultiOutput final : public OutputPort {
public:
    explicit MultiOutput(std::vector<std::unique_ptr<OutputPort>> outputs)
        : outputs_(std::move(outputs)) {}

    void PortOut(std::uint16_t port, std::uint8_t value) override {
        for (const auto& output : outputs_) {
            output->PortOut(port, value);
        }
    }

private:
    std::vector<std::unique_ptr<OutputPort>> outputs_;
};

} // namespace zrv
