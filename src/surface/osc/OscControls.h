#pragma once

#include "DeskCommand.h"
#include "OscMessage.h"

#include <string>
#include <string_view>

namespace zrv {

// Every address of the desk starts with this.
inline constexpr std::string_view kOscPrefix = "/zrv/";

// What one OSC message asks of the desk.
struct OscRequest {
    enum class Kind {
        Command,     // carry out command
        Ignored,     // a button let go: the click happened on the press
        Subscribe,   // send the state to port (0: the port the message came from)
        Unsubscribe, // send no more to port (0: as for Subscribe)
        Refused,     // error says why
    };
    Kind kind = Kind::Ignored;
    DeskCommand command;
    int port = 0;
    std::string error; // a clause: "'/zrv/program' takes a whole number from 0 to 40, not 99"

    bool operator==(const OscRequest&) const = default;
};

// The controls' addresses: /zrv/<button> by component name or alias (a press; a value of
// 0 is the release, which only FLASH heeds), /zrv/flash and /zrv/Button25 with 1 or 0,
// /zrv/program, /zrv/speed and /zrv/audio with their number, /zrv/follow, /zrv/next and
// /zrv/beat; then /zrv/subscribe and /zrv/unsubscribe with an optional port. Numbers come
// as int or float (a float must be whole), true and false stand for 1 and 0. Names after
// the prefix are not case-sensitive, as in the desk's text commands.
OscRequest interpretOscMessage(const OscMessage& message);

} // namespace zrv
