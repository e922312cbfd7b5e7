#include "PulseLoopWait.h"

#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <chrono>

namespace zrv {

void waitOnLoopUntil(pa_threaded_mainloop* loop, MonoTime deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - monotonicNow());
    if (left.count() <= 0)
        return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    timeval at{};
    pa_timeval_add(pa_gettimeofday(&at), static_cast<pa_usec_t>(left.count()));
    pa_time_event* alarm = api->time_new(
        api, &at,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* waiting) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(waiting), 0);
        },
        loop);
    pa_threaded_mainloop_wait(loop);
    api->time_free(alarm);
}

} // namespace zrv
