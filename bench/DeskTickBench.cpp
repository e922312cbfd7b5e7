// One step of the chase with the 'none' output: the cost the step timer adds to
// every period.
#include "Desk.h"
#include "NullOutput.h"
#include "VirtualClock.h"

#include <benchmark/benchmark.h>

namespace {

void BM_zrvTimerTimer(benchmark::State& state) {
    zrv::VirtualClock clock;
    zrv::NullOutput port;
    zrv::Desk desk(port, clock, clock, 0xC000);
    // A long program, both cycles and the switch, so wraps and scans are part of the mix.
    desk.Button2Click();
    desk.ProcessTastatur(2);
    desk.ProcessTastatur(9);
    desk.Button18Click();
    desk.Button21Click();
    int ticks = 0;
    for (auto _ : state) {
        if (++ticks % 64 == 0)
            desk.switchtimerTimer();
        desk.zrvTimerTimer();
        benchmark::DoNotOptimize(desk.state().outputByte);
    }
}
BENCHMARK(BM_zrvTimerTimer);

} // namespace

BENCHMARK_MAIN();
