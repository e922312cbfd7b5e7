#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace zrv {

// The tempo of the kicks heard lately, for the kick pattern and the status line: the period that
// the most pairs of recent kicks are whole multiples of. Locked when most recent kicks fall on one
// grid of that period; a stray kick between them does not unlock it.
class TempoTracker {
public:
    explicit TempoTracker(int sampleRate);

    void beat(std::int64_t frame);
    // Forgets kicks older than the memory; a break empties it.
    void advanceTo(std::int64_t frame);

    double bpm() const { return bpm_; } // 0 when unknown
    bool locked() const { return locked_; }

private:
    void estimate();
    std::size_t onGrid(double periodSeconds) const;

    const int rate_;
    std::deque<std::int64_t> beats_;
    double bpm_ = 0.0;
    bool locked_ = false;
};

} // namespace zrv
