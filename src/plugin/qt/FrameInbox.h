#pragma once

#include "vis_contract.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace zrv {

// Carries spectrum frames from a player's thread to the thread this object lives
// in, where they are handed on one by one in the order they came. The frames
// themselves travel under our own mutex; Qt's queue only wakes the receiving thread.
// A player that posts faster than that thread takes them (it may not pace itself at all)
// must not make the queue grow without end: only the newest kKeptFrames wait.
class FrameInbox final : public QObject {
    Q_OBJECT
public:
    using Frame = std::array<std::uint8_t, VIS_SPECTRUM_BINS>;
    static constexpr std::size_t kKeptFrames = 16;

    explicit FrameInbox(std::function<void(const Frame&)> onFrame);

    // Safe from any thread.
    void post(const Frame& frame);

private slots:
    void deliver();

private:
    const std::function<void(const Frame&)> onFrame_;
    std::mutex mutex_;
    std::vector<Frame> pending_;
};

} // namespace zrv
