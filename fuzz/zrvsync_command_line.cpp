// zrvsync's command line, as main() hands Qt's arguments to the parser.
//
// Input: one word a line, the program name left out.

#include "FuzzInput.h"

#include <SyncCommandLine.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zrv;
    QStringList arguments{"zrvsync"};
    for (const std::string& word : fuzz::wordsOf({data, size}))
        arguments << QString::fromStdString(word);
    const auto parsed = SyncCommandLine::parse(arguments);
    if (!parsed.asked.error.empty() || parsed.asked.request != ProgramCommandLine::Request::Run)
        return 0;
    const SyncOptions& options = parsed.options;
    fuzz::expect(options.ahead >= Micros(0) && options.ahead <= Micros(500'000),
                 "--ahead is 0 to 500 ms");
    fuzz::expect(options.tcpPort >= 0 && options.tcpPort <= 65535, "an OS2L port is a TCP port");
    fuzz::expect(options.beatsPerBar >= 1, "a bar has a beat at least");
    if (options.note)
        fuzz::expect(options.note->channel >= 1 && options.note->channel <= 16 &&
                         options.note->note >= 0 && options.note->note <= 127,
                     "a beat note is a MIDI channel and note");
    return 0;
}
