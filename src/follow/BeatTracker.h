#pragma once

#include "BeatFilter.h"
#include "BeatNet.h"
#include "KickFollower.h"
#include "OnsetBands.h"
#include "PitchClasses.h"
#include "TempoInduction.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace zrv {

// Follows the beat of live music causally: mono samples go in block by block, and out come
// the frames at which each quarter note falls (a dotted quarter is not told apart), with its
// place in a four-beat bar. A block may be any size; the result does not depend on how the
// audio was cut into blocks.
//
// Onsets of the low band and the whole spectrum are summed into one onset function. Its
// tempo comes from TempoInduction; its phase from a cumulative score in which each hop adds
// its onset to the best score one beat back, so a beat is where onsets keep recurring a
// period apart. Half a beat after each beat the score is run forward and the next beat is
// placed where it peaks near one period on, then fired at that frame: no latency once the
// beat is followed. Where the low and mid onsets and the kicks a KickFollower hears keep
// gathering off the grid, the grid moves there. Through a break without onsets the grid runs
// on at its tempo for up to breakBeats beats, then falls silent; a beat with no sound since
// the one before is not fired, so it falls silent within a beat when the music stops.
// The bar starts on the beat where, over the last bars, the low band is loudest and the
// harmony (PitchClasses) changes most. With Settings::net the trained activation (BeatNet)
// is the onset function and the phase's check in place of the bands, and its downbeat
// activation stands for the low band's loudness in finding the bar. With Settings::filter the
// tempo and phase come from a forward filter (BeatFilter) over the activation, mixed with the
// onsets, in place of the tempo induction and the score; each beat is still placed half a
// beat ahead, fired where the sound peaked within the filter's beat window on the last
// beats, and a beat over halveOverBpm is fired every other time.
class BeatTracker {
public:
    struct Settings {
        double hopSeconds = 0.0058;
        double lowWeight = 1.0;       // the low band's onsets again on top of the whole flux
        double midWeight = 0.0;       // and the mid band's
        double phaseMidWeight = 1.0;  // the phase is checked on the low onsets, the mid
        double phaseHighWeight = 0.0; // bands' weighed by phaseMidWeight, the high ones by this
        double phaseKickWeight = 3.0; // and each kick the kick follower fires by this many
                                      // beats' worth of onsets
        double historySeconds = 5.0;  // what the tempo is induced from
        double tempoEverySeconds = 0.35;
        double scoreWeight = 0.9;      // how much of the score each hop takes from a beat back
        double tightness = 5.0;        // how sharply the score prefers exactly one period back
        double lagSeconds = 0.010;     // the onset function's own delay behind the sound
        double silenceDb = 45.0;       // the sound this far under its recent loudest is silence
        double silenceFloorDb = -70.0; // and below this always
        double forgetSeconds = 1.5;    // silence this long ends the song: all is forgotten
        int breakBeats = 32;           // beats without onsets before the grid is let go
        double weakBeat = 0.35;        // a beat's onsets under this share of the usual are weak
        double barChangeWeight = 2.0;  // the harmony's change against the low band's loudness
                                       // in finding the bar's first beat
        int beatsPerBar = 4;
        bool net = false;    // hear through the trained activation, 10 ms hops
        bool filter = false; // the tempo and phase from BeatFilter
        BeatFilter::Settings beatFilter;
        bool netBar = true;    // with net: the bar from its downbeat activation, else from the
                               // low band and the harmony as without it
        double onsetMix = 0.0; // with net and filter: this share of what it hears is the
                               // onsets', the rest the activation
        double halveOverBpm = 170.0; // with filter: a faster beat is fired every other time

        // The settings the trained activation is followed with.
        static Settings forNet();
    };

    struct Beat {
        std::int64_t frame;
        int inBar; // 1 on the downbeat
    };

    explicit BeatTracker(int sampleRate) : BeatTracker(sampleRate, Settings{}) {}
    BeatTracker(int sampleRate, const Settings& settings);

