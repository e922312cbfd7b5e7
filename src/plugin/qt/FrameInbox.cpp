#include "FrameInbox.h"

#include <utility>

namespace zrv {

FrameInbox::FrameInbox(std::function<void(const Frame&)> onFrame) : onFrame_(std::move(onFrame)) {}

void FrameInbox::post(const Frame& frame) {
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        wake = pending_.empty();
        // Frames the panel has not come to are stale by now; the newest count.
        if (pending_.size() == kKeptFrames)
            pending_.erase(pending_.begin());
        pending_.push_back(frame);
    }
    // One wake-up per batch; the slot is named so nothing of ours rides in Qt's queue.
    if (wake)
        QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
}

void FrameInbox::deliver() {
    std::vector<Frame> frames;
    {
        const std::lock_guard lock(mutex_);
        frames.swap(pending_);
    }
    for (const Frame& frame : frames)
        onFrame_(frame);
}

} // namespace zrv
