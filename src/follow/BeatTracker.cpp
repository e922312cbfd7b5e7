#include "BeatTracker.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace zrv {

namespace {
constexpr double kLoudestFallDbPerS = 1.0;
constexpr double kUsualSupportFall = 0.98; // per weak beat, so quieter drums count again
constexpr double kAccentKeep = 0.9;        // how long a beat's place in the bar is remembered
constexpr int kSupportHops = 3;            // a beat's onsets are looked for this close to it
constexpr int kSteadyLooks = 3;
constexpr int kFireAfterLooks = 2; // the tempo has held this many looks before a beat fires
constexpr double kSteadyOctaves = 0.03;
// The filter's likeliest period moves by a hop or two between looks while it holds the beat.
constexpr double kFilterSteadyOctaves = 0.1;
constexpr std::int64_t kFilterHeldBeats = 4; // then it fires through a wavering tempo
constexpr double kPeakHalfLife = 8.0;        // s: the onsets are heard against their recent peak
constexpr double kHalveHold = 0.8; // a halved beat stays halved down to this share of the tempo
constexpr double kMovePhase = 1.3; // onsets elsewhere this much above the grid's,
constexpr int kMovePhaseBeats = 4; // this many beats running, move the grid
constexpr int kNewGridBeats = 4;   // a grid this new moves at once, to lock sooner
constexpr std::int64_t kKickLagMs = 13; // the kick follower fires this late, median
constexpr int kPeakBeats = 4; // beats back a filter beat's place in its window is taken from
} // namespace

BeatTracker::Settings BeatTracker::Settings::forNet() {
    Settings s;
    s.net = true;
    s.hopSeconds = 0.01;  // the network's frames
    s.lagSeconds = 0.012; // the peak of what the filter hears lags the sound by 1.2 hops
    s.phaseKickWeight = 0.0;
    s.filter = true;
    s.onsetMix = 0.75;
    return s;
}

BeatTracker::BeatTracker(int sampleRate, const Settings& settings)
    : rate_(sampleRate), settings_(settings),
      hopFrames_(std::max<std::size_t>(
          1, static_cast<std::size_t>(std::lround(settings.hopSeconds * sampleRate)))),
      onsets_(sampleRate, static_cast<int>(hopFrames_)),
      tempo_(static_cast<double>(hopFrames_) / sampleRate), hopBuf_(hopFrames_), kicks_(sampleRate),
      historyHops_(static_cast<std::size_t>(settings.historySeconds / settings.hopSeconds)),
      barAccent_(static_cast<std::size_t>(settings.beatsPerBar), 0.0), pitch_(sampleRate),
      barChange_(static_cast<std::size_t>(settings.beatsPerBar), 0.0) {
    assert(sampleRate > 0 && settings.beatsPerBar > 0);
    if (settings.net)
        net_.emplace();
    if (settings.filter) {
        auto f = settings.beatFilter;
        f.hopSeconds = settings.hopSeconds;
        filter_.emplace(f);
    }
}

double BeatTracker::currentBpm() const {
    if (!filter_)
        return tempo_.bpm();
    return filter_->bpm() / (halved_ ? 2.0 : 1.0);
}

