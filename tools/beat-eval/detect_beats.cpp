// detect_beats WAV DESIRED_BPM: the plug-in's beats in this track, in seconds, one per line.
#include "MonoWav.h"
#include "OfflineDetector.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: detect_beats WAV DESIRED_BPM\n");
        return 2;
    }
    const auto audio = zrv::bench::MonoWav::readOrSay("detect_beats", argv[1]);
    if (!audio)
        return 1;
    const int desired = std::atoi(argv[2]);
    for (const double t :
         zrv::bench::OfflineDetector::beatTimesS(audio->samples, audio->sampleRate, desired))
        std::printf("%.6f\n", t);
    return 0;
}
