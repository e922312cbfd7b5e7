#pragma once

#include "SyncOptions.h"

#include <BeatSender.h>
#include <ReportSink.h>

namespace zrv {

// Runs zrvsync until SIGINT, SIGTERM or SIGHUP: the chosen clock, the beats it fires and the
// status line. Returns the exit status.
int runSync(const SyncOptions& options, BeatSender& desk, const ReportSink& report);

} // namespace zrv
