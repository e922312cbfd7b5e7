// track_gen OUTDIR: writes the fixed set of benchmark tracks as NAME.wav with their
// ground-truth beat times in NAME.beats (seconds, one per line), and tracks.txt with
// one "NAME TEMPO" line per accuracy track (TEMPO is what the desired tempo is set to).
#include "MonoWav.h"
#include "SyntheticTrack.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using zrv::bench::MonoWav;
using zrv::bench::SyntheticTrack;
using zrv::bench::TrackSpec;

namespace {

std::vector<TrackSpec> accuracyTracks() {
    std::vector<TrackSpec> tracks;
    std::uint32_t seed = 1;
    for (const int bpm : {60, 90, 120, 150, 180}) {
        TrackSpec kickOnly;
        kickOnly.name = "kick-" + std::to_string(bpm);
        kickOnly.tempoBpm = bpm;
        kickOnly.seed = seed++;
        tracks.push_back(kickOnly);
    }
    for (const int bpm : {60, 90, 120, 150, 180}) {
        TrackSpec mix;
        mix.name = "mix-" + std::to_string(bpm);
        mix.tempoBpm = bpm;
        mix.fullMix = true;
        mix.seed = seed++;
        tracks.push_back(mix);
    }
    TrackSpec change;
    change.name = "mix-change-100-140";
    change.tempoBpm = 100;
    change.secondTempoBpm = 140;
    change.changeAtS = 30.0;
    change.fullMix = true;
    change.seed = seed++;
    tracks.push_back(change);
    TrackSpec quiet;
    quiet.name = "mix-quiet-120";
    quiet.tempoBpm = 120;
    quiet.fullMix = true;
    quiet.quietFromS = 24.0;
    quiet.quietToS = 36.0;
    quiet.quietDb = 20.0;
    quiet.seed = seed++;
    tracks.push_back(quiet);
    return tracks;
}

// Kicks alone, each up to 25 ms late: the onsets land anywhere within vishost's
// 25 ms frame grid, so the latency figures are not one lucky phase.
TrackSpec latencyTrack() {
    TrackSpec clicks;
    clicks.name = "latency-clicks-120";
    clicks.tempoBpm = 120;
    clicks.jitterMs = 25.0;
    clicks.seconds = 45.0;
    clicks.seed = 99;
    return clicks;
}

bool writeTrack(const std::string& dir, const TrackSpec& recipe) {
    const SyntheticTrack track = SyntheticTrack::render(recipe);
    const std::string error = MonoWav::write(dir + "/" + recipe.name + ".wav", track.samples(),
                                             SyntheticTrack::kSampleRate);
    if (!error.empty()) {
        std::fprintf(stderr, "track_gen: %s\n", error.c_str());
        return false;
    }
    std::ofstream beats(dir + "/" + recipe.name + ".beats");
    for (const double t : track.beatTimesS()) {
        char line[32];
        std::snprintf(line, sizeof line, "%.6f\n", t);
        beats << line;
    }
    return static_cast<bool>(beats);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: track_gen OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::ofstream list(dir + "/tracks.txt");
    for (const TrackSpec& recipe : accuracyTracks()) {
        if (!writeTrack(dir, recipe))
            return 1;
        list << recipe.name << ' ' << recipe.tempoBpm << '\n';
    }
    return writeTrack(dir, latencyTrack()) && list ? 0 : 1;
}
