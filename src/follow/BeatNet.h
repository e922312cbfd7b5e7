#pragma once

#include "FftwRealTransform.h"

#include <array>
#include <span>
#include <vector>

namespace zrv {

// The trained beat activation (tools/beat-train): every hop of 441 samples (10 ms at
// 44.1 kHz, the rate it was taught at) in, how likely a beat and a bar's first beat are in
// that hop out. Its front end is a log-frequency spectrogram of the newest 1024 samples and
// each band's rise; its network a stack of causal dilated convolutions, so it never waits
// for sound after the hop. The weights are compiled in (BeatNetWeights.inc). One thread.
class BeatNet {
public:
    static constexpr std::size_t kHop = 441;
    static constexpr std::size_t kWindow = 1024;

    struct Activation {
        double beat = 0.0;
        double downbeat = 0.0;
    };

    BeatNet();

    // The samples of one hop, oldest first: kHop of them at 44.1 kHz; at another rate the
    // hop that makes 100 a second (heard a little off: it was taught at 44.1 kHz).
    Activation push(std::span<const float> hop);
    // The front end's values for the last hop (bands' levels, then their rises).
    std::span<const double> features() const { return features_; }
    static std::size_t bands();

private:
    // The newest inputs of one causal convolution, as many as its taps reach back.
    class History {
    public:
        History(std::size_t width, std::size_t reach)
            : width_(width), rows_(reach + 1, std::vector<double>(width, 0.0)) {}
        void push(std::span<const double> row);
        // The row `back` hops before the newest.
        std::span<const double> at(std::size_t back) const;

    private:
        std::size_t width_;
        std::vector<std::vector<double>> rows_;
        std::size_t newest_ = 0;
    };

    void frontEnd(std::span<const float> hop);
    // One causal convolution: out = bias + the taps over in's history, each output's sum in
    // the training script's order (tap, then input).
    static void convolve(const History& in, std::size_t dilation, std::span<const double> taps,
                         std::span<const float> bias, std::span<double> out);

    FftwRealTransform fft_;
    std::vector<double> samples_;  // the newest kWindow samples
    std::vector<double> window_;   // periodic Hann
    std::vector<double> level_;    // the bands' levels of the hop before
    std::vector<double> features_; // of the newest hop
    History input_;                // normalised features, for the first convolution
    std::vector<History> blocks_;  // each block's input
    // The weights laid out tap, input, output: the outputs' sums run side by side.
    std::vector<double> firstTaps_;
    std::vector<std::vector<double>> blockTaps_;
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<double> next_;
};

} // namespace zrv
