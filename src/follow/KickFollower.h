#pragma once

#include "AdaptiveThreshold.h"
#include "BandBank.h"
#include "KickClassifier.h"
#include "KickPattern.h"
#include "LowBandOnset.h"
#include "TempoTracker.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zrv {

// Follows the kick drum of live music, causally: mono samples go in block by block, and
// out come the frames at which a kick is fired, counted from the first sample pushed. A
// block may be any size; the result does not depend on how the audio was cut into blocks.
//
// An onset is a hop (2.9 ms) in which the low band's energy over the last 15 ms rose far
// enough above the 15 ms before it; it fires when its spectral shape scores as a kick, or
// when it is sharp and as loud as the recent kicks. Latency of its own: the end of that hop,
// including the band filter's delay of about 2 ms: 5..20 ms after a kick starts (15 ms
// median on rendered songs). Once the kicks repeat a steady pattern, a kick that is due fires
// 15 ms before it is expected to be detected, near its start, and the onset that follows
// only confirms it; with none, the pattern forgets it and falls silent within a bar.
class KickFollower {
public:
    struct Settings {
        double hopSeconds = 0.0029;
        int windowHops = 5;              // the energy window, about 15 ms
        double historySeconds = 1.0;     // what the adaptive threshold looks back on
        double spreadFactor = 2.0;       // threshold = median + this x spread
        double minRiseDb = 3.0;          // never fire on a smaller jump
        double minLevelDb = -55.0;       // below this the band counts as silent
        double loudnessGateDb = 100.0;   // fire only within this of the recent loudest (off: the
                                         // shape's score weighs the level instead)
        double kickScore = 0.0;          // fire when the onset's log-odds of a kick pass this
        double onPatternBonus = 0.5;     // added to the log-odds of an onset that repeats the kicks
        double offPatternMalus = 2.0;    // taken off when the tempo is locked and it does not
        double plainKickRiseDb = 6.0;    // a rise this sharp within plainKickNearDb of the
        double plainKickNearDb = 4.0;    // loudest fires on its own (a kick with no click),
        double plainKickMinScore = -1.0; // unless its shape scores below this
        bool predict = true;             // fire on the kick the steady pattern says is due
        double predictLeadSeconds = 0.015; // how far ahead of its detection a due kick fires
        double confirmSeconds = 0.04;      // an onset this close to a predicted kick confirms it
        double loudnessFallDbPerS = 3.0;
        double minGapSeconds = 0.10;
    };

    explicit KickFollower(int sampleRate) : KickFollower(sampleRate, Settings{}) {}
    KickFollower(int sampleRate, const Settings& settings);

    // Feeds mono samples; returns the frames of the kicks fired within them.
    std::vector<std::int64_t> push(std::span<const float> samples);

    int sampleRate() const { return rate_; }
    std::int64_t framesPushed() const { return frames_; }
    std::int64_t beats() const { return beats_; }
    double bpm() const { return tempo_.bpm(); }
    bool locked() const { return tempo_.locked(); }

private:
    // One complete hop: fires if it holds a kick.
    bool decide();

    const int rate_;
    const Settings settings_;
    LowBandOnset onset_;
    AdaptiveThreshold threshold_;
    BandBank bands_;
    KickClassifier classifier_;
    KickPattern pattern_;
    TempoTracker tempo_;
    std::vector<float> hop_;
    std::size_t hopFill_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t beats_ = 0;
    std::int64_t lastBeat_ = -1;
    std::int64_t lastHeard_ = -1;   // the last kick detected (not predicted)
    std::int64_t lastAudible_ = -1; // the last hop with the low band above the silence level
    std::int64_t expected_ = -1;    // where a kick fired on the pattern should be detected
    double loudest_ = -200.0;       // dB, held and slowly falling
    const std::int64_t minGapFrames_;
};

} // namespace zrv
