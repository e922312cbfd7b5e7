#pragma once

#include <cstdint>
#include <deque>

namespace zrv {

// The kicks of the last bars, to tell whether a moment repeats them: a kick one beat, two
// beats or a bar (four beats) before it, at the tempo being followed. Songs repeat their kick
// pattern bar after bar; a bass note between the kicks does not fall on it.
class KickPattern {
public:
    explicit KickPattern(int sampleRate);

    void kick(std::int64_t frame);
    // Whether a kick came one, two or four periods before frame, within the tolerance.
    bool repeats(std::int64_t frame, double periodFrames) const;
    // Where the next kick of a steady pattern is due, if near frame: kicks came one and two
    // cycles before it, for a cycle of one, two or four periods. -1 when none is due.
    std::int64_t due(std::int64_t frame, double periodFrames) const;

private:
    // The kick within the tolerance of frame, or -1.
    std::int64_t kickNear(std::int64_t frame) const;

    const int rate_;
    const std::int64_t tolerance_;
    std::deque<std::int64_t> kicks_;
};

} // namespace zrv
