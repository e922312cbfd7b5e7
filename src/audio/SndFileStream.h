#pragma once

#include "SampleStream.h"

#include <memory>
#include <string>

struct sf_private_tag;

namespace zrv {

// A sound file decoded by libsndfile (WAV, FLAC, Ogg, MP3 and the rest it knows).
class SndFileStream final : public SampleStream {
public:
    struct OpenResult {
        std::unique_ptr<SndFileStream> stream;
        std::string error; // one sentence for the user when stream is null
    };
    static OpenResult open(const std::string& path);

    ~SndFileStream() override;
    SndFileStream(const SndFileStream&) = delete;
    SndFileStream& operator=(const SndFileStream&) = delete;

    int sampleRate() const override { return sampleRate_; }
    int channels() const override { return channels_; }
    std::int64_t lengthFrames() const override { return frames_; }
    std::size_t read(std::span<float> interleaved) override;
    void seek(std::int64_t frame) override;
    std::int64_t positionFrames() const override { return position_; }

private:
    SndFileStream(sf_private_tag* file, int sampleRate, int channels, std::int64_t frames);

    sf_private_tag* file_;
    int sampleRate_;
    int channels_;
    std::int64_t frames_;
    std::int64_t position_ = 0;
};

} // namespace zrv
