#pragma once

#include <cstddef>
#include <vector>

namespace zrv {

// A forward filter over tempo and beat phase on a beat activation, one value a hop. Each
// state is a beat period (whole hops) and how many hops into it the music is; a period
// moves one hop on each hop, and at its end starts the next beat at that period or one
// near it. The activation is heard as the chance of a beat within the first share of the
// period, the rest as the chance of none. Only the past is heard, so what it says of the
// next beat is a prediction. One thread.
class BeatFilter {
public:
    struct Settings {
        double hopSeconds = 0.01;
        double minBpm = 55.0;
        double maxBpm = 260.0;
        double tempoChange = 300.0;  // the higher, the less the tempo moves from beat to beat
        double tempoJump = 1e-8;     // the chance of any other tempo on the next beat: a new
                                     // song, where the tempo does not move step by step
        double beatShare = 1.0 / 16; // of the period, where a beat is heard
        double floor = 0.02;         // a doubt under every observation, so one wrong hop
                                     // never rules a state out
    };

    struct Estimate {
        int periodHops = 0; // of the likeliest state
        int hopsToBeat = 0; // until its next beat starts, 1 to periodHops
    };

    explicit BeatFilter(const Settings& settings);

    // The activation of one hop, 0 to 1.
    void push(double activation);
    // A hop with nothing heard to go by: the states only move on.
    void pushUnheard();
    // Back to knowing nothing.
    void reset();
    Estimate best() const;
    double bpm() const;

private:
    // Moves every state on a hop, weighing those within a beat's share by `beat` and the
    // rest by `none`.
    void step(double beat, double none);

    Estimate estimateAt(std::size_t state) const;

    Settings settings_;
    std::vector<int> periods_;         // in hops, shortest first
    std::vector<std::size_t> first_;   // each period's first state
    std::vector<double> change_;       // [from * periods + to]: the next beat's period
    std::vector<double> alpha_, next_; // over the states, summing to 1
    std::vector<double> ends_;         // each period's last state's share, for the change
    std::size_t best_ = 0;
};

} // namespace zrv
