#pragma once

#include "BeatSender.h"
#include "Window.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace zrv {

// Posts each beat to the desk's window over the beat link. Every beat source sends through it.
// The desk's socket, once found, is kept: a beat then opens no descriptor, so a program short of
// them still posts. A desk that closed (or restarted) is noticed by the post that fails, and
// looked for afresh at once. One thread at a time.
class DeskBeatSender final : public BeatSender {
public:
    enum class Outcome { Sent, NoDesk, NotTaken };

    // Never waits: a full queue at the desk loses the beat, the sender must never stall.
    DeskBeatSender();
    // Waits up to waitForRoom for room in the desk's queue, so a burst is never cut short.
    explicit DeskBeatSender(std::chrono::milliseconds waitForRoom);

    bool postBeat(const std::function<void()>& whenFound) override;

    // As postBeat, but tells a beat the desk did not take (only when waiting) from no desk.
    Outcome send(const std::function<void()>& whenFound = {});

    // Whether a desk window is receiving now.
    static bool deskRunning();

private:
    const std::uint32_t beatMessage_;
    const std::chrono::milliseconds waitForRoom_{0};
    const bool waits_ = false;
    std::optional<Window> desk_;
};

} // namespace zrv
