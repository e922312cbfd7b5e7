#include "ZrvctlOptions.h"

#include "ControlMessage.h"
#include "DeskCommand.h"

#include <charconv>

namespace zrv {

ProgramDescription ZrvctlOptions::description() {
    ProgramDescription d;
    d.name = "zrvctl";
    d.summary = "play the ZRV-1200 lighting desk from scripts and other programs";
    d.synopsis = {"COMMAND [WORD...]", "beat [--in MS]"};
    d.description =
        "Sends one command to the running ZRV-1200 Lighting Desk (zrvdesk), which carries it\n"
        "out exactly as the click on its panel it stands for. The commands:\n"
        "press BUTTON     click a button: Button1 ... Button29, or by name: blackout, next,\n"
        "                 speed+, speed-, auto-speed, auto-switch, invers+, invers-, man-invers,\n"
        "                 direct+, direct-, man-direction, audio+, audio-, keypad-speed,\n"
        "                 keypad-prog, 0 ... 9 (see zrvdesk(1))\n"
        "press flash      hold FLASH down; release flash lets it go\n"
        "program N        select program N (0 ... 40), as entered on the keypad\n"
        "speed N          set the speed level N (0 ... 9)\n"
        "audio N          set the audio mode N (0 ... 3) with AUDIO + and -\n"
        "follow           lights on the beat: no blackout, nothing inverted or reversed, a\n"
        "                 program running and audio mode 3\n"
        "next             the next program (N)\n"
        "beat             one beat; with --in MS, a beat that falls MS milliseconds from now,\n"
        "                 whose step the desk writes at that moment";
    d.options = {
        {{"in"}, "MS", "with beat: the beat falls MS milliseconds from now (0 ... 1000)"},
    };
    d.arguments = {{"COMMAND", "the command and its words, as above"}};
    d.exitStatuses = {"0  the desk took the command", "1  no desk window, or it took nothing",
                      "2  a mistake on the command line or in the command"};
    d.seeAlso = "zrvdesk(1), zrvbeat(1)";
    return d;
}

CommandLineResult<ZrvctlOptions> ZrvctlOptions::parse(std::span<char* const> args) {
    ProgramCommandLine cli(description());
    CommandLineResult<ZrvctlOptions> result;
    result.asked = cli.parse(std::vector<std::string>(args.begin(), args.end()));
    if (!result.asked.error.empty() || result.asked.request != ProgramCommandLine::Request::Run)
        return result;
    const QCommandLineParser& words = cli.parser();
    std::string command;
    for (const QString& word : words.positionalArguments()) {
        if (!command.empty())
            command += ' ';
        command += word.toStdString();
    }
    const auto parsed = DeskCommand::parse(command);
    if (!parsed.command) {
        result.asked.error = parsed.error;
        return result;
    }
    if (command.size() > ControlMessage::kMaxText) {
        result.asked.error = "the command is longer than the desk takes.";
        return result;
    }
    result.options.command = parsed.command->toText();
    if (words.isSet("in")) {
        if (parsed.command->kind != DeskCommand::Kind::Beat) {
            result.asked.error = "--in goes with beat only.";
            return result;
        }
        const std::string text = words.value("in").toStdString();
        std::uint32_t ms = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
        if (text.empty() || ec != std::errc{} || end != text.data() + text.size() ||
            ms > kMaxInMs) {
            result.asked.error = "--in takes a number of milliseconds from 0 to 1000.";
            return result;
        }
        result.options.inMs = ms;
    }
    return result;
}

} // namespace zrv
