// zrvsync under a flood of idle OS2L connections: its run (runSync, on loopback) with the
// usual descriptor limit, 1000 idle connections, then one sender playing at 120 BPM. Prints
// the posts per beat the desk got (the beat after the last is vouched for, and posted too)
// and the run's share of a core.
//   os2l_flood_bench [IDLE [BEATS]]

#include <Os2lFlood.h>
#include <RuntimeDir.h>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

int main(int argc, char** argv) {
    zrv::test::Os2lFlood flood;
    flood.descriptorLimit = 1024;
    flood.idle = argc > 1 ? std::atoi(argv[1]) : 1000;
    flood.beats = argc > 2 ? std::atoi(argv[2]) : 40;
    flood.period = zrv::Millis(500);
    // This side holds the idle connections: more than the usual 1024 descriptors.
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);

    const zrv::test::RuntimeDir runtime;
    const auto figures = flood.run();
    if (!figures.ran || !figures.senderConnected) {
        std::fprintf(stderr, "os2l_flood_bench: the run %s.\n",
                     figures.ran ? "took no sender" : "did not start");
        return 1;
    }
    std::printf("| idle connections | descriptor limit | beats sent | posts | posts per beat | "
                "CPU (%% of a core) | lines said |\n|---|---|---|---|---|---|---|\n");
    std::printf("| %d | %d | %d | %d | %.3f | %.1f | %zu |\n", flood.idle, flood.descriptorLimit,
                flood.beats, figures.posts, double(figures.posts) / flood.beats,
                100 * figures.cpuShare, figures.said.size());
    return figures.exitStatus == 0 ? 0 : 1;
}
