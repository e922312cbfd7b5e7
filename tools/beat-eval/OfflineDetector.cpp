#include "OfflineDetector.h"

#include "BeatVisModule.h"
#include "BenchPanel.h"
#include "FramePacer.h"
#include "RecordingBeatSender.h"
#include "SpectrumAnalyzer.h"
#include "VirtualClock.h"

#include <algorithm>
#include <cstdint>

namespace zrv::bench {

std::vector<double> OfflineDetector::beatTimesS(const std::vector<float>& mono, int sampleRate,
                                                int desiredTempoBpm) {
    VirtualClock clock;
    RecordingBeatSender desk(clock);
    BenchPanel panel(desiredTempoBpm);
    // Loading the plug-in starts the regulation's second; Init follows at once.
    BeatVisModule module(clock, desk, panel);
    module.Init();

    SpectrumAnalyzer analyzer;
    std::vector<float> window(SpectrumAnalyzer::kWindowSize);
    const auto heardUpTo = [&](std::int64_t nowUs) {
        const std::int64_t end = nowUs * sampleRate / 1'000'000;
        const auto size = static_cast<std::int64_t>(window.size());
        for (std::int64_t i = 0; i < size; ++i) {
            const std::int64_t frame = end - size + i;
            const bool inTrack = frame >= 0 && frame < static_cast<std::int64_t>(mono.size());
            window[static_cast<std::size_t>(i)] =
                inTrack ? mono[static_cast<std::size_t>(frame)] : 0.0f;
        }
    };

    FramePacer pacer(clock, [&] {
        heardUpTo(clock.elapsed().count());
        const auto levels = analyzer.analyze(window);
        return Millis{module.Render(levels)};
    });
    pacer.start();
    const std::int64_t lengthUs = static_cast<std::int64_t>(mono.size()) * 1'000'000 / sampleRate;
    clock.advance(Micros(lengthUs));
    pacer.stop();
    module.Quit();

    std::vector<double> times;
    for (const std::int64_t us : desk.beatTimesUs())
        times.push_back(static_cast<double>(us) / 1e6);
    return times;
}

} // namespace zrv::bench
