#pragma once

#include "OutputPort.h"

namespace zrv {

// "none": no lights are driven; the desk's monitor lamps still show every pattern.
class NullOutput final : public OutputPort {
public:
    void PortOut(std::uint16_t /*port*/, std::uint8_t /*value*/) override {}
};

} // namespace zrv
