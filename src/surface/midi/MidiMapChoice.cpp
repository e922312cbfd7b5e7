#include "MidiMapChoice.h"

#include <sys/stat.h>

namespace zrv {

namespace {

constexpr const char* kLearnedHeader =
    "# MIDI map of zrvdesk: lines learned with --midi-learn, and your own.\n"
    "# See docs/midi-controllers.md for what a line says.\n";

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::string builtinNames() {
    std::string names;
    const auto& maps = builtinMidiMaps();
    for (std::size_t k = 0; k < maps.size(); ++k)
        names += (k == 0 ? "" : k + 1 == maps.size() ? " or " : ", ") + std::string(maps[k].name);
    return names;
}

} // namespace

std::string MidiMapChoice::userFile(const char* xdgConfigHome, const char* home) {
    if (xdgConfigHome && xdgConfigHome[0] == '/')
        return std::string(xdgConfigHome) + "/zrv1200/midi.map";
    return std::string(home ? home : "") + "/.config/zrv1200/midi.map";
}

MidiMapChoice MidiMapChoice::choose(const std::string& chosen, const std::string& userFile) {
    MidiMapChoice choice;
    const auto builtin = [](const BuiltinMidiMap& b) {
        auto parsed = MidiMapFile::parse(b.text, b.name);
        // The built-in maps are checked by the tests; one that does not read is a bug.
        return std::move(*parsed.map);
    };
    if (!chosen.empty()) {
        if (const BuiltinMidiMap* b = findBuiltinMidiMap(chosen)) {
            choice.maps.push_back(builtin(*b));
            choice.learnFile = userFile;
            choice.learnBase = std::string("# Learned over the built-in map ") + b->name +
                               " by zrvdesk --midi-learn.\n" + b->text;
            return choice;
        }
        if (chosen.find('/') == std::string::npos && !exists(chosen)) {
            choice.error = "--midi-map " + chosen + " is neither a built-in map (" +
                           builtinNames() + ") nor a file.";
            return choice;
        }
        auto read = MidiMapFile::read(chosen);
        if (!read.map) {
            choice.error = read.error;
            return choice;
        }
        choice.maps.push_back(std::move(*read.map));
        choice.learnFile = chosen;
        choice.learnBase = kLearnedHeader;
        return choice;
    }
    if (exists(userFile)) {
        auto read = MidiMapFile::read(userFile);
        if (!read.map) {
            choice.error = read.error;
            return choice;
        }
        choice.maps.push_back(std::move(*read.map));
    }
    for (const BuiltinMidiMap& b : builtinMidiMaps())
        choice.maps.push_back(builtin(b));
    choice.learnFile = userFile;
    choice.learnBase = kLearnedHeader;
    return choice;
}

} // namespace zrv
