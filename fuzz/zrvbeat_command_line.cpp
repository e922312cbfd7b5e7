// zrvbeat's command line, as main() hands its argv to the parser.
//
// Input: one word a line, the program name left out.

#include "FuzzInput.h"

#include <ZrvbeatOptions.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zrv;
    fuzz::Argv argv({data, size});
    const auto parsed = ZrvbeatOptions::parse(argv.get());
    if (parsed.asked.error.empty() && parsed.asked.request == ProgramCommandLine::Request::Run)
        fuzz::expect(parsed.options.intervalMs <= ZrvbeatOptions::kMaxIntervalMs,
                     "the interval between beats is at most an hour");
    return 0;
}
