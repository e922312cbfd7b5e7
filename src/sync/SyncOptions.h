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
    // Where the OS2L server listens, and whether it says so over DNS-SD: the LAN for
    // VirtualDJ on another PC; the tests keep it to this machine.
    std::string os2lAddress = "0.0.0.0";
    bool announceOs2l = true;
    std::optional<BeatNote> note;
    Micros ahead{0};
    ClockOutputOptions to; // --to midi[:PORT], --to link
};

} // namespace zrv
