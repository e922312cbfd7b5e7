// vishost's command line, as main() hands its argv to the parser.
//
// Input: one word a line, the program name left out.

#include "FuzzInput.h"

#include <CommandLine.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zrv;
    const auto parsed = CommandLine::parse(fuzz::wordsOf({data, size}));
    if (!parsed.asked.error.empty() || parsed.asked.request != ProgramCommandLine::Request::Run)
        return 0;
    const HostOptions& options = parsed.options;
    fuzz::expect(options.audio.mode != AudioOptions::Mode::Capture || options.audio.tracks.empty(),
                 "a capture plays no files");
    return 0;
}
