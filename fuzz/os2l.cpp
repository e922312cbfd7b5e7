// What an OS2L sender writes to zrvsync's TCP port: reads cut into JSON messages by the
// framer, taken by the OS2L clock, whose state the beats and the clock passed on follow.
//
// Input: pieces of the byte stream, each one read after a gap in milliseconds; a gap of
// 0xFFFF is the sender going away (and the next piece a new one connecting).

#include "ClockFollowers.h"
#include "FuzzInput.h"

#include <Os2lClock.h>

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zrv;
    Os2lClock clock;
    Os2lFramer framer;
    fuzz::ClockFollowers followers;
    fuzz::TimedPieces pieces(std::span<const std::uint8_t>(data, size));
    while (const auto piece = pieces.next()) {
        if (piece->gap == 0xFFFF) {
            clock.lose();
            framer = Os2lFramer();
        } else {
            followers.advance(Micros(1000 * piece->gap));
        }
        const std::string_view bytes(reinterpret_cast<const char*>(piece->bytes.data()),
                                     piece->bytes.size());
        for (const std::string& message : framer.feed(bytes)) {
            fuzz::expect(message.size() <= Os2lFramer::kLongest && message.front() == '{' &&
                             message.back() == '}',
                         "the framer hands on whole objects only");
            clock.take(followers.now(), message);
        }
        if (const auto bpm = clock.bpm())
            fuzz::expect(*bpm >= 20.0 && *bpm <= 999.0, "the OS2L tempo is 20 to 999 BPM");
        followers.follow(clock.state());
        if (framer.overflowed()) {
            clock.lose();
            framer = Os2lFramer();
            followers.follow(clock.state());
        }
    }
    followers.advance(Micros(2'000'000));
    return 0;
}
