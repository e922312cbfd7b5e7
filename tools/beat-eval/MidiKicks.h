#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zrv::bench {

// Reads a Standard MIDI File (format 0 or 1) with its tempo map applied, to take the
// bass-drum hits of a General MIDI song, and the beats its time signatures notate, as the
// truth for its rendering.
class MidiKicks {
public:
    struct Result {
        std::vector<double> kicksS; // sorted, close hits merged into one
        double lengthS = 0.0;       // time of the last event
        double firstTempoBpm = 0.0; // 120 when the file sets none
        double firstNoteS = 0.0;    // the first note-on of any channel
        // The notated beat grid from the first note's bar to the last event: a quarter note,
        // a dotted quarter in 6/8, 9/8 and 12/8; inBar counts from 1 at each downbeat.
        struct Beat {
            double s;
            int inBar;
        };
        std::vector<Beat> beats;
        std::string error; // one sentence; empty when the file was read
    };

    // Note-ons of keys 35 and 36 on MIDI channel 10 (index 9) with a velocity above zero.
    // Hits closer than mergeS to the previous kept one are the same kick (layered or flammed).
    static Result read(const std::vector<std::uint8_t>& file, double mergeS = 0.03);
    static Result readFile(const std::string& path, double mergeS = 0.03);

    // Where the kicks sit against the notated beats when a file plays its notes a constant
    // time off the grid: the median offset of the kicks from their nearest beat, when most
    // kicks lie within 20 ms of it; 0 when it is under 15 ms or the kicks do not agree.
    static double gridOffsetS(const Result& song);
};

} // namespace zrv::bench