std::vector<BeatTracker::Beat> BeatTracker::push(std::span<const float> samples) {
    std::vector<Beat> fired;
    while (!samples.empty()) {
        std::size_t take = std::min(samples.size(), hopFrames_ - hopFill_);
        if (nextFrame_ > frames_)
            take = std::min<std::size_t>(take, static_cast<std::size_t>(nextFrame_ - frames_));
        std::copy_n(samples.begin(), take, hopBuf_.begin() + static_cast<std::ptrdiff_t>(hopFill_));
        hopFill_ += take;
        frames_ += static_cast<std::int64_t>(take);
        if (settings_.phaseKickWeight > 0.0)
            for (const auto kick : kicks_.push(samples.first(take)))
                pendingKicks_.push_back(kick - kKickLagMs * rate_ / 1000);
        samples = samples.subspan(take);
        if (nextFrame_ >= 0 && nextFrame_ <= frames_) {
            // The beat placed half a beat ago falls here: count it, and fire it unless the
            // music stopped or the break has gone on too long.
            const bool sounding = soundSince(lastBeatHop_);
            lastBeatHop_ = nextBeatHop_;
            nextFrame_ = -1;
            predicted_ = false;
            ++count_;
            noteHarmonyChange();
            const auto bar = static_cast<std::int64_t>(barAccent_.size());
            inBar_ = static_cast<int>(((count_ - downbeat()) % bar + bar) % bar) + 1;
            if (weakRun_ < settings_.breakBeats && sounding && steadyToFire()) {
                fired.push_back({frames_, inBar_});
                ++beats_;
            }
        }
        if (hopFill_ == hopFrames_) {
            hopFill_ = 0;
            hop();
        }
    }
    return fired;
}

std::optional<std::int64_t> BeatTracker::nextBeatFrame() const {
    if (!predicted_ || nextFrame_ < 0 || weakRun_ >= settings_.breakBeats ||
        !soundSince(lastBeatHop_) || !steadyToFire())
        return std::nullopt;
    return nextFrame_;
}

bool BeatTracker::soundSince(double beatHop) const {
    // The filter's beats can fall a little early, so there it is sound that went on past
    // the beat before, not sound within a period.
    if (filter_)
        return static_cast<double>(lastSoundHop_) > beatHop + kSupportHops;
    return soundWithinPeriod();
}

bool BeatTracker::soundWithinPeriod() const {
    return static_cast<double>(hops_ - lastSoundHop_) <= periodHops() + 1;
}

bool BeatTracker::steadyToFire() const {
    return steadyLooks_ >= kFireAfterLooks || (filter_ && count_ >= kFilterHeldBeats);
}

bool BeatTracker::locked() const {
    return lastBeatHop_ >= 0.0 && steadyLooks_ >= kSteadyLooks && weakRun_ < 4 &&
           soundWithinPeriod();
}

void BeatTracker::forget() {
    onset_.clear();
    score_.clear();
    low_.clear();
    accent_.clear();
    kickAt_.clear();
    tempo_.reset();
    if (filter_)
        filter_->reset();
    halved_ = false;
    onsetPeak_ = 0.0;
    lastTempo_ = 0.0;
    steadyLooks_ = 0;
    sinceTempo_ = 0;
    lastBeatHop_ = -1.0;
    nextBeatHop_ = -1.0;
    nextFrame_ = -1;
    predicted_ = false;
    usualSupport_ = 0.0;
    weakRun_ = 0;
    movePhaseRun_ = 0;
    count_ = 0;
    inBar_ = 0;
    std::fill(barAccent_.begin(), barAccent_.end(), 0.0);
    std::fill(barChange_.begin(), barChange_.end(), 0.0);
    beatPitch_ = {};
    lastBeatPitch_ = {};
}

double BeatTracker::scoreAt(double hopsAgo) const {
    const auto back = static_cast<std::size_t>(std::lround(hopsAgo));
    return back >= 1 && back <= score_.size() ? score_[score_.size() - back] : 0.0;
}

