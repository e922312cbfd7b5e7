#pragma once

#include "MidiMap.h"

#include <string>
#include <vector>

namespace zrv {

// The maps a desk plays its controllers by, and where learn mode writes:
// - --midi-map NAME: that built-in map; learning writes the user's map file, starting from
//   the built-in map's text;
// - --midi-map FILE: that file, which learning writes too;
// - neither: the user's map file where there is one, then every built-in map, each port
//   taking the first whose match fits it; learning writes the user's map file.
struct MidiMapChoice {
    std::vector<MidiMap> maps;
    std::string learnFile;
    std::string learnBase; // what the learn file starts from when it is not there yet
    std::string error;     // one sentence; the rest is empty then

    static MidiMapChoice choose(const std::string& chosen, const std::string& userFile);
    // $XDG_CONFIG_HOME/zrv1200/midi.map, or ~/.config/zrv1200/midi.map; given the two
    // variables' values (nullptr: not set).
    static std::string userFile(const char* xdgConfigHome, const char* home);
};

} // namespace zrv
