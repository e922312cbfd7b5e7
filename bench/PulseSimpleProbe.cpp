// Preloaded into vishost by the music-to-light benchmark (LD_PRELOAD): passes every call
// of the PulseAudio simple API through unchanged and notes, on CLOCK_MONOTONIC, how many
// frames had been written when the server reported its latency. That places each sample
// of the track on the clock the desk's trace uses, without touching vishost itself.
// Lines in $ZRV_PA_PROBE_LOG:
//   open RATE CHANNELS
//   latency NOW_US FRAMES_WRITTEN LATENCY_US
//   flush NOW_US FRAMES_WRITTEN
#include <pulse/sample.h>
#include <pulse/simple.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace {

// The one piece of state an interposer cannot do without: where the real functions
// are, the log, and the running frame count of the stream (vishost has one at a time).
struct Probe {
    decltype(&pa_simple_new) realNew = nullptr;
    decltype(&pa_simple_write) realWrite = nullptr;
    decltype(&pa_simple_get_latency) realLatency = nullptr;
    decltype(&pa_simple_flush) realFlush = nullptr;
    std::FILE* log = nullptr;
    std::size_t frameBytes = 0;
    std::int64_t framesWritten = 0;
};

Probe& probe() {
    static Probe instance = [] {
        Probe p;
        p.realNew = reinterpret_cast<decltype(&pa_simple_new)>(dlsym(RTLD_NEXT, "pa_simple_new"));
        p.realWrite = reinterpret_cast<decltype(&pa_simple_write)>(dlsym(RTLD_NEXT, "pa_simple_write"));
        p.realLatency =
            reinterpret_cast<decltype(&pa_simple_get_latency)>(dlsym(RTLD_NEXT, "pa_simple_get_latency"));
        p.realFlush = reinterpret_cast<decltype(&pa_simple_flush)>(dlsym(RTLD_NEXT, "pa_simple_flush"));
        if (const char* path = std::getenv("ZRV_PA_PROBE_LOG"))
            p.log = std::fopen(path, "we");
        return p;
    }();
    return instance;
}

long long monotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) pa_simple*
pa_simple_new(const char* server, const char* name, pa_stream_direction_t dir, const char* dev,
              const char* stream_name, const pa_sample_spec* ss, const pa_channel_map* map,
              const pa_buffer_attr* attr, int* error) {
    Probe& p = probe();
    pa_simple* stream = p.realNew(server, name, dir, dev, stream_name, ss, map, attr, error);
    if (stream && dir == PA_STREAM_PLAYBACK) {
        p.frameBytes = pa_frame_size(ss);
        p.framesWritten = 0;
        if (p.log) {
            std::fprintf(p.log, "open %u %u\n", ss->rate, static_cast<unsigned>(ss->channels));
            std::fflush(p.log);
        }
    }
    return stream;
}

__attribute__((visibility("default"))) int pa_simple_write(pa_simple* s, const void* data,
                                                           size_t bytes, int* error) {
    Probe& p = probe();
    const int result = p.realWrite(s, data, bytes, error);
    if (result == 0 && p.frameBytes > 0)
        p.framesWritten += static_cast<std::int64_t>(bytes / p.frameBytes);
    return result;
}

__attribute__((visibility("default"))) pa_usec_t pa_simple_get_latency(pa_simple* s, int* error) {
    Probe& p = probe();
    const pa_usec_t latency = p.realLatency(s, error);
    if (p.log && latency != static_cast<pa_usec_t>(-1)) {
        std::fprintf(p.log, "latency %lld %lld %llu\n", monotonicUs(),
                     static_cast<long long>(p.framesWritten), static_cast<unsigned long long>(latency));
        std::fflush(p.log);
    }
    return latency;
}

__attribute__((visibility("default"))) int pa_simple_flush(pa_simple* s, int* error) {
    Probe& p = probe();
    const int result = p.realFlush(s, error);
    if (p.log) {
        std::fprintf(p.log, "flush %lld %lld\n", monotonicUs(), static_cast<long long>(p.framesWritten));
        std::fflush(p.log);
    }
    return result;
}

} // extern "C"
