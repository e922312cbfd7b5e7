#pragma once

#include "UniqueFd.h"

#include <cassert>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zrv {

// An eventfd that one thread raises and another's poll loop watches: readable from the
// first raise until the watcher takes it down. Raising never blocks.
class WakeSignal {
public:
    WakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) { assert(fd_.valid()); }

    // Any thread.
    void raise() const {
        const std::uint64_t one = 1;
        // Only a count no program reaches refuses: the signal is up then anyway.
        [[maybe_unused]] const auto written = ::write(fd_.get(), &one, sizeof one);
    }
    // The watcher's thread: down until the next raise.
    void take() const {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(fd_.get(), &count, sizeof count);
    }
    int descriptor() const { return fd_.get(); }

private:
    const UniqueFd fd_;
};

} // namespace zrv
