// midi_kicks MIDI: the bass-drum hits of a General MIDI song, seconds one per line.
// midi_kicks --beats MIDI: its notated beats, "seconds beat-in-bar" one per line, moved with
// the kicks when the file plays them a constant time off the grid.
// midi_kicks --info MIDI: "length_s first_tempo_bpm kicks first_note_s grid_offset_s".
#include "MidiKicks.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool info = argc == 3 && std::strcmp(argv[1], "--info") == 0;
    const bool beats = argc == 3 && std::strcmp(argv[1], "--beats") == 0;
    if (argc != 2 && !info && !beats) {
        std::fprintf(stderr, "usage: midi_kicks [--info | --beats] MIDI\n");
        return 2;
    }
    const auto song = zrv::bench::MidiKicks::readFile(argv[argc - 1]);
    if (!song.error.empty()) {
        std::fprintf(stderr, "midi_kicks: %s\n", song.error.c_str());
        return 1;
    }
    if (info) {
        std::printf("%.3f %.2f %zu %.3f %.3f\n", song.lengthS, song.firstTempoBpm,
                    song.kicksS.size(), song.firstNoteS, zrv::bench::MidiKicks::gridOffsetS(song));
        return 0;
    }
    if (beats) {
        const double offset = zrv::bench::MidiKicks::gridOffsetS(song);
        for (const auto& b : song.beats)
            if (b.s + offset >= 0.0)
                std::printf("%.6f %d\n", b.s + offset, b.inBar);
        return 0;
    }
    for (const double t : song.kicksS)
        std::printf("%.6f\n", t);
    return 0;
}
