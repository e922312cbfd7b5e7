#pragma once

#include "BeatSender.h"

#include <cstdint>

namespace zrv {

// Posts each beat to the desk's window over the beat link.
class DeskBeatSender final : public BeatSender {
public:
    // Registers the beat message; made once per load, before the panel.
    DeskBeatSender();

    bool postBeat(const std::function<void()>& whenFound) override;

private:
    const std::uint32_t beatMessage_;
};

} // namespace zrv
