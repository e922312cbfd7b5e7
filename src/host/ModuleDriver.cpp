#include "ModuleDriver.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace zrv {

namespace {
int wantedChannels(int requested) {
    return std::clamp(requested, 0, 2);
}
} // namespace

ModuleDriver::ModuleDriver(VisModule& module) : module_(module) {}

void ModuleDriver::setAudioFormat(int sampleRate, int channelCount) {
    module_.sampleRate = sampleRate;
    module_.channelCount = channelCount;
}

int ModuleDriver::init() {
    assert(!running_);
    if (!module_.Init)
        return -1;
    const int result = module_.Init(&module_);
    running_ = result == 0;
    return result;
}

Millis ModuleDriver::render(std::span<const std::uint8_t> spectrum,
                            std::span<const float> newestSamples) {
    assert(running_);
    assert(spectrum.size() == VIS_SPECTRUM_BINS);
    const int spectrumChannels = wantedChannels(module_.spectrumNch);
    for (int ch = 0; ch < spectrumChannels; ++ch)
        std::memcpy(module_.spectrumData[ch], spectrum.data(), VIS_SPECTRUM_BINS);

    const int waveformChannels = wantedChannels(module_.waveformNch);
    if (waveformChannels > 0) {
        // Signed 8-bit samples of the newest 576 frames, stored in the byte array.
        const std::size_t count = std::min<std::size_t>(VIS_SPECTRUM_BINS, newestSamples.size());
        const auto recent = newestSamples.last(count);
        for (int ch = 0; ch < waveformChannels; ++ch) {
            std::memset(module_.waveformData[ch], 0, VIS_SPECTRUM_BINS);
            for (std::size_t i = 0; i < count; ++i) {
                const auto s =
                    static_cast<int>(std::lround(std::clamp(recent[i], -1.0f, 1.0f) * 127.0f));
                module_.waveformData[ch][i] =
                    static_cast<unsigned char>(static_cast<signed char>(s));
            }
        }
    }
    if (module_.Render)
        module_.Render(&module_);
    return Millis{module_.delayMs};
}

void ModuleDriver::config() {
    if (module_.Config)
        module_.Config(&module_);
}

void ModuleDriver::quit() {
    if (!running_)
        return;
    running_ = false;
    if (module_.Quit)
        module_.Quit(&module_);
}

} // namespace zrv
