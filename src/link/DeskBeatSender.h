#pragma once

#include "BeatSender.h"
#include "MonotonicTime.h"
#include "Window.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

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
    bool postBeatAt(MonoTime due, const std::function<void()>& whenFound) override;

    // As postBeat, but tells a beat the desk did not take (only when waiting) from no desk.
    Outcome send(const std::function<void()>& whenFound = {});
    // A beat that falls at due: the desk writes its step at that moment, so a source that
    // knows the beat's time sends it a few milliseconds ahead.
    Outcome sendTimed(MonoTime due, const std::function<void()>& whenFound = {});

    // Whether a desk window is receiving now.
    static bool deskRunning();

private:
    Outcome deliver(std::span<const std::byte> wire, const std::function<void()>& whenFound);

    const std::uint32_t beatMessage_;
    const std::chrono::milliseconds waitForRoom_{0};
    const bool waits_ = false;
    std::optional<Window> desk_;
};

// Sends the desk commands in its text form ("press blackout", "program 7"), as zrvctl does.
class DeskCommandSender {
public:
    using Outcome = DeskBeatSender::Outcome;
    // Waits up to waitForRoom for room in the desk's queue: a command is never dropped for
    // a burst.
    explicit DeskCommandSender(
        std::chrono::milliseconds waitForRoom = std::chrono::milliseconds{500})
        : waitForRoom_(waitForRoom) {}

    // text: 1 to ControlMessage::kMaxText printable characters.
    Outcome send(std::string_view text) const;

private:
    const std::chrono::milliseconds waitForRoom_;
};

} // namespace zrv
