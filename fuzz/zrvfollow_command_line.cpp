// zrvfollow's command line, as main() hands Qt's arguments to the parser.
//
// Input: one word a line, the program name left out.

#include "FuzzInput.h"

#include <FollowCommandLine.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zrv;
    QStringList arguments{"zrvfollow"};
    for (const std::string& word : fuzz::wordsOf({data, size}))
        arguments << QString::fromStdString(word);
    const auto parsed = FollowCommandLine::parse(arguments);
    if (parsed.asked.error.empty() && parsed.asked.request == ProgramCommandLine::Request::Run)
        fuzz::expect(parsed.options.ahead >= Micros(0) && parsed.options.ahead <= Micros(100'000),
                     "--ahead is 0 to 100 ms");
    return 0;
}
