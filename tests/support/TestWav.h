#pragma once

#include <functional>
#include <sndfile.h>
#include <string>
#include <vector>

namespace zrv {

// Writes a 16-bit WAV whose every channel carries sampleAt(frame).
inline void writeTestWav(const std::string& path, int rate, int channels, long frames,
                         const std::function<float(long)>& sampleAt) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> interleaved(static_cast<std::size_t>(frames * channels));
    for (long i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            interleaved[static_cast<std::size_t>(i * channels + ch)] = sampleAt(i);
    sf_writef_float(file, interleaved.data(), frames);
    sf_close(file);
}

} // namespace zrv
