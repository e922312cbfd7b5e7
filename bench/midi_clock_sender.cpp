// A MIDI beat clock sender with jitter of a known kind, for bench/sync.sh: on a JACK server,
// Start and then 24 clocks to the beat at BPM, each moved off its true moment by a random
// amount within ±JITTER ms (the true moments stay on a straight grid, unlike a sender whose
// intervals wander). Prints the true moment of each beat on CLOCK_MONOTONIC in us.
// Usage: midi_clock_sender BPM JITTER-MS SECONDS DESTINATION-PORT

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <thread>

namespace {

struct Sender {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    double periodMicros = 0; // between clocks
    double jitterMicros = 0;
    long long startMicros = 0; // JACK time of clock 0
    long long next = -1;       // the next clock to send; -1: Start not yet sent
    double nextOffset = 0;     // its offset from its true moment, drawn once
    std::atomic<long long> sent{0};
    std::atomic<bool> connected{false}; // a Start before the connection would go nowhere
    std::mt19937 random{2};
};

int process(jack_nframes_t frames, void* context) {
    auto* s = static_cast<Sender*>(context);
    void* buffer = jack_port_get_buffer(s->port, frames);
    jack_midi_clear_buffer(buffer);
    const jack_nframes_t first = jack_last_frame_time(s->client);
    const auto cycleStart = (long long)jack_frames_to_time(s->client, first);
    const auto cycleEnd = (long long)jack_frames_to_time(s->client, first + frames);
    if (s->next < 0) {
        if (!s->connected)
            return 0;
        jack_midi_data_t start = 0xFA;
        jack_midi_event_write(buffer, 0, &start, 1);
        s->startMicros = cycleEnd + 100'000;
        s->next = 0;
        return 0;
    }
    std::uniform_real_distribution<double> off(-s->jitterMicros, s->jitterMicros);
    for (;;) {
        const double due = double(s->startMicros) + double(s->next) * s->periodMicros;
        const double at = due + s->nextOffset;
        if (at >= double(cycleEnd))
            break;
        const double clamped = std::max(at, double(cycleStart));
        const auto frame = jack_nframes_t(
            std::min<double>(frames - 1, (clamped - double(cycleStart)) / 1e6 *
                                             double(jack_get_sample_rate(s->client))));
        jack_midi_data_t clock = 0xF8;
        jack_midi_event_write(buffer, frame, &clock, 1);
        ++s->next;
        s->nextOffset = off(s->random); // drawn once per clock, so none is biased early
        s->sent = s->next;
    }
    return 0;
}

long long micros(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return (long long)now.tv_sec * 1'000'000 + now.tv_nsec / 1000;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: midi_clock_sender BPM JITTER-MS SECONDS DESTINATION\n");
        return 2;
    }
    Sender s;
    const double bpm = std::atof(argv[1]);
    s.periodMicros = 60e6 / bpm / 24;
    s.jitterMicros = std::atof(argv[2]) * 1000;
    const double seconds = std::atof(argv[3]);
    s.client = jack_client_open("midi_clock_sender", JackNoStartServer, nullptr);
    if (!s.client)
        return 1;
    s.port = jack_port_register(s.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(s.client, process, &s);
    jack_activate(s.client);
    if (jack_connect(s.client, jack_port_name(s.port), argv[4]) != 0)
        return 1;
    s.connected = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const long long clocks = s.sent;
    // JACK's time to ours, as zrvsync carries it.
    const long long offset = micros(CLOCK_MONOTONIC) - (long long)jack_get_time();
    jack_client_close(s.client);
    for (long long beat = 0; beat * 24 < clocks; ++beat)
        std::printf("%lld\n",
                    s.startMicros + std::llround(double(beat * 24) * s.periodMicros) + offset);
    return 0;
}
