#include "MonoWav.h"

#include <MonoMix.h>

#include <cstdio>
#include <memory>
#include <sndfile.h>

namespace zrv::bench {

namespace {

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFile = std::unique_ptr<SNDFILE, SndFileCloser>;

} // namespace

std::string MonoWav::write(const std::string& path, const std::vector<float>& samples,
                           int sampleRate) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const SndFile file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file)
        return "cannot write " + path + ": " + sf_strerror(nullptr);
    const auto frames = static_cast<sf_count_t>(samples.size());
    if (sf_writef_float(file.get(), samples.data(), frames) != frames)
        return "cannot write all of " + path;
    return {};
}

std::optional<MonoWav::Audio> MonoWav::read(const std::string& path) {
    SF_INFO info{};
    const SndFile file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file || info.channels < 1)
        return std::nullopt;
    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames) * channels);
    const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), info.frames);
    Audio audio;
    audio.sampleRate = info.samplerate;
    audio.samples.resize(static_cast<std::size_t>(got));
    mixToMono(std::span<const float>(interleaved).first(audio.samples.size() * channels), channels,
              audio.samples);
    return audio;
}

std::optional<MonoWav::Audio> MonoWav::readOrSay(const char* tool, const std::string& path) {
    auto audio = read(path);
    if (!audio)
        std::fprintf(stderr, "%s: cannot read %s\n", tool, path.c_str());
    return audio;
}

} // namespace zrv::bench
