// zrvbeat's command line, as main() hands its argv to the parser.
//
// Input: one word a line, the program name left out.

#include "FuzzInput.h"

#include <ZrvbeatOptions.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zrv;
    std::vector<std::string> words = fuzz::wordsOf({data, size});
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    const auto parsed = ZrvbeatOptions::parse(argv);
    if (parsed.asked.error.empty() && parsed.asked.request == ProgramCommandLine::Request::Run)
        fuzz::expect(parsed.options.intervalMs <= ZrvbeatOptions::kMaxIntervalMs,
                     "the interval between beats is at most an hour");
    return 0;
}
