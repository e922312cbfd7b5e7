/*
 * Turns audio into beat and downbeat likelihoods, one hop per push. frontEnd slides the hop into a
 * window of samples, transforms it and fills the band levels and rises; push then normalises these
 * and runs them through the first convolution, the residual blocks and two output sums. Each
 * convolution reads its past from its own History, so a hop costs only its newest step. Samples,
 * levels and histories carry over between calls, so hops must arrive in order, each once.
 */
#include "BeatNet.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace zrv {

namespace {
#include "BeatNetWeights.inc"

constexpr std::size_t kBands = kBandEdges.size() - 1;
constexpr std::size_t kFeatures = 2 * kBands;
constexpr std::size_t kChannels = kFirstBias.size();
constexpr std::size_t kKernel = kFirstWeight.size() / (kChannels * kFeatures);
static_assert(kFeatureMean.size() == kFeatures && kKernel >= 1);
static_assert(kBlockWeight.size() == kDilations.size() * kChannels * kChannels * kKernel);

double sigmoid(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

// From the script's [output][input][tap] to [tap][input][output].
std::vector<double> tapsFirst(const float* weights, std::size_t outputs, std::size_t inputs) {
    std::vector<double> taps(kKernel * inputs * outputs);
    // With 3 taps, 2 inputs and 4 outputs, the weight for output 1, input 1, tap 2 moves from
    // index (1*2+1)*3+2 = 11 to (2*2+1)*4+1 = 21.
    for (std::size_t o = 0; o < outputs; ++o)
        for (std::size_t i = 0; i < inputs; ++i)
            for (std::size_t k = 0; k < kKernel; ++k)
                taps[(k * inputs + i) * outputs + o] = weights[(o * inputs + i) * kKernel + k];
    return taps;
}
} // namespace

void BeatNet::History::push(std::span<const double> row) {
    assert(row.size() == width_);
    // Stepping first makes the oldest row the one overwritten. Rows not yet written are zeros.
    newest_ = (newest_ + 1) % rows_.size();
    std::copy(row.begin(), row.end(), rows_[newest_].begin());
}

std::span<const double> BeatNet::History::at(std::size_t back) const {
    assert(back < rows_.size());
    // Adding the size first keeps the unsigned subtraction from wrapping: newest 1, back 3 in 5
    // rows gives row 3.
    return rows_[(newest_ + rows_.size() - back) % rows_.size()];
}

std::size_t BeatNet::bands() {
    return kBands;
}

BeatNet::BeatNet()
    : fft_(kWindow), samples_(kWindow, 0.0), window_(kWindow), level_(kBands, 0.0),
      features_(kFeatures, 0.0), input_(kFeatures, kKernel - 1),
      firstTaps_(tapsFirst(kFirstWeight.data(), kChannels, kFeatures)), x_(kFeatures),
      y_(kChannels), next_(kChannels) {
    for (std::size_t n = 0; n < kWindow; ++n)
        window_[n] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) /
                                          static_cast<double>(kWindow));
    for (std::size_t b = 0; b < kDilations.size(); ++b) {
        // A kernel of 3 at dilation 4 reads 8, 4 and 0 hops back, so its history reaches 8.
        blocks_.emplace_back(kChannels, (kKernel - 1) * static_cast<std::size_t>(kDilations[b]));
        blockTaps_.push_back(
            tapsFirst(&kBlockWeight[b * kChannels * kChannels * kKernel], kChannels, kChannels));
    }
}

void BeatNet::convolve(const History& in, std::size_t dilation, std::span<const double> taps,
                       std::span<const float> bias, std::span<double> out) {
    const std::size_t outputs = out.size();
    std::copy(bias.begin(), bias.end(), out.begin());
    const double* w = taps.data();
    // The taps run oldest first: tap k reaches back (kKernel - 1 - k) steps of the dilation.
    for (std::size_t k = 0; k < kKernel; ++k) {
        const auto row = in.at((kKernel - 1 - k) * dilation);
        for (const double x : row) {
            for (std::size_t o = 0; o < outputs; ++o)
                out[o] += w[o] * x;
            // The weights are read straight through, so these loops must nest as tapsFirst lays
            // them out.
            w += outputs;
        }
    }
    assert(w == taps.data() + taps.size());
}

void BeatNet::frontEnd(std::span<const float> hop) {
    // A hop of 441 keeps the newest 583 older samples; one longer than the window leaves only its
    // own last kWindow.
    const auto n = static_cast<std::ptrdiff_t>(std::min(hop.size(), kWindow));
    std::copy(samples_.begin() + n, samples_.end(), samples_.begin());
    std::copy(hop.end() - n, hop.end(), samples_.end() - n);
    auto in = fft_.input();
    for (std::size_t n = 0; n < kWindow; ++n)
        in[n] = samples_[n] * window_[n];
    fft_.execute();
    const auto bins = fft_.output();
    for (std::size_t b = 0; b < kBands; ++b) {
        double sum = 0.0;
        for (auto k = static_cast<std::size_t>(kBandEdges[b]);
             k < static_cast<std::size_t>(kBandEdges[b + 1]); ++k)
            sum += std::abs(bins[k]);
        // Silence gives 0 and a sum of 0.09 gives 1.
        const double level = std::log10(1.0 + 100.0 * sum);
        features_[b] = level;
        // Needs the previous hop's level, so level_ is updated after it; falls count as 0.
        features_[kBands + b] = std::max(0.0, level - level_[b]);
        level_[b] = level;
    }
}

BeatNet::Activation BeatNet::push(std::span<const float> hop) {
    frontEnd(hop);
    for (std::size_t f = 0; f < kFeatures; ++f)
        x_[f] = (features_[f] - kFeatureMean[f]) * kFeatureScale[f];
    input_.push(x_);
    convolve(input_, 1, firstTaps_, kFirstBias, y_);
    for (double& y : y_)
        y = std::max(0.0, y);
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        // Pushed before convolving, so that zero steps back is the current hop.
        blocks_[b].push(y_);
        convolve(blocks_[b], static_cast<std::size_t>(kDilations[b]), blockTaps_[b],
                 std::span(kBlockBias).subspan(b * kChannels, kChannels), next_);
        for (std::size_t o = 0; o < kChannels; ++o)
            next_[o] = y_[o] + std::max(0.0, next_[o]);
        // The block's output becomes the next one's input; the old buffer is overwritten by the
        // next convolve.
        std::swap(y_, next_);
    }
    double beat = kOutBias[0];
    double down = kOutBias[1];
    for (std::size_t c = 0; c < kChannels; ++c) {
        beat += kOutWeight[c] * y_[c];
        down += kOutWeight[kChannels + c] * y_[c];
    }
    // Two independent likelihoods, which need not sum to 1.
    return {sigmoid(beat), sigmoid(down)};
}

} // namespace zrv
