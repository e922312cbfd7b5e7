#pragma once

#include "Timeline.h"

#include <optional>
#include <string>

namespace zrv {

// One protocol's clock as the program runs it: it tells the program through a callback
// whenever its state may have changed, and says in a few words what it hears.
// Threads: made, read and destroyed on the program's loop thread, where the callback runs
// too; a source with a thread of its own (JACK's, Link's) hands over to that loop.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual const ClockState& state() const = 0;
    virtual std::optional<double> bpm() const = 0;
    // For the status line: "MIDI clock", "Link, 2 peers", "OS2L, waiting".
    virtual std::string heard() const = 0;
};

} // namespace zrv
