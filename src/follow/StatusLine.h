#pragma once

#include <MonotonicTime.h>

#include <cstdint>

namespace zrv {

// The one line of state on a terminal, rewritten in place a few times a second; nothing at
// all when the stream is not a terminal, so logs stay clean.
class StatusLine {
public:
    explicit StatusLine(int fd);
    // inBar: the beat's place in its bar, 0 where there is no bar.
    void show(double bpm, std::int64_t beats, bool locked, int inBar = 0);
    // Leaves the line standing and moves below it.
    void finish();

private:
    const int fd_;
    const bool terminal_;
    bool shown_ = false;
    MonoTime next_{};
};

} // namespace zrv
