// MIDI beat clock as JACK hands it to zrvsync: bytes at their moments, read by the clock
// reader, whose state the beats and the clock passed on follow.
//
// Input: a first byte with bit 7 set asks for a beat note (channel from its low nibble, the
// note in the next byte); then pieces of bytes, each after a gap in units of 100 us.

#include "ClockFollowers.h"
#include "FuzzInput.h"

#include <MidiClockReader.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zrv;
    std::span<const std::uint8_t> input(data, size);
    if (input.empty())
        return 0;
    std::optional<BeatNote> note;
    if (input[0] & 0x80) {
        if (input.size() < 2)
            return 0;
        note = BeatNote{(input[0] & 0x0F) + 1, input[1] & 0x7F};
        input = input.subspan(2);
    } else {
        input = input.subspan(1);
    }

    MidiClockReader reader(note);
    fuzz::ClockFollowers followers;
    fuzz::TimedPieces pieces(input);
    while (const auto piece = pieces.next()) {
        followers.advance(Micros(100 * piece->gap));
        reader.feed(followers.now(), piece->bytes);
        if (const auto bpm = reader.bpm())
            fuzz::expect(*bpm >= 20.0 && *bpm <= 999.0, "the reader's tempo is 20 to 999 BPM");
        followers.follow(reader.state());
    }
    followers.advance(Micros(2'000'000));
    return 0;
}
