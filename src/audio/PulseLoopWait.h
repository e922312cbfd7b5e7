#pragma once

#include "MonotonicTime.h"

struct pa_threaded_mainloop;

namespace zrv {

// With the loop locked: waits for the loop's next signal, and at the latest until the
// deadline, so no wait on the sound server is ever without a bound. Returns at once when
// the deadline has passed.
void waitOnLoopUntil(pa_threaded_mainloop* loop, MonoTime deadline);

} // namespace zrv
