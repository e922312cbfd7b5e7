#pragma once

namespace zrv {

// Asks the kernel for a short time slice for the calling thread (Linux 6.12 and later
// honour it for ordinary threads). A thread with a short slice preempts a busy one as soon
// as it wakes, instead of waiting for that one's slice of a few milliseconds to end.
// Needs no privileges; where the kernel does not know the request, nothing changes.
void requestShortSlice();

} // namespace zrv
