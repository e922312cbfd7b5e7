#pragma once

#include "SyncOptions.h"

#include <BeatSender.h>
#include <ReportSink.h>

#include <functional>

namespace zrv {

// Runs zrvsync until SIGINT, SIGTERM or SIGHUP: the chosen clock, the beats it fires to desk
// and the status line, which (as a sentence where it changes) says whether deskRunning.
// Returns the exit status.
int runSync(const SyncOptions& options, BeatSender& desk, const std::function<bool()>& deskRunning,
            const ReportSink& report);

} // namespace zrv
