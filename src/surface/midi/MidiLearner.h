#pragma once

#include "DeskCommand.h"
#include "MidiEvent.h"
#include "ReportSink.h"

#include <mutex>
#include <optional>
#include <string>

namespace zrv {

// Learn mode: the command the window ran last waits for the next touch of a controller,
// and the line mapping that control to it goes into the map file (in place of the line that
// mapped the control before, if any). The file is made, from baseText, when it is not there.
// heard() on the desk thread, touched() on the controller's; each takes the lock.
class MidiLearner {
public:
    MidiLearner(std::string file, std::string baseText, ReportSink report);

    void heard(const DeskCommand& command);
    void touched(const MidiEvent& event);

    const std::string& file() const { return file_; }

private:
    bool write(const std::string& text);

    const std::string file_;
    const std::string baseText_;
    const ReportSink report_;
    std::mutex mutex_;
    std::optional<DeskCommand> waiting_;
    bool hinted_ = false;
};

} // namespace zrv
