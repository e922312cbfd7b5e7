#pragma once

#include "DeskCommand.h"

#include <optional>
#include <string>
#include <string_view>

namespace zrv {

// What a phone sends: one JSON object a message, {"do": "<command>"} with a command in the
// desk's text form ("press blackout", "press flash", "release flash", "program 7", "speed 5",
// "audio 3", "follow", "beat"). Anything else is refused with the reason.
struct RemoteMessage {
    static constexpr std::size_t kMaxBytes = 512;

    std::optional<DeskCommand> command;
    std::string why; // when command is empty

    static RemoteMessage parse(std::string_view text);
};

} // namespace zrv
