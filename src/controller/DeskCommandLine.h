#pragma once

#include "DeskCommand.h"
#include "OscEndpoint.h"
#include "ProgramCommandLine.h"
#include "RemoteEndpoint.h"
#include "SettingsFile.h"

#include <optional>
#include <string>
#include <vector>

namespace zrv {

// zrvdesk [--output parport[:DEVICE] | none | trace:PATH | ola[:UNIVERSE[:CHANNEL]]]...
//         [--patch FILE] [--osc [ADDR:]PORT] [--midi [PORT]] [--midi-map FILE|NAME]
//         [--midi-learn] [--remote [ADDR:]PORT] [--start COMMAND]... [--verbose] | -h | --help
//         | --version
struct DeskOptions {
    std::vector<std::string> outputs;     // every --output, in the order given
    std::string patch;                    // --patch: the fixture patch file of the ola outputs
    bool verbose = false;                 // also tell what needs no action, e.g. the scheduling
    std::optional<OscEndpoint> osc;       // --osc: where the OSC surface listens
    bool midi = false;                    // play the desk from MIDI controllers
    std::string midiPort;                 // --midi PORT: a part of the port names to take
    std::string midiMap;                  // --midi-map: a built-in map's name or a map file
    bool midiLearn = false;               // --midi-learn: touches go into the map file
    std::optional<RemoteEndpoint> remote; // --remote: where the web remote listens
    std::vector<DeskCommand> start; // every --start, carried out in order once the panel is up
};

class DeskCommandLine {
public:
    using Result = CommandLineResult<DeskOptions>;

    static Result parse(const std::vector<std::string>& args);
    // The [zrvdesk] settings first, then args over them.
    static Result parse(const SettingsFile::Result& settings, const std::vector<std::string>& args);
    static ProgramDescription description();
};

} // namespace zrv
