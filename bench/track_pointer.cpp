// track_pointer WAV [NAME=VALUE...]: a trial beside track_beats. A forward-only beat-pointer
// model (tempo and place within the beat as the hidden state, a forward pass as the music
// comes) over the beat tracker's own onset function; prints "seconds 1" per beat, fired when
// the most likely state starts a beat. Settings: lambda (the beat's share of its period is
// 1/lambda), switch (how freely the tempo moves at a beat), spread (octaves around 120 BPM
// the tempo prefers), norm (the onset that counts as sure, in running means), frames (hops a
// frame), lag (seconds the onsets lag the sound), start (seconds before beats are fired),
// prior (how hard each beat pulls the tempo towards 120 BPM).
#include "Knobs.h"
#include "MonoWav.h"
#include "OnsetBands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <numeric>
#include <span>
#include <string>
#include <vector>

namespace {

struct Settings {
    double lambda = 16.0;
    double switchCost = 100.0;
    double spread = 0.7;
    double norm = 4.0;
    double frames = 2.0;
    double lag = 0.010;
    double start = 2.0;
    double minBpm = 60.0;
    double maxBpm = 210.0;
    double meanSeconds = 4.0;
    double flux = 1.0, low = 1.0, mid = 0.0; // the onset function's parts
    double prior = 0.05;                     // how hard each beat pulls the tempo towards 120 BPM
};

// The hidden state: a beat interval (in frames) and the place within it.
class BeatPointer {
public:
    BeatPointer(double fps, const Settings& s) : settings_(s) {
        const int shortest = static_cast<int>(std::floor(60.0 * fps / s.maxBpm));
        const int longest = static_cast<int>(std::ceil(60.0 * fps / s.minBpm));
        for (int i = shortest; i <= longest; ++i) {
            first_.push_back(static_cast<int>(interval_.size()));
            for (int p = 0; p < i; ++p)
                interval_.push_back(static_cast<int>(intervals_.size()));
            intervals_.push_back(i);
        }
        const std::size_t n = intervals_.size();
        switch_.assign(n * n, 0.0);
        for (std::size_t a = 0; a < n; ++a) {
            double sum = 0.0;
            for (std::size_t b = 0; b < n; ++b) {
                const double ratio = static_cast<double>(intervals_[b]) / intervals_[a];
                const double bpm = 60.0 * fps / intervals_[b];
                const double octaves = std::log2(bpm / 120.0) / s.spread;
                const double w = std::exp(-s.switchCost * std::abs(ratio - 1.0)) *
                                 std::exp(-0.5 * octaves * octaves * s.prior);
                switch_[a * n + b] = w;
                sum += w;
            }
            for (std::size_t b = 0; b < n; ++b)
                switch_[a * n + b] /= sum;
        }
        alpha_.assign(interval_.size(), 1.0 / static_cast<double>(interval_.size()));
        next_.assign(interval_.size(), 0.0);
    }

    // One frame with onset strength 0..1; true when the most likely state starts a beat.
    bool step(double onset) {
        const std::size_t n = intervals_.size();
        std::fill(next_.begin(), next_.end(), 0.0);
        std::vector<double> ending(n);
        for (std::size_t k = 0; k < n; ++k) {
            const int base = first_[k];
            const int len = intervals_[k];
            for (int p = 0; p + 1 < len; ++p)
                next_[static_cast<std::size_t>(base + p + 1)] =
                    alpha_[static_cast<std::size_t>(base + p)];
            ending[k] = alpha_[static_cast<std::size_t>(base + len - 1)];
        }
        for (std::size_t b = 0; b < n; ++b) {
            double in = 0.0;
            for (std::size_t a = 0; a < n; ++a)
                in += ending[a] * switch_[a * n + b];
            next_[static_cast<std::size_t>(first_[b])] = in;
        }
        double sum = 0.0;
        std::size_t best = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const int base = first_[k];
            const int len = intervals_[k];
            const int region = std::max(1, static_cast<int>(std::lround(len / settings_.lambda)));
            for (int p = 0; p < len; ++p) {
                auto& v = next_[static_cast<std::size_t>(base + p)];
                v *= p < region ? onset : (1.0 - onset) / (settings_.lambda - 1.0);
                sum += v;
            }
        }
        for (std::size_t i = 0; i < next_.size(); ++i) {
            next_[i] /= sum;
            if (next_[i] > next_[best])
                best = i;
        }
        alpha_.swap(next_);
        const int place =
            static_cast<int>(best) - first_[static_cast<std::size_t>(interval_[best])];
        const bool beat = place < lastPlace_;
        lastPlace_ = place;
        return beat;
    }

private:
    const Settings settings_;
    std::vector<int> intervals_; // frames a beat, per tempo
    std::vector<int> first_;     // each tempo's first state
    std::vector<int> interval_;  // each state's tempo
    std::vector<double> switch_;
    std::vector<double> alpha_, next_;
    int lastPlace_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: track_pointer WAV [NAME=VALUE...]\n");
        return 2;
    }
    const auto audio = zrv::bench::MonoWav::readOrSay("track_pointer", argv[1]);
    if (!audio)
        return 1;
    Settings s;
    const std::map<std::string, double*> knobs = {
        {"lambda", &s.lambda}, {"switch", &s.switchCost}, {"spread", &s.spread},
        {"norm", &s.norm},     {"frames", &s.frames},     {"lag", &s.lag},
        {"start", &s.start},   {"mean", &s.meanSeconds},  {"prior", &s.prior},
        {"flux", &s.flux},     {"low", &s.low},           {"mid", &s.mid},
    };
    if (!zrv::bench::setKnobs("track_pointer", std::span<char* const>(argv + 2, argv + argc),
                              knobs))
        return 2;
    const int hop = static_cast<int>(std::lround(0.0058 * audio->sampleRate));
    zrv::OnsetBands bands(audio->sampleRate, hop);
    const int perFrame = std::max(1, static_cast<int>(s.frames));
    const double frameSeconds = static_cast<double>(hop * perFrame) / audio->sampleRate;
    BeatPointer pointer(1.0 / frameSeconds, s);
    const auto meanFrames = static_cast<std::size_t>(s.meanSeconds / frameSeconds);
    std::deque<double> recent;
    double recentSum = 0.0;
    double frameOnset = 0.0;
    int inFrame = 0;
    std::size_t frame = 0;
    const std::span<const float> all(audio->samples);
    for (std::size_t at = 0; at + static_cast<std::size_t>(hop) <= all.size();
         at += static_cast<std::size_t>(hop)) {
        const auto h = bands.push(all.data() + at, static_cast<std::size_t>(hop));
        frameOnset = std::max(frameOnset, s.flux * h.flux + s.low * h.low + s.mid * h.mid);
        if (++inFrame < perFrame)
            continue;
        recent.push_back(frameOnset);
        recentSum += frameOnset;
        if (recent.size() > meanFrames) {
            recentSum -= recent.front();
            recent.pop_front();
        }
        const double mean = recentSum / static_cast<double>(recent.size());
        const double onset =
            mean > 0.0 ? std::clamp(frameOnset / (s.norm * mean), 0.02, 0.98) : 0.02;
        const double t = static_cast<double>(frame) * frameSeconds - s.lag;
        if (pointer.step(onset) && t >= s.start)
            std::printf("%.4f 1\n", t);
        frameOnset = 0.0;
        inFrame = 0;
        ++frame;
    }
    return 0;
}
