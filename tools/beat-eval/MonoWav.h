#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zrv::bench {

// Mono 16-bit WAV files, the format every tool in the comparison reads alike.
class MonoWav {
public:
    struct Audio {
        std::vector<float> samples;
        int sampleRate = 0;
    };

    // Returns an error sentence, empty on success.
    static std::string write(const std::string& path, const std::vector<float>& samples,
                             int sampleRate);
    // Mixes any number of channels down to mono, as vishost does for its spectrum.
    static std::optional<Audio> read(const std::string& path);
    // read() for a command-line tool: says "TOOL: cannot read PATH" when it fails.
    static std::optional<Audio> readOrSay(const char* tool, const std::string& path);
};

} // namespace zrv::bench