void BeatTracker::hop() {
    if (const auto p = pitch_.push(hopBuf_))
        for (std::size_t i = 0; i < p->size(); ++i)
            beatPitch_[i] += (*p)[i];
    const auto h = onsets_.push(hopBuf_.data(), hopFrames_);
    const auto heard = net_ ? net_->push(hopBuf_) : BeatNet::Activation{};
    const std::int64_t cur = hops_++;
    loudestDb_ = std::max(loudestDb_ - kLoudestFallDbPerS * settings_.hopSeconds, h.levelDb);
    const bool quiet =
        h.levelDb < std::max(settings_.silenceFloorDb, loudestDb_ - settings_.silenceDb);
    const int silentHops = static_cast<int>(settings_.forgetSeconds / settings_.hopSeconds);
    quietHops_ = quiet ? quietHops_ + 1 : 0;
    if (!quiet)
        lastSoundHop_ = cur;
    if (quietHops_ == silentHops)
        forget();
    if (quietHops_ >= silentHops)
        return;
    // What the filter hears: the activation mixed with the onsets against their recent peak.
    double heardByFilter = 0.0;
    if (filter_) {
        const double bands = h.flux + settings_.lowWeight * h.low;
        onsetPeak_ = std::max(bands, onsetPeak_ * std::exp2(-settings_.hopSeconds / kPeakHalfLife));
        const double o = onsetPeak_ > 0.0 ? bands / onsetPeak_ : 0.0;
        heardByFilter = net_ ? (1.0 - settings_.onsetMix) * heard.beat + settings_.onsetMix * o : o;
        // Through a break it runs on at its tempo: hearing no beat there for beat after beat
        // would draw it to the slowest tempo, whose beats are the fewest.
        if (weakRun_ > 0)
            filter_->pushUnheard();
        else
            filter_->push(heardByFilter);
    }

    const double odf = filter_ ? heardByFilter
                       : net_  ? heard.beat
                               : h.flux + settings_.lowWeight * h.low + settings_.midWeight * h.mid;
    const bool known = tempo_.bpm() > 0.0;
    double cs = odf;
    if (known) {
        // The best score one period back, preferring exactly one period.
        const double period = periodHops();
        double best = 0.0;
        for (auto v = static_cast<int>(period / 2); v <= static_cast<int>(2 * period); ++v) {
            const double d = settings_.tightness * std::log(v / period);
            best = std::max(best, std::exp(-0.5 * d * d) * scoreAt(v));
        }
        cs = (1.0 - settings_.scoreWeight) * odf + settings_.scoreWeight * best;
    }
    const double accent = net_ ? heard.beat
                               : h.low + settings_.phaseMidWeight * h.mid +
                                     settings_.phaseHighWeight * (h.flux - h.low - h.mid);
    for (auto* q : {&onset_, &score_, &low_, &accent_, &kickAt_}) {
        q->push_back(q == &onset_    ? odf
                     : q == &score_  ? cs
                     : q == &low_    ? (net_ && settings_.netBar ? heard.downbeat : h.lowPower)
                     : q == &accent_ ? accent
                                     : 0.0);
        if (q->size() > historyHops_)
            q->pop_front();
    }
    // Kicks heard up to this hop, at the hop they started in.
    std::erase_if(pendingKicks_, [&](std::int64_t frame) {
        const std::int64_t back = cur - frame / static_cast<std::int64_t>(hopFrames_);
        if (back < 0)
            return false;
        if (back < static_cast<std::int64_t>(kickAt_.size()))
            kickAt_[kickAt_.size() - 1 - static_cast<std::size_t>(back)] = 1.0;
        return true;
    });

    const int every =
        std::max(1, static_cast<int>(settings_.tempoEverySeconds / settings_.hopSeconds));
    // Through a break the tempo holds: what little sounds then is no pulse to go by.
    if (++sinceTempo_ >= every && weakRun_ == 0) {
        sinceTempo_ = 0;
        const double bpm = filter_
                               ? currentBpm()
                               : tempo_.update(std::vector<double>(onset_.begin(), onset_.end()));
        const bool steady =
            lastTempo_ > 0.0 && std::abs(std::log2(bpm / lastTempo_)) <
                                    (filter_ ? kFilterSteadyOctaves : kSteadyOctaves);
        steadyLooks_ = steady ? steadyLooks_ + 1 : 0;
        lastTempo_ = bpm;
    }
    if (filter_) {
        filterHop(cur);
        return;
    }
    if (tempo_.bpm() <= 0.0)
        return;
    const double period = periodHops();
    if (lastBeatHop_ < 0.0) {
        // The first beat: where the score peaked within the last period.
        std::size_t best = score_.size() - 1;
        for (std::size_t i =
                 score_.size() - std::min(score_.size(), static_cast<std::size_t>(period));
             i < score_.size(); ++i)
            if (score_[i] > score_[best])
                best = i;
        lastBeatHop_ = static_cast<double>(cur) - static_cast<double>(score_.size() - 1 - best);
    }
    if (!predicted_ && static_cast<double>(cur) >= lastBeatHop_ + period / 2)
        predict();
}

