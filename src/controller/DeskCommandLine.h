#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zrv {

// zrvdesk [--output parport[:DEVICE] | none | trace:PATH] [--help] [--version]
struct DeskCommandLine {
    std::optional<std::string> output;
    bool help = false;
    bool version = false;
    std::string error; // not empty: a usage error, exit status 2

    static DeskCommandLine parse(const std::vector<std::string>& args);
    static const char* usage();
};

} // namespace zrv
