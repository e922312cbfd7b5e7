// Preloaded into vishost and zrvfollow by the music-to-light benchmark (LD_PRELOAD): passes
// every call of PulseAudio's stream API through unchanged and, after each write to the
// playback stream while the server plays it, notes on CLOCK_MONOTONIC how many frames the
// stream has been given and its latency at that moment: how long until the last of them is
// heard (what is queued in the client, the server and the sink, from the server's timing
// updates, interpolated).
// That places each sample of the track on the clock the desk's trace uses, without
// touching the players.
// Lines in $ZRV_PA_PROBE_LOG:
//   open RATE CHANNELS
//   latency NOW_US FRAMES_WRITTEN LATENCY_US   (negative: the sink has run past the end)
//   flush NOW_US FRAMES_WRITTEN                (what was queued is dropped)
//   seek NOW_US FRAMES_WRITTEN                 (a write not appended: the count no longer holds)
//   close NOW_US FRAMES_WRITTEN
#include <pulse/sample.h>
#include <pulse/stream.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <mutex>

namespace {

// The one piece of state an interposer cannot do without: where the real functions are,
// the log, and the playback stream being counted (the players have one at a time).
struct Probe {
    decltype(&pa_stream_connect_playback) realConnect = nullptr;
    decltype(&pa_stream_write) realWrite = nullptr;
    decltype(&pa_stream_flush) realFlush = nullptr;
    decltype(&pa_stream_disconnect) realDisconnect = nullptr;
    std::FILE* log = nullptr;
    std::mutex mutex;
    pa_stream* stream = nullptr;
    std::size_t frameBytes = 0;
    std::int64_t framesWritten = 0;
};

template <typename F> F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

Probe& probe() {
    static Probe instance;
    static std::once_flag once;
    std::call_once(once, [] {
        instance.realConnect =
            real<decltype(&pa_stream_connect_playback)>("pa_stream_connect_playback");
        instance.realWrite = real<decltype(&pa_stream_write)>("pa_stream_write");
        instance.realFlush = real<decltype(&pa_stream_flush)>("pa_stream_flush");
        instance.realDisconnect = real<decltype(&pa_stream_disconnect)>("pa_stream_disconnect");
        if (const char* path = std::getenv("ZRV_PA_PROBE_LOG")) {
            instance.log = std::fopen(path, "we");
            // A line per write, each whole in the file even if the player is killed.
            if (instance.log)
                std::setvbuf(instance.log, nullptr, _IOLBF, 0);
        }
    });
    return instance;
}

long long monotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// With the probe's mutex held.
void note(Probe& p, const char* what) {
    if (p.log)
        std::fprintf(p.log, "%s %lld %lld\n", what, monotonicUs(),
                     static_cast<long long>(p.framesWritten));
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int pa_stream_connect_playback(pa_stream* s, const char* dev,
                                                                      const pa_buffer_attr* attr,
                                                                      pa_stream_flags_t flags,
                                                                      const pa_cvolume* volume,
                                                                      pa_stream* sync_stream) {
    Probe& p = probe();
    const int result = p.realConnect(s, dev, attr, flags, volume, sync_stream);
    const pa_sample_spec* format = pa_stream_get_sample_spec(s);
    if (result == 0 && format) {
        const std::scoped_lock lock(p.mutex);
        p.stream = s;
        p.frameBytes = pa_frame_size(format);
        p.framesWritten = 0;
        if (p.log)
            std::fprintf(p.log, "open %u %u\n", format->rate,
                         static_cast<unsigned>(format->channels));
    }
    return result;
}

__attribute__((visibility("default"))) int pa_stream_write(pa_stream* s, const void* data,
                                                           size_t bytes, pa_free_cb_t free_cb,
                                                           int64_t offset, pa_seek_mode_t seek) {
    Probe& p = probe();
    const int result = p.realWrite(s, data, bytes, free_cb, offset, seek);
    const std::scoped_lock lock(p.mutex);
    if (result != 0 || s != p.stream || p.frameBytes == 0)
        return result;
    if (seek != PA_SEEK_RELATIVE || offset != 0)
        note(p, "seek");
    p.framesWritten += static_cast<std::int64_t>(bytes / p.frameBytes);
    // The caller holds the loop's lock, as the queries need. Until the server has said that
    // it plays the stream (while it prebuffers, starts the sink or has run dry) the latency
    // only counts what is queued, not when it will be heard: no line then.
    const pa_timing_info* timing = pa_stream_get_timing_info(s);
    pa_usec_t latency = 0;
    int negative = 0;
    if (p.log && timing && timing->playing && pa_stream_get_latency(s, &latency, &negative) == 0)
        std::fprintf(p.log, "latency %lld %lld %s%llu\n", monotonicUs(),
                     static_cast<long long>(p.framesWritten), negative ? "-" : "",
                     static_cast<unsigned long long>(latency));
    return result;
}

__attribute__((visibility("default"))) pa_operation*
pa_stream_flush(pa_stream* s, pa_stream_success_cb_t cb, void* userdata) {
    Probe& p = probe();
    pa_operation* result = p.realFlush(s, cb, userdata);
    const std::scoped_lock lock(p.mutex);
    if (s == p.stream)
        note(p, "flush");
    return result;
}

__attribute__((visibility("default"))) int pa_stream_disconnect(pa_stream* s) {
    Probe& p = probe();
    {
        const std::scoped_lock lock(p.mutex);
        if (s == p.stream) {
            note(p, "close");
            p.stream = nullptr;
        }
    }
    return p.realDisconnect(s);
}

} // extern "C"