double BeatTracker::strongerPhase(double beatHop, double period) const {
    // The onsets summed on the grid through beatHop and on grids shifted from it, over the
    // beats the history holds; returns the shift (hops) whose sum beats the grid's clearly.
    const auto newest = static_cast<double>(hops_ - 1);
    // A kick weighs as much as the onsets of phaseKickWeight average beats' windows.
    double mean = 0.0;
    for (const double a : accent_)
        mean += a;
    mean /= static_cast<double>(std::max<std::size_t>(1, accent_.size()));
    const double kick = settings_.phaseKickWeight * 5.0 * mean;
    const auto sumAt = [&](double offset) {
        double sum = 0.0;
        for (double at = beatHop + offset - period;
             newest - at < static_cast<double>(accent_.size()) - 3; at -= period) {
            for (int j = -2; j <= 2; ++j) {
                const auto back = static_cast<std::int64_t>(std::lround(newest - at)) + j;
                if (back >= 0 && back < static_cast<std::int64_t>(accent_.size())) {
                    const auto i = accent_.size() - 1 - static_cast<std::size_t>(back);
                    sum += accent_[i] + kick * kickAt_[i];
                }
            }
        }
        return sum;
    };
    const double own = sumAt(0.0);
    double bestShift = 0.0;
    double best = own;
    const int steps = 8;
    for (int i = 1; i < steps; ++i) {
        const double offset = period * i / steps - (i > steps / 2 ? period : 0.0);
        const double s = sumAt(offset);
        if (s > best) {
            best = s;
            bestShift = offset;
        }
    }
    return best > kMovePhase * own ? bestShift : 0.0;
}

double BeatTracker::support(std::int64_t atHop) const {
    // The strongest onset within half a period of the beat: drums that left the grid (a
    // tempo change) still count, only a stretch without any is a break.
    const std::int64_t back = hops_ - 1 - atHop;
    const auto half = static_cast<std::int64_t>(periodHops() / 2);
    return peakBack(onset_, back - half, back + half);
}

double BeatTracker::peakBack(const std::deque<double>& history, std::int64_t nearest,
                             std::int64_t farthest) {
    double peak = 0.0;
    for (std::int64_t back = std::max<std::int64_t>(0, nearest);
         back <= farthest && back < static_cast<std::int64_t>(history.size()); ++back)
        peak = std::max(peak, history[history.size() - 1 - static_cast<std::size_t>(back)]);
    return peak;
}

void BeatTracker::placeInBar(std::int64_t beatHop) {
    const std::int64_t back = hops_ - 1 - beatHop;
    const double low = peakBack(low_, back - kSupportHops, back + kSupportHops);
    const auto bar = static_cast<std::int64_t>(barAccent_.size());
    auto& accent = barAccent_[static_cast<std::size_t>(count_ % bar)];
    // Loudness against the bar's loudest, so a louder passage does not outweigh the rest.
    const double loudest = *std::max_element(barAccent_.begin(), barAccent_.end());
    accent = kAccentKeep * accent + (loudest > 0.0 ? std::min(2.0, low / loudest) : 1.0);
}

