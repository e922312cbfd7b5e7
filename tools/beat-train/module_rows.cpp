// module_rows MODULE WAV SECONDS: renders a tracker module through libopenmpt to a 44.1 kHz
// mono WAV (at most SECONDS long) and prints its beats as "seconds beat-in-bar" per line:
// the time each row starts as it renders, a beat every rows-per-beat rows (the module's own,
// as libopenmpt's tempo estimate counts them) from each pattern's first row, four to a bar.
#include <libopenmpt/libopenmpt.hpp>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace {
constexpr int kRate = 44100;
constexpr std::size_t kChunk = 32; // a row's start is known to within this many frames

struct SndCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: module_rows MODULE WAV SECONDS\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "module_rows: cannot read %s.\n", argv[1]);
        return 1;
    }
    const double seconds = std::atof(argv[3]);
    try {
        openmpt::module mod(in);
        mod.set_repeat_count(0);
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        std::unique_ptr<SNDFILE, SndCloser> out(sf_open(argv[2], SFM_WRITE, &info));
        if (!out) {
            std::fprintf(stderr, "module_rows: cannot write %s.\n", argv[2]);
            return 1;
        }
        std::vector<float> buf(kChunk);
        const auto limit = static_cast<std::int64_t>(seconds * kRate);
        std::int64_t at = 0;
        int lastRow = -1;
        int lastOrder = -1;
        int rowInBeat = 0;
        int beat = 0;
        // The row playing before a chunk is rendered starts at that chunk.
        while (at < limit) {
            const int row = mod.get_current_row();
            const int order = mod.get_current_order();
            if (row != lastRow || order != lastOrder) {
                const double bpm = mod.get_current_estimated_bpm();
                const double rowSeconds =
                    mod.get_current_speed() * 2.5 / std::max(1, mod.get_current_tempo());
                const int perBeat =
                    bpm > 0.0 ? std::max(1, static_cast<int>(std::lround(60.0 / bpm / rowSeconds)))
                              : 4;
                if (order != lastOrder && row == 0)
                    rowInBeat = 0, beat = 0;
                if (rowInBeat % perBeat == 0)
                    std::printf("%.4f %d\n", static_cast<double>(at) / kRate, beat++ % 4 + 1);
                ++rowInBeat;
                lastRow = row;
                lastOrder = order;
            }
            const std::size_t got = mod.read(kRate, kChunk, buf.data());
            if (got == 0)
                break;
            sf_write_float(out.get(), buf.data(), static_cast<sf_count_t>(got));
            at += static_cast<std::int64_t>(got);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "module_rows: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
