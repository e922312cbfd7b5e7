#pragma once

#include "SettingsFile.h"

#include <string>
#include <vector>

namespace zrv {

// How an option of a command line takes its value, so that a setting can be written as the
// words the program's own parser reads, and the words given can be told apart.
struct OptionShape {
    enum class Value {
        None,     // a switch: --verbose
        Required, // --output ola
        NextWord, // --midi [PORT]: the next word unless it starts with '-'
        Equals,   // --midi-clock[=PORT]
    };
    std::string name; // without dashes; a single letter is a short option
    Value value = Value::None;
};

// The settings of one program joined to its command line: each setting becomes the words of
// its option, placed before the words given, so one parser reads both and the command line
// overrides the file. A setting of an option the command line gives is left out, and so is
// every setting of a group one of whose options it gives (such as --beats and --kicks).
class SettingsWords {
public:
    // An option in force and where it came from.
    struct InForce {
        std::string name;     // "" for an argument that is no option
        std::string value;    // as given; empty for a switch
        std::string origin;   // "PATH:LINE" or "command line"
        std::size_t line = 0; // the settings file's line; 0 for the command line
    };
    struct Joined {
        std::vector<std::string> words; // the file's, then the command line's
        std::vector<InForce> inForce;   // in the same order
        std::string error;              // a setting that is no option: one sentence, its line
    };

    // "" in a group stands for the arguments that are no options (files to play, ...).
    using Groups = std::vector<std::vector<std::string>>;

    static Joined join(const std::string& program, const std::vector<OptionShape>& options,
                       const Groups& groups, const SettingsFile& file,
                       const std::vector<std::string>& args);
    // The words of one setting, as join() puts them in.
    static std::vector<std::string> wordsOf(const OptionShape& shape, const Setting& setting);
    // The options the words give, as the program's parser would split them.
    static std::vector<InForce> split(const std::vector<OptionShape>& options,
                                      const std::vector<std::string>& args);
    // A table of what is in force, for --print-settings; options is every option the
    // program has, so that those left at their defaults are shown too.
    static std::string table(const std::string& program, const std::vector<OptionShape>& options,
                             const std::vector<InForce>& inForce, const SettingsFile& file);
};

} // namespace zrv
