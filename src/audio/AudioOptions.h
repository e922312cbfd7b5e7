#pragma once

#include <string>
#include <utility>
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

// What a program that hears music is to listen to, as its command line chose it.
struct AudioOptions {
    enum class Mode { Default, Capture, Play };

    // What a capture hands over at once: smaller is heard sooner, larger wakes less often.
    static constexpr int kShortFragmentMs = 5;

    Mode mode = Mode::Default;
    std::string captureSource; // empty: the monitor of the default output
    int captureFragmentMs = kShortFragmentMs;
    std::vector<Track> tracks;
};

} // namespace zrv
