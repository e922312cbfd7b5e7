#pragma once

#include "BeatSender.h"

namespace zrv {

// For a build without the beat link: the desk is never found.
class NoDeskBeatSender final : public BeatSender {
public:
    bool postBeat(const std::function<void()>&) override { return false; }
};

} // namespace zrv
