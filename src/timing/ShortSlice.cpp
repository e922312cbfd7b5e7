#include "ShortSlice.h"

#include <linux/sched.h>
#include <linux/sched/types.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zrv {

void requestShortSlice() {
    constexpr unsigned long long kSliceNs = 500'000;
    sched_attr attr{};
    if (::syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0)
        return;
    if (attr.sched_policy != SCHED_NORMAL)
        return; // a real-time policy given by the user stays as it is
    attr.size = sizeof attr;
    attr.sched_runtime = kSliceNs;
    // Best effort: an old kernel may refuse it, and the timer still works.
    (void)::syscall(SYS_sched_setattr, 0, &attr, 0);
}

} // namespace zrv
