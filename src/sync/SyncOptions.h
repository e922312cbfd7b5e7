#pragma once

#include "ClockOutputs.h"
#include "MidiClockReader.h"

#include <MonotonicTime.h>

#include <optional>
#include <string>

namespace zrv {

// What zrvsync was asked to do.
struct SyncOptions {
    enum class Source { Link, Midi, Os2l };

    Source source = Source::Link;
    int beatsPerBar = 4;  // link:QUANTUM
    std::string midiPort; // midi:PORT, empty: every hardware MIDI input
    int tcpPort = 9996;   // os2l:TCP-PORT, 0: any free port
    std::optional<BeatNote> note;
    Micros ahead{0};
    ClockOutputOptions to; // --to midi[:PORT], --to link
};

} // namespace zrv
