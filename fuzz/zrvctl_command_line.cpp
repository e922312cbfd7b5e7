// zrvctl's command line, as main() hands its argv to the parser, and the control message it
// then sends, as the desk's endpoint reads it.
//
// Input: one word a line, the program name left out.

#include "FuzzInput.h"

#include <ControlMessage.h>
#include <DeskCommand.h>
#include <ZrvctlOptions.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zrv;
    fuzz::Argv argv({data, size});
    const auto parsed = ZrvctlOptions::parse(argv.get());
    if (!parsed.asked.error.empty() || parsed.asked.request != ProgramCommandLine::Request::Run)
        return 0;
    const ZrvctlOptions& options = parsed.options;
    if (options.inMs)
        fuzz::expect(*options.inMs <= ZrvctlOptions::kMaxInMs, "--in is at most a second");
    fuzz::expect(!options.command.empty() && options.command.size() <= ControlMessage::kMaxText,
                 "the command fits a control message");
    const auto message = ControlMessage::command(options.command);
    const auto wire = message.toWire();
    fuzz::expect(ControlMessage::fromWire(wire) == message,
                 "the desk reads the message zrvctl sends");
    fuzz::expect(DeskCommand::parse(options.command).command.has_value(),
                 "the desk takes the command zrvctl sends");
    return 0;
}
