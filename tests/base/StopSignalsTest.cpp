#include "StopSignals.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>

namespace zrv {

namespace {

bool blocked(int signal) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

bool pending(int signal) {
    sigset_t set;
    sigpending(&set);
    return sigismember(&set, signal) == 1;
}

bool ready(const UniqueFd& fd) {
    pollfd p{fd.get(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

} // namespace

// A stop waits for the loop instead of killing the test, shows on the descriptor, and is
// taken at the end: were it left pending, putting the mask back would kill the test now.
TEST(StopSignals, AStopWaitsForTheLoopAndIsTakenAtTheEnd) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        ASSERT_FALSE(blocked(signal));
        {
            const StopSignals stops;
            EXPECT_TRUE(blocked(signal));
            const UniqueFd fd = stops.openDescriptor();
            ASSERT_TRUE(fd.valid());
            EXPECT_FALSE(ready(fd));
            ::raise(signal);
            EXPECT_TRUE(pending(signal));
            EXPECT_TRUE(ready(fd));
            EXPECT_TRUE(ready(fd)) << "nothing is read from the descriptor";
        }
        EXPECT_FALSE(blocked(signal));
        EXPECT_FALSE(pending(signal));
    }
}

// zrvsync blocks the stops in main() and again in its run: the run's end leaves them
// blocked, and one that came pending, for main's loop to see.
TEST(StopSignals, AnInnerOneLeavesTheOutersStopsAsTheyWere) {
    const StopSignals outer;
    const UniqueFd fd = outer.openDescriptor();
    {
        const StopSignals inner;
        ::raise(SIGTERM);
    }
    EXPECT_TRUE(blocked(SIGTERM));
    EXPECT_TRUE(pending(SIGTERM));
    EXPECT_TRUE(ready(fd));
}

// zrvparty also waits for SIGCHLD: blocked with the stops, yet no stop, and its children
// start with the mask from before.
TEST(StopSignals, AlsoBlockedIsNoStopAndTheMaskBeforeHasNeither) {
    ASSERT_FALSE(blocked(SIGCHLD));
    {
        const StopSignals stops({SIGCHLD});
        EXPECT_TRUE(blocked(SIGCHLD));
        EXPECT_EQ(sigismember(&stops.stops(), SIGCHLD), 0);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            EXPECT_EQ(sigismember(&stops.stops(), signal), 1);
            EXPECT_EQ(sigismember(&stops.maskBefore(), signal), 0);
        }
        EXPECT_EQ(sigismember(&stops.maskBefore(), SIGCHLD), 0);
    }
    EXPECT_FALSE(blocked(SIGCHLD));
}

} // namespace zrv
