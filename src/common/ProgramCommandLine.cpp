#include "ProgramCommandLine.h"

#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

namespace zrv {

namespace {

constexpr std::size_t kHelpColumnLimit = 28;

ProgramDescription::Option helpOption() {
    return {{"h", "help"}, "", "show this text and exit"};
}
ProgramDescription::Option versionOption() {
    return {{"version"}, "", "show the version and exit"};
}
ProgramDescription::Option printSettingsOption() {
    return {{"print-settings"},
            "",
            "show the settings in force, each with where it came\n"
            "from (the settings file's line, the command line or\n"
            "the default), and exit"};
}
// Only for the build, which writes the manual page from the same description.
ProgramDescription::Option manPageOption() {
    return {{"man-page"}, "", "write the manual page in roff", {}, true};
}

std::string dashed(const std::string& name) {
    return (name.size() == 1 ? "-" : "--") + name;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// "-h, --help" and "    --version" line up, as in most programs' help.
std::string shownAs(const ProgramDescription::Option& option) {
    if (!option.shownAs.empty())
        return option.shownAs;
    std::string text;
    const bool hasShort = option.names.front().size() == 1;
    if (!hasShort)
        text += "    ";
    for (std::size_t i = 0; i < option.names.size(); ++i)
        text += (i ? ", " : "") + dashed(option.names[i]);
    if (!option.valueName.empty())
        text += " " + option.valueName;
    return text;
}

std::string roffEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// A text line for roff: a leading dot or quote would be read as a request.
std::string roffLine(const std::string& line) {
    const std::string escaped = roffEscaped(line);
    if (!escaped.empty() && (escaped.front() == '.' || escaped.front() == '\''))
        return "\\&" + escaped;
    return escaped;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

ProgramCommandLine::ProgramCommandLine(ProgramDescription description)
    : description_(std::move(description)) {
    description_.options.push_back(helpOption());
    description_.options.push_back(versionOption());
    description_.options.push_back(printSettingsOption());
    description_.options.push_back(manPageOption());
    for (const auto& option : description_.options) {
        QStringList names;
        for (const auto& name : option.names)
            names << QString::fromStdString(name);
        QCommandLineOption qtOption(names, QString::fromStdString(option.help),
                                    QString::fromStdString(option.valueName));
        parser_.addOption(qtOption);
    }
}

ProgramCommandLine::Parsed ProgramCommandLine::parse(const std::vector<std::string>& args) {
    QStringList words{QString::fromStdString(description_.name)};
    for (const auto& arg : args)
        words << QString::fromStdString(arg);
    Parsed parsed;
    if (!parser_.parse(words)) {
        const QStringList unknown = parser_.unknownOptionNames();
        if (!unknown.isEmpty()) {
            parsed.error = "unknown option " + dashed(unknown.front().toStdString()) + ".";
        } else {
            // Qt's own sentence, e.g. "Missing value after '--count'.", in our lower case.
            std::string text = parser_.errorText().toStdString();
            if (!text.empty())
                text.front() =
                    static_cast<char>(std::tolower(static_cast<unsigned char>(text.front())));
            parsed.error = text;
        }
        return parsed;
    }
    if (parser_.isSet("help"))
        parsed.request = Request::Help;
    else if (parser_.isSet("version"))
        parsed.request = Request::Version;
    else if (parser_.isSet("man-page"))
        parsed.request = Request::ManPage;
    else if (parser_.isSet("print-settings"))
        parsed.request = Request::PrintSettings;
    return parsed;
}

ProgramCommandLine::Parsed ProgramCommandLine::parseProgramArguments(const QStringList& arguments) {
    std::vector<std::string> args;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(arguments[i].toStdString());
    return parse(args);
}

std::string ProgramCommandLine::usage() const {
    std::string text;
    const std::string lead = "Usage: ";
    for (std::size_t i = 0; i < description_.synopsis.size(); ++i) {
        text += (i == 0 ? lead : std::string(lead.size(), ' ')) + description_.name + " " +
                description_.synopsis[i] + "\n";
    }
    text += std::string(lead.size(), ' ') + description_.name + " -h | --help | --version\n";
    return text;
}

std::string ProgramCommandLine::help() const {
    std::string text = usage() + "\n" + description_.description + "\n";

    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& argument : description_.arguments)
        rows.emplace_back(argument.name, argument.help);
    for (const auto& option : description_.options)
        if (!option.hidden)
            rows.emplace_back(shownAs(option), option.help);
    std::size_t column = 0;
    // --print-settings, in every program, does not widen each program's own layout.
    const std::string printSettings = shownAs(printSettingsOption());
    for (const auto& row : rows)
        if (row.first.size() <= kHelpColumnLimit && row.first != printSettings)
            column = std::max(column, row.first.size());
    column += 4; // two before, two after

    text += "\nOptions:\n";
    for (const auto& [left, right] : rows) {
        std::string line = "  " + left;
        const auto helpLines = lines(right);
        for (std::size_t i = 0; i < helpLines.size(); ++i) {
            if (line.size() + 2 > column) {
                text += line + "\n";
                line.clear();
            }
            line.resize(column, ' ');
            text += line + helpLines[i] + "\n";
            line.clear();
        }
    }
    if (!description_.exitStatuses.empty()) {
        text += "\nExit status:\n";
        for (const auto& status : description_.exitStatuses)
            text += "  " + status + "\n";
    }
    return text;
}

std::string ProgramCommandLine::manPage(const std::string& version) const {
    const std::string& name = description_.name;
    std::string page =
        ".TH " + upper(name) + " 1 \"\" \"zrv1200 " + version + "\" \"User Commands\"\n";
    page += ".SH NAME\n" + name + " \\- " + roffEscaped(description_.summary) + "\n";
    page += ".SH SYNOPSIS\n";
    std::vector<std::string> forms = description_.synopsis;
    forms.push_back("-h | --help | --version");
    for (std::size_t i = 0; i < forms.size(); ++i)
        page += (i ? ".br\n" : "") + std::string(".B ") + name + "\n" + roffLine(forms[i]) + "\n";
    page += ".SH DESCRIPTION\n";
    for (const auto& line : lines(description_.description))
        page += line.empty() ? ".PP\n" : roffLine(line) + "\n";
    page += ".SH OPTIONS\n";
    const auto item = [&page](const std::string& term, const std::string& help) {
        page += ".TP\n.B " + roffEscaped(term) + "\n";
        // Several lines are a small table laid out by hand: keep them as written.
        const auto helpLines = lines(help);
        if (helpLines.size() > 1)
            page += ".nf\n";
        for (const auto& line : helpLines)
            page += roffLine(line) + "\n";
        if (helpLines.size() > 1)
            page += ".fi\n";
    };
    for (const auto& argument : description_.arguments)
        item(argument.name, argument.help);
    for (const auto& option : description_.options) {
        if (option.hidden)
            continue;
        std::string shown = shownAs(option);
        shown.erase(0, shown.find_first_not_of(' '));
        item(shown, option.help);
    }
    for (const auto& [heading, text] : description_.manualSections) {
        page += ".SH " + roffEscaped(upper(heading)) + "\n";
        for (const auto& line : lines(text)) {
            // Leading blanks would break the line in roff; items are indented by .IP.
            const std::string words =
                line.substr(std::min(line.find_first_not_of(' '), line.size()));
            if (words.empty())
                page += ".PP\n";
            else if (words.rfind("* ", 0) == 0)
                page += ".IP \\(bu 2\n" + roffLine(words.substr(2)) + "\n";
            else
                page += roffLine(words) + "\n";
        }
    }
    if (!description_.exitStatuses.empty()) {
        page += ".SH EXIT STATUS\n";
        for (std::size_t i = 0; i < description_.exitStatuses.size(); ++i)
            page += (i ? ".br\n" : "") + roffLine(description_.exitStatuses[i]) + "\n";
    }
    if (!description_.seeAlso.empty())
        page += ".SH SEE ALSO\n" + roffLine(description_.seeAlso) + "\n";
    return page;
}

std::vector<OptionShape> ProgramCommandLine::optionShapes(bool withConvention) const {
    std::vector<OptionShape> shapes;
    for (const auto& option : description_.options) {
        const std::string& name = option.names.back();
        const bool convention =
            name == "help" || name == "version" || name == "man-page" || name == "print-settings";
        if ((convention && !withConvention) || option.hidden)
            continue;
        OptionShape shape{name, OptionShape::Value::None};
        if (!option.valueName.empty())
            shape.value = OptionShape::Value::Required;
        else if (option.shownAs.find("[=") != std::string::npos)
            shape.value = OptionShape::Value::Equals;
        else if (option.shownAs.find(" [") != std::string::npos)
            shape.value = OptionShape::Value::NextWord;
        shapes.push_back(shape);
        if (option.names.size() > 1 && option.names.front().size() == 1)
            shapes.push_back({option.names.front(), shape.value});
    }
    return shapes;
}

int ProgramCommandLine::answer(const Parsed& parsed, const std::string& version) const {
    const std::string& name = description_.name;
    if (!parsed.error.empty() && parsed.errorInFile) {
        std::fputs((name + ": " + parsed.error + "\n").c_str(), stderr);
        return 2;
    }
    if (!parsed.error.empty()) {
        const std::string text = name + ": " + parsed.error + "\n" + usage() + "Run '" + name +
                                 " --help' for the options.\n";
        std::fputs(text.c_str(), stderr);
        return 2;
    }
    switch (parsed.request) {
    case Request::Run:
        return -1;
    case Request::Help:
        std::fputs(help().c_str(), stdout);
        return 0;
    case Request::Version:
        std::printf("%s %s\n", name.c_str(), version.c_str());
        return 0;
    case Request::ManPage:
        std::fputs(manPage(version).c_str(), stdout);
        return 0;
    case Request::PrintSettings:
        std::fputs(parsed.settingsTable.c_str(), stdout);
        return 0;
    }
    return -1;
}

} // namespace zrv
