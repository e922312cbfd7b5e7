#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zrv {

// One entry of the play list: a file, or the built-in demo groove.
struct Track {
    enum class Kind { File, Demo };
    Kind kind = Kind::File;
    std::string path; // empty for the demo

    static Track demo() { return {Kind::Demo, {}}; }
    static Track file(std::string path) { return {Kind::File, std::move(path)}; }
    std::string name() const { return kind == Kind::Demo ? "the built-in demo" : path; }
    bool operator==(const Track&) const = default;
};

// What the command line asks vishost to do.
struct HostOptions {
    enum class Action { Run, Help, Version, ListSources };
    enum class Audio { Default, Capture, Play };

    Action action = Action::Run;
    Audio audio = Audio::Default;
    std::optional<std::string> pluginPath;
    std::string captureSource; // empty: the monitor of the default output
    std::vector<Track> tracks;
};

} // namespace zrv
