#pragma once

#include "SampleStream.h"

namespace zrv {

// The built-in 120 BPM groove: a short kick on every beat, a quiet bass note on every
// off-beat and a hi-hat on every eighth. Every sample is a function of its frame number
// alone, so the groove is the same on every run and seeks cost nothing. Endless.
//
// The kick dies away within 100 ms so the detector, deaf for 100 ms after a beat, sees
// exactly one beat per kick; the bass stays near -30 dBFS so that with the detector's
// start threshold only the kicks stand above it in the lowest bins.
class DemoGroove final : public SampleStream {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kBeatFrames = kSampleRate / 2; // 120 BPM

    int sampleRate() const override { return kSampleRate; }
    int channels() const override { return kChannels; }
    std::int64_t lengthFrames() const override { return kEndless; }
    std::size_t read(std::span<float> interleaved) override;
    void seek(std::int64_t frame) override { position_ = frame < 0 ? 0 : frame; }
    std::int64_t positionFrames() const override { return position_; }

    static float sampleAt(std::int64_t frame);

private:
    std::int64_t position_ = 0;
};

} // namespace zrv
