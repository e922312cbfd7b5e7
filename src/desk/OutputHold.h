#pragma once

#include "OutputPort.h"
#include "Scheduler.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace zrv {

// Holds the desk's port writes back until a given moment and then writes them, in order,
// at that moment on the scheduler's precise alarm: a timed beat's step is worked out a
// little ahead and reaches the lights on the beat. Without a hold every write goes straight
// through. PortOut and holdUntil: desk thread; the held writes are made on the alarm's
// thread, one write at a time with the desk's.
class OutputHold final : public OutputPort {
public:
    OutputHold(OutputPort& inner, Scheduler& scheduler);
    // Writes what is still held, so the last byte asked for is the last one written.
    ~OutputHold() override;
    OutputHold(const OutputHold&) = delete;
    OutputHold& operator=(const OutputHold&) = delete;

    void PortOut(std::uint16_t port, std::uint8_t value) override;

    // Writes from now on wait for due; a moment already passed holds nothing back.
    void holdUntil(MonoTime due);
    // Writes from now on no longer wait, but for those behind a write still held.
    void endHold();

private:
    struct Held {
        MonoTime due;
        std::uint16_t port;
        std::uint8_t value;
    };
    void release();

    OutputPort& inner_;
    Scheduler& scheduler_;
    std::mutex mutex_;
    std::optional<MonoTime> until_;
    std::deque<Held> held_;
    std::unique_ptr<Alarm> alarm_; // last: its thread ends before the rest goes
};

} // namespace zrv