    // Feeds mono samples; returns the beats that fall within them.
    std::vector<Beat> push(std::span<const float> samples);

    int sampleRate() const { return rate_; }
    std::int64_t framesPushed() const { return frames_; }
    double bpm() const { return tempo_.bpm(); }
    // True while the beats are fired with a steady tempo and onsets on the beats.
    bool locked() const;
    int beatInBar() const { return inBar_; }
    std::int64_t beats() const { return beats_; }
    // The frame of the next beat once it is placed (half a beat ahead of it) and, as things
    // stand, it will be fired; it can still be held back if the music stops before it.
    std::optional<std::int64_t> nextBeatFrame() const;

private:
    void hop();
    bool steadyToFire() const;
    // Whether anything sounded since the beat at beatHop, so the next may fire.
    bool soundSince(double beatHop) const;
    bool soundWithinPeriod() const; // something sounded within the last beat period
    void forget();
    double currentBpm() const;
    double periodHops() const { return 60.0 / currentBpm() / settings_.hopSeconds; }
    double scoreAt(double hopsAgo) const;
    void predict();
    void noteBeatHeard();
    void filterHop(std::int64_t cur);
    double phaseSum(double beatHop, double period) const;
    // Hops from the start of the filter's beat window to where the sound peaked in it.
    double peakInWindow(double beatHop, double period) const;
    // The beat's hop is what the tracker goes on by; it is fired fireLaterHops after it.
    void placeNext(double beatHop, double fireLaterHops = 0.0);
    double support(std::int64_t atHop) const;
    // The largest value of a history (newest last) from `nearest` to `farthest` hops back,
    // 0 where it holds none of them.
    static double peakBack(const std::deque<double>& history, std::int64_t nearest,
                           std::int64_t farthest);
    double strongerPhase(double beatHop, double period) const;
    void placeInBar(std::int64_t beatHop);
    void noteHarmonyChange();
    int downbeat() const;

    const int rate_;
    const Settings settings_;
    const std::size_t hopFrames_;
    OnsetBands onsets_;
    TempoInduction tempo_;
    std::vector<float> hopBuf_;
    std::size_t hopFill_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t hops_ = 0;

    std::deque<double> onset_;  // the onset function, newest last
    std::deque<double> score_;  // the cumulative score, newest last
    std::deque<double> low_;    // the low bands' power, for the downbeat
    std::deque<double> accent_; // the onsets the phase is checked on
    std::deque<double> kickAt_; // 1 where the kick follower heard a kick start, else 0
    KickFollower kicks_;
    std::vector<std::int64_t> pendingKicks_; // kicks in the hop not yet complete
    std::size_t historyHops_;
    int sinceTempo_ = 0;
    double loudestDb_ = -100.0;
    int quietHops_ = 0;
    std::int64_t lastSoundHop_ = -1;
    double lastTempo_ = 0.0;
    int steadyLooks_ = 0;

    double lastBeatHop_ = -1.0; // the hop of the last beat fired, -1 before one
    double nextBeatHop_ = -1.0; // the hop the next beat is placed at, -1 while none is
    std::int64_t nextFrame_ = -1;
    bool predicted_ = false;
    double usualSupport_ = 0.0;
    int weakRun_ = 0;
    int movePhaseRun_ = 0;
    std::int64_t beats_ = 0;
    std::int64_t count_ = 0; // beats counted since the grid was found
    int inBar_ = 0;
    std::vector<double> barAccent_;
    PitchClasses pitch_;
    std::optional<BeatNet> net_;
    std::optional<BeatFilter> filter_;
    double onsetPeak_ = 0.0;                // the onsets' recent peak, which they are heard against
    bool halved_ = false;                   // every other of the filter's beats is fired
    PitchClasses::Profile beatPitch_{};     // the pitch classes heard since the last beat
    PitchClasses::Profile lastBeatPitch_{}; // and in the beat before it
    std::vector<double> barChange_;         // how much the harmony changes on each beat
};

} // namespace zrv
