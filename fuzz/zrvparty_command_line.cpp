// zrvparty's command line: which beat source, and the words it passes on to it.
//
// Input: one word a line, the program name left out.

#include "FuzzInput.h"

#include <PartyCommandLine.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zrv;
    const auto parsed = PartyOptions::parse(fuzz::wordsOf({data, size}));
    if (parsed.asked.error.empty() && parsed.asked.request == ProgramCommandLine::Request::Run)
        fuzz::expect(parsed.options.source == "vishost" || parsed.options.source == "zrvfollow" ||
                         parsed.options.source == "zrvsync",
                     "the beat source is one of the three programs");
    return 0;
}
