// The desk's commands in their text form, as a control message or a zrvctl command line
// brings them: read, then written back as zrvctl sends it, which must read the same.
//
// Input: the text of one command.

#include "FuzzInput.h"

#include <ControlMessage.h>
#include <DeskCommand.h>

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zrv;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = DeskCommand::parse(text);
    fuzz::expect(parsed.command.has_value() == parsed.error.empty(),
                 "a command is read or refused in one sentence");
    if (!parsed.command)
        return 0;
    const DeskCommand& command = *parsed.command;
    fuzz::expect(command.value <= DeskCommand::maxValue(command.kind), "a value within its kind");
    const std::string written = command.toText();
    fuzz::expect(!written.empty() && written.size() <= ControlMessage::kMaxText,
                 "the text form fits a control message");
    const auto again = DeskCommand::parse(written);
    fuzz::expect(again.command == command, "the text form reads back as the same command");
    return 0;
}
