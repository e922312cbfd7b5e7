#pragma once

#include "ProgramCommandLine.h"
#include "SettingsFile.h"
#include "SettingsWords.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace zrv {

// The settings file as every program finds it: $XDG_CONFIG_HOME/zrv1200/settings.
inline SettingsFile::Result readProgramSettings() {
    const char* home = std::getenv("HOME");
    const std::string path = SettingsFile::defaultPath(std::getenv("XDG_CONFIG_HOME"), home);
    if (path.empty())
        return {SettingsFile{}, {}};
    return SettingsFile::read(path, home ? home : "");
}

// A program's parse run over its settings and its command line together: the settings are
// the words of their options before the words given, so the program's own parser checks
// both and the command line wins. A setting the parser refuses is blamed on its line; what
// --print-settings prints is filled in. parse takes the words without the program's name
// and gives a CommandLineResult.
template <typename Parse>
auto parseWithSettings(const ProgramDescription& description,
                       const SettingsWords::Groups& overriding,
                       const SettingsFile::Result& settings, const std::vector<std::string>& args,
                       Parse parse) -> decltype(parse(args)) {
    using Result = decltype(parse(args));
    const auto refused = [](std::string sentence) {
        Result result;
        result.asked.error = std::move(sentence);
        result.asked.errorInFile = true;
        return result;
    };
    if (!settings.file)
        return refused(settings.error);
    const ProgramCommandLine cli(description);
    const auto shapes = cli.optionShapes(false);
    // The table is printed only of settings the program takes: they are read as for a run.
    std::vector<std::string> given;
    bool printSettings = false;
    bool arguments = false; // after "--", a word is no option
    for (const auto& word : args) {
        arguments = arguments || word == "--";
        if (!arguments && word == "--print-settings")
            printSettings = true;
        else
            given.push_back(word);
    }
    const auto joined =
        SettingsWords::join(description.name, shapes, overriding, *settings.file, given);
    if (!joined.error.empty())
        return refused(joined.error);
    Result result = parse(joined.words);
    if (!result.asked.error.empty()) {
        // The first setting that brings an error of its own is at fault; otherwise it is
        // the command line's.
        const std::string alone = parse({}).asked.error;
        std::vector<std::string> words;
        for (const auto& option : joined.inForce) {
            if (option.line == 0)
                continue;
            for (const auto& shape : shapes)
                if (shape.name == option.name) {
                    const auto more = SettingsWords::wordsOf(
                        shape, {option.name, option.value, !option.value.empty(), option.line});
                    words.insert(words.end(), more.begin(), more.end());
                }
            const std::string error = parse(words).asked.error;
            if (!error.empty() && error != alone)
                return refused("Bad settings " + settings.file->path() + ", line " +
                               std::to_string(option.line) + ": " + error);
        }
        return result;
    }
    if (printSettings && result.asked.request == ProgramCommandLine::Request::Run) {
        result.asked.request = ProgramCommandLine::Request::PrintSettings;
        result.asked.settingsTable =
            SettingsWords::table(description.name, shapes, joined.inForce, *settings.file);
    }
    return result;
}

} // namespace zrv
