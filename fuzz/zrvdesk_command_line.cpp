// zrvdesk's command line: the words read by its parser, then each --output value read as
// the desk reads it before opening anything.
//
// Input: one word a line, the program name left out.

#include "FuzzInput.h"

#include <DeskCommandLine.h>
#include <OutputFactory.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zrv;
    const auto parsed = DeskCommandLine::parse(fuzz::wordsOf({data, size}));
    if (!parsed.asked.error.empty() || parsed.asked.request != ProgramCommandLine::Request::Run)
        return 0;
    for (const std::string& value : parsed.options.outputs) {
        const ParsedOutput output = OutputChoice::parse(value);
        fuzz::expect(output.choice.has_value() == output.error.empty(),
                     "an --output value gives a choice or a sentence");
        if (output.choice && output.choice->kind == OutputChoice::Kind::Ola)
            fuzz::expect(output.choice->firstChannel >= 1 &&
                             output.choice->firstChannel <= OutputChoice::kLastFirstChannel,
                         "the eight DMX slots of ola:U:C lie within the universe");
    }
    return 0;
}
