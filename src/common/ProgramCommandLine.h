#pragma once

#include "SettingsWords.h"

#include <QCommandLineParser>

#include <string>
#include <utility>
#include <vector>

namespace zrv {

// What a program's command line looks like, written once: its --help text and its
// manual page are both made from it, so the two cannot tell different stories.
struct ProgramDescription {
    struct Option {
        std::vector<std::string> names; // "h" is -h, "output" is --output
        std::string valueName;          // empty: a switch
        std::string help;               // lines separated by '\n'
        std::string shownAs = {};       // how help shows it, when not "--name VALUE"
        bool hidden = false;            // parsed, not shown
    };
    struct Argument {
        std::string name; // as shown: "FILE..."
        std::string help;
    };

    std::string name;                      // "zrvdesk"
    std::string summary;                   // "the ZRV-1200 lighting desk", for NAME
    std::vector<std::string> synopsis;     // after the name, one usage form each
    std::string description;               // paragraphs separated by a blank line
    std::vector<Option> options;           // -h/--help and --version are added
    std::vector<Argument> arguments;       // positional arguments, if any
    std::vector<std::string> exitStatuses; // "0  ...", one line each
    std::string seeAlso;                   // "vishost(1), zrvbeat(1)"
    // Sections of the manual page only, after OPTIONS: {"AUDIO MODES", paragraphs}. A line
    // "* text" starts an item of a list, and the lines after it up to the next item or
    // blank line continue it.
    std::vector<std::pair<std::string, std::string>> manualSections = {};
};

// One command-line convention for every program: -h/--help and --version, the same help
// layout, and a usage error as "<name>: <sentence>" followed by the usage, exit status 2.
// The words are parsed by QCommandLineParser.
class ProgramCommandLine {
public:
    enum class Request { Run, Help, Version, ManPage, PrintSettings };
    struct Parsed {
        Request request = Request::Run;
        std::string error;         // not empty: a usage error, one sentence
        bool errorInFile = false;  // the error is the settings file's: no usage after it
        std::string settingsTable; // what --print-settings prints
    };

    explicit ProgramCommandLine(ProgramDescription description);

    // args excludes the program name. After a Run, parser() holds what was given.
    Parsed parse(const std::vector<std::string>& args);
    // The same for a program's whole argument list as Qt hands it, its name first.
    Parsed parseProgramArguments(const QStringList& arguments);
    const QCommandLineParser& parser() const { return parser_; }
    const ProgramDescription& description() const { return description_; }

    std::string usage() const; // the "Usage:" lines
    std::string help() const;  // what --help prints
    std::string manPage(const std::string& version) const;

    // Every option as the settings file sees it; those of the convention (help, version,
    // ...) only when withConvention.
    std::vector<OptionShape> optionShapes(bool withConvention) const;

    // Prints what a non-Run request or an error asks for and gives the exit status;
    // -1 when the program should go on and run.
    int answer(const Parsed& parsed, const std::string& version) const;

private:
    ProgramDescription description_;
    QCommandLineParser parser_;
};

// What a program's parse gives back: the convention's request (or a usage error) beside the
// program's own options, which mean something only when the request is Run. main() hands
// `asked` to ProgramCommandLine::answer once and runs on the options when that says so.
template <typename Options> struct CommandLineResult {
    ProgramCommandLine::Parsed asked;
    Options options;
};

} // namespace zrv
