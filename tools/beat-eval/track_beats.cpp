// track_beats WAV: the beat tracker over a whole file, block by block as it would hear it
// live; prints "seconds beat-in-bar" per beat fired. track_beats WAV NAME=VALUE... tries
// other settings (the knobs named below); net=1 first starts from the trained activation's.
#include "BeatTracker.h"
#include "Knobs.h"
#include "MonoWav.h"

#include <cstdio>
#include <map>
#include <span>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: track_beats WAV\n");
        return 2;
    }
    const auto audio = zrv::bench::MonoWav::readOrSay("track_beats", argv[1]);
    if (!audio)
        return 1;
    const bool net = argc > 2 && std::string(argv[2]) == "net=1";
    auto settings = net ? zrv::BeatTracker::Settings::forNet() : zrv::BeatTracker::Settings{};
    double filter = settings.filter ? 1.0 : 0.0;
    double netBar = settings.netBar ? 1.0 : 0.0;
    const std::map<std::string, double*> knobs = {
        {"filter", &filter},
        {"netBar", &netBar},
        {"halveOverBpm", &settings.halveOverBpm},
        {"onsetMix", &settings.onsetMix},
        {"tempoChange", &settings.beatFilter.tempoChange},
        {"tempoJump", &settings.beatFilter.tempoJump},
        {"filterFloor", &settings.beatFilter.floor},
        {"maxBpm", &settings.beatFilter.maxBpm},
        {"lowWeight", &settings.lowWeight},
        {"midWeight", &settings.midWeight},
        {"tightness", &settings.tightness},
        {"scoreWeight", &settings.scoreWeight},
        {"lagSeconds", &settings.lagSeconds},
        {"historySeconds", &settings.historySeconds},
        {"weakBeat", &settings.weakBeat},
        {"phaseHighWeight", &settings.phaseHighWeight},
        {"phaseMidWeight", &settings.phaseMidWeight},
        {"phaseKickWeight", &settings.phaseKickWeight},
        {"barChangeWeight", &settings.barChangeWeight},
    };
    if (!zrv::bench::setKnobs("track_beats", std::span<char* const>(argv + 2 + net, argv + argc),
                              knobs))
        return 2;
    settings.filter = filter != 0.0;
    settings.netBar = netBar != 0.0;
    zrv::BeatTracker tracker(audio->sampleRate, settings);
    const std::span<const float> all(audio->samples);
    constexpr std::size_t kBlock = 882; // what the capture hands over live, 20 ms
    for (std::size_t at = 0; at < all.size(); at += kBlock)
        for (const auto& beat : tracker.push(all.subspan(at, std::min(kBlock, all.size() - at))))
            std::printf("%.4f %d\n", static_cast<double>(beat.frame) / audio->sampleRate,
                        beat.inBar);
    return 0;
}
