// beat_activation WAV: the trained activation (BeatNet) over a whole file, one line per
// 10 ms hop: "seconds beat downbeat onsets", the seconds at the hop's start; onsets are the
// onset bands' flux and low onsets as the net road's filter mixes them in.
#include "BeatNet.h"
#include "BeatTracker.h"
#include "MonoWav.h"
#include "OnsetBands.h"

#include <cstdio>
#include <span>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: beat_activation WAV\n");
        return 2;
    }
    const auto audio = zrv::bench::MonoWav::readOrSay("beat_activation", argv[1]);
    if (!audio)
        return 1;
    zrv::BeatNet net;
    const std::span<const float> all(audio->samples);
    const std::size_t hop = static_cast<std::size_t>(audio->sampleRate) / 100;
    zrv::OnsetBands onsets(audio->sampleRate, static_cast<int>(hop));
    const double lowWeight = zrv::BeatTracker::Settings::forNet().lowWeight;
    for (std::size_t at = 0; at + hop <= all.size(); at += hop) {
        const auto a = net.push(all.subspan(at, hop));
        const auto o = onsets.push(all.data() + at, hop);
        std::printf("%.2f %.4f %.4f %.4f\n", static_cast<double>(at) / audio->sampleRate, a.beat,
                    a.downbeat, o.flux + lowWeight * o.low);
    }
    return 0;
}
