#pragma once

#include "MediaTransport.h"
#include "MprisService.h"
#include "ReportSink.h"

#include <QTimer>

namespace zrv {

// Our player on the session bus while it plays files or the demo, so the plug-in's keys
// and any other remote reach it. Changes the player makes by itself (a track ends, the
// list runs out) are published within a fraction of a second.
class PlayerRemote {
public:
    PlayerRemote(MediaTransport& player, ReportSink report);

private:
    MprisService service_;
    QTimer publishTimer_;
};

} // namespace zrv
