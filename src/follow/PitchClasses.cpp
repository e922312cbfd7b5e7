#include "PitchClasses.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <numeric>

namespace zrv {

namespace {
constexpr double kWindowSeconds = 0.09;
constexpr double kEverySeconds = 0.023;
// Below this the bins are wider than a semitone; above it lie overtones and cymbals.
constexpr double kLowHz = 100.0;
constexpr double kHighHz = 2000.0;
constexpr double kCompress = 1000.0; // log(1 + k * share): quiet notes still count

std::size_t powerOfTwoNear(double n) {
    std::size_t p = 1;
    while (static_cast<double>(p) * 1.5 < n)
        p *= 2;
    return p;
}
} // namespace

PitchClasses::PitchClasses(int sampleRate)
    : every_(static_cast<std::size_t>(std::max(1.0, kEverySeconds * sampleRate))),
      fft_(powerOfTwoNear(kWindowSeconds * sampleRate)), window_(fft_.size()),
      recent_(fft_.size(), 0.0f), classOf_(fft_.size() / 2 + 1, -1) {
    assert(sampleRate > 0);
    const std::size_t n = fft_.size();
    for (std::size_t i = 0; i < n; ++i)
        window_[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                          static_cast<double>(n));
    for (std::size_t k = 1; k < classOf_.size(); ++k) {
        const double hz = static_cast<double>(k) * sampleRate / static_cast<double>(n);
        if (hz < kLowHz || hz > kHighHz)
            continue;
        const auto midi = std::lround(12.0 * std::log2(hz / 440.0) + 69.0);
        classOf_[k] = static_cast<int>((midi % 12 + 12) % 12);
    }
}

std::optional<PitchClasses::Profile> PitchClasses::push(std::span<const float> samples) {
    std::optional<Profile> due;
    for (const float x : samples) {
        recent_[write_] = x;
        if (++write_ == recent_.size())
            write_ = 0;
        if (++sinceProfile_ < every_)
            continue;
        sinceProfile_ = 0;
        // The window, oldest sample first, starts where the next one will be written.
        auto in = fft_.input();
        const std::size_t older = recent_.size() - write_;
        for (std::size_t i = 0; i < older; ++i)
            in[i] = recent_[write_ + i] * window_[i];
        for (std::size_t i = older; i < in.size(); ++i)
            in[i] = recent_[i - older] * window_[i];
        fft_.execute();
        Profile p{};
        const auto out = fft_.output();
        for (std::size_t k = 0; k < out.size(); ++k)
            if (classOf_[k] >= 0)
                p[static_cast<std::size_t>(classOf_[k])] += std::norm(out[k]);
        const double total = std::accumulate(p.begin(), p.end(), 0.0);
        for (double& v : p)
            v = total > 0.0 ? std::log1p(kCompress * v / total) : 0.0;
        due = p;
    }
    return due;
}

double PitchClasses::change(const Profile& a, const Profile& b) {
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return aa > 0.0 && bb > 0.0 ? 1.0 - ab / std::sqrt(aa * bb) : 0.0;
}

} // namespace zrv