void BeatTracker::noteHarmonyChange() {
    // The beat just come closes the span since the one before: how far the harmony moved
    // from the span before that is the change on that beat. The first two spans are not
    // whole beats.
    const auto bar = static_cast<std::int64_t>(barChange_.size());
    if (count_ >= 3) {
        auto& change = barChange_[static_cast<std::size_t>((count_ - 1) % bar)];
        change = kAccentKeep * change + PitchClasses::change(lastBeatPitch_, beatPitch_);
    }
    lastBeatPitch_ = beatPitch_;
    beatPitch_ = {};
}

int BeatTracker::downbeat() const {
    // The beat of the bar with the most low-band energy and the most change in the harmony,
    // each against its own largest.
    const double accentTop = *std::max_element(barAccent_.begin(), barAccent_.end());
    const double changeTop = *std::max_element(barChange_.begin(), barChange_.end());
    int best = 0;
    double bestValue = -1.0;
    for (std::size_t i = 0; i < barAccent_.size(); ++i) {
        const double v =
            (accentTop > 0.0 ? barAccent_[i] / accentTop : 0.0) +
            settings_.barChangeWeight * (changeTop > 0.0 ? barChange_[i] / changeTop : 0.0);
        if (v > bestValue) {
            bestValue = v;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void BeatTracker::filterHop(std::int64_t cur) {
    if (predicted_)
        return;
    const auto e = filter_->best();
    auto at = static_cast<double>(cur + e.hopsToBeat);
    // Of two levels the one nearer 120: a fast beat is fired every other time, on the phase
    // where the activation was stronger when it was halved, and kept on it: a level or phase
    // that flips back and forth is worse for the lights than either.
    const double tau = e.periodHops;
    const double bpm = 60.0 / (tau * settings_.hopSeconds);
    if (bpm <= settings_.halveOverBpm * kHalveHold) {
        halved_ = false;
    } else if (halved_ || bpm > settings_.halveOverBpm) {
        const bool was = halved_ && lastBeatHop_ >= 0.0;
        halved_ = true;
        if (was)
            while (at - lastBeatHop_ < 1.5 * tau)
                at += tau;
        const double own = phaseSum(at, 2.0 * tau);
        const double other = phaseSum(at + tau, 2.0 * tau);
        if (!was && other > own)
            at += tau;
    }
    const double period = periodHops();
    while (lastBeatHop_ >= 0.0 && at - lastBeatHop_ < 0.5 * e.periodHops)
        at += period;
    if (at - static_cast<double>(cur) > period / 2)
        return;
    predicted_ = true;
    if (lastBeatHop_ >= 0.0)
        noteBeatHeard();
    placeNext(at, peakInWindow(at, tau));
}

double BeatTracker::peakInWindow(double beatHop, double period) const {
    // The filter's beat starts its window of hops where a beat is heard, and the sound's peak
    // falls somewhere within it: fired at the window's start, a click would go out a hop or
    // two early. Where the peak fell (between hops, from the hops beside it) on the last
    // beats, on average, is where this one is fired.
    const auto newest = hops_ - 1;
    const auto window =
        static_cast<std::int64_t>(std::ceil(settings_.beatFilter.beatShare * period));
    const auto held = static_cast<std::int64_t>(onset_.size());
    const auto at = [&](std::int64_t hop) {
        return onset_[static_cast<std::size_t>(held - 1 - (newest - hop))];
    };
    double sum = 0.0;
    int beats = 0;
    for (int k = 1; k <= kPeakBeats; ++k) {
        const auto start = static_cast<std::int64_t>(std::lround(beatHop - k * period));
        if (newest - (start - 2) >= held || start + window + 1 > newest)
            break;
        std::int64_t peak = start;
        for (std::int64_t h = start - 1; h <= start + window; ++h)
            if (at(h) > at(peak))
                peak = h;
        const double before = at(peak - 1), top = at(peak), after = at(peak + 1);
        const double curve = before - 2.0 * top + after;
        const double between =
            curve < 0.0 ? std::clamp(0.5 * (before - after) / curve, -0.5, 0.5) : 0.0;
        sum += static_cast<double>(peak - start) + between;
        ++beats;
    }
    return beats > 0 ? sum / beats : 0.0;
}

double BeatTracker::phaseSum(double beatHop, double period) const {
    // The activation near each beat one period apart back from beatHop, as far as it is held.
    const auto newest = static_cast<double>(hops_ - 1);
    double sum = 0.0;
    for (double at = beatHop - period; newest - at < static_cast<double>(accent_.size()) - 3;
         at -= period) {
        const auto back = static_cast<std::int64_t>(std::lround(newest - at));
        sum += peakBack(accent_, back - 2, back + 2);
    }
    return sum;
}

void BeatTracker::noteBeatHeard() {
    // How loud the last beat's onsets were: a run of weak ones is a break.
    const auto beatHop = static_cast<std::int64_t>(std::lround(lastBeatHop_));
    const double s = support(beatHop);
    if (count_ > 0)
        placeInBar(beatHop);
    if (s < settings_.weakBeat * usualSupport_) {
        ++weakRun_;
        usualSupport_ *= kUsualSupportFall;
    } else {
        weakRun_ = 0;
        usualSupport_ = usualSupport_ == 0.0 ? s : 0.9 * usualSupport_ + 0.1 * s;
    }
}

void BeatTracker::predict() {
    predicted_ = true;
    const auto cur = static_cast<double>(hops_ - 1);
    const double period = periodHops();
    noteBeatHeard();

    // Run the score forward with no onsets to come and take its peak near one period on.
    const double expected = lastBeatHop_ + period;
    const auto ahead = static_cast<int>(std::ceil(expected + period / 2 - cur));
    std::vector<double> future(static_cast<std::size_t>(std::max(ahead, 1)), 0.0);
    double bestValue = -1.0;
    double bestHop = expected;
    for (int i = 0; i < ahead; ++i) {
        double best = 0.0;
        for (auto v = static_cast<int>(period / 2); v <= static_cast<int>(2 * period); ++v) {
            const double d = settings_.tightness * std::log(v / period);
            // v hops before the hop i + 1 ahead: still heard, or itself run forward.
            const int k = v - i;
            const double past = k >= 1 ? scoreAt(k) : future[static_cast<std::size_t>(i - v)];
            best = std::max(best, std::exp(-0.5 * d * d) * past);
        }
        const double f = settings_.scoreWeight * best;
        future[static_cast<std::size_t>(i)] = f;
        const double at = cur + 1 + i;
        const double off = (at - expected) / (period / 4);
        if (f * std::exp(-0.5 * off * off) > bestValue) {
            bestValue = f * std::exp(-0.5 * off * off);
            bestHop = at;
        }
    }
    // The grid holds its phase against stray peaks, but when over the last bars the onsets
    // gather well away from it (the grid was taken up on off-beats) it moves there.
    const double shift = strongerPhase(bestHop, period);
    movePhaseRun_ = shift != 0.0 ? movePhaseRun_ + 1 : 0;
    if (weakRun_ > 0) {
        bestHop = expected;
    } else if (movePhaseRun_ >= (count_ < kNewGridBeats ? 1 : kMovePhaseBeats)) {
        bestHop += shift;
        movePhaseRun_ = 0;
    }
    placeNext(bestHop);
}

void BeatTracker::placeNext(double beatHop, double fireLaterHops) {
    nextBeatHop_ = beatHop;
    const auto lag = static_cast<std::int64_t>(std::lround(settings_.lagSeconds * rate_));
    const auto end = static_cast<std::int64_t>(
        std::llround((beatHop + 1.0 + fireLaterHops) * static_cast<double>(hopFrames_)));
    nextFrame_ = std::max(frames_ + 1, end - lag);
}

} // namespace zrv
