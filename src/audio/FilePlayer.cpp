#include "FilePlayer.h"

#include "DemoGroove.h"
#include "MonoMix.h"
#include "SilentOutput.h"
#include "SndFileStream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace zrv {

namespace {

// A chunk is a span of time, not of frames: at a very low sample rate a fixed frame count
// would keep the worker away from commands (and from quitting) for minutes.
constexpr std::int64_t kChunkUs = 11'600; // 512 frames at 44.1 kHz
constexpr std::size_t kMaxChunkFrames = 8192;
constexpr std::size_t kRingFrames = 1 << 17;
// How far an endless track may be sought: far enough for anyone, short of overflowing any
// frame or microsecond count.
constexpr std::int64_t kEndlessSeekLimitUs = std::int64_t{366} * 24 * 3600 * 1'000'000;

constexpr std::int64_t kMaxUs = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinUs = std::numeric_limits<std::int64_t>::min();

// Remotes may send any offset; sums stick at the ends instead of wrapping.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? kMaxUs : kMinUs;
    return sum;
}

std::size_t chunkFrames(int sampleRate) {
    const std::int64_t frames = std::int64_t{sampleRate} * kChunkUs / 1'000'000;
    return static_cast<std::size_t>(std::clamp<std::int64_t>(frames, 1, kMaxChunkFrames));
}

// The frame at a point of the track: past the end is the end, before the start the start.
std::int64_t seekTarget(std::int64_t targetUs, const SampleStream& stream) {
    const std::int64_t rate = stream.sampleRate();
    const std::int64_t length = stream.lengthFrames();
    std::int64_t limitUs = kEndlessSeekLimitUs;
    if (length != SampleStream::kEndless) {
        // A length from a file's header may be anything.
        if (__builtin_mul_overflow(length / rate, 1'000'000, &limitUs))
            limitUs = kMaxUs;
        else
            limitUs += length % rate * 1'000'000 / rate;
    }
    const std::int64_t us = std::clamp<std::int64_t>(targetUs, 0, limitUs);
    const std::int64_t frame = us / 1'000'000 * rate + us % 1'000'000 * rate / 1'000'000;
    return length == SampleStream::kEndless ? frame : std::min(frame, length);
}

struct Opened {
    std::unique_ptr<SampleStream> stream;
    std::string error;
};

Opened openTrack(const Track& track) {
    if (track.kind == Track::Kind::Demo)
        return {std::make_unique<DemoGroove>(), {}};
    auto result = SndFileStream::open(track.path);
    return {std::move(result.stream), std::move(result.error)};
}

} // namespace

FilePlayer::FilePlayer(Playlist playlist, std::unique_ptr<AudioOutput> output, ReportSink report)
    : report_(std::move(report)), output_(std::move(output)), ring_(kRingFrames),
      playlist_(std::move(playlist)) {}

FilePlayer::~FilePlayer() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    {
        // The worker may be waiting on the sound device; it must not hold up the close.
        const std::lock_guard lock(outputSwap_);
        if (output_)
            output_->interrupt();
    }
    if (worker_.joinable())
        worker_.join();
}

void FilePlayer::start() {
    {
        const std::lock_guard lock(mutex_);
        status_ = Status::Playing;
    }
    if (!worker_.joinable())
        worker_ = std::thread([this] { run(); });
    wake_.notify_all();
}

void FilePlayer::play() {
    const std::lock_guard lock(mutex_);
    status_ = Status::Playing;
    wake_.notify_all();
}

void FilePlayer::pause() {
    const std::lock_guard lock(mutex_);
    if (status_ == Status::Playing)
        status_ = Status::Paused;
    wake_.notify_all();
}

void FilePlayer::stop() {
    const std::lock_guard lock(mutex_);
    status_ = Status::Stopped;
    reopen_ = true;
    positionUs_ = 0;
    wake_.notify_all();
}

void FilePlayer::next() {
    const std::lock_guard lock(mutex_);
    if (playlist_.next()) {
        reopen_ = true;
        positionUs_ = 0;
    }
    wake_.notify_all();
}

void FilePlayer::previous() {
    const std::lock_guard lock(mutex_);
    // At the first track this starts it over, as players do.
    playlist_.previous();
    reopen_ = true;
    positionUs_ = 0;
    wake_.notify_all();
}

void FilePlayer::seek(std::int64_t offsetUs) {
    const std::lock_guard lock(mutex_);
    pendingSeekUs_ = saturatingAdd(pendingSeekUs_, offsetUs);
    wake_.notify_all();
}

std::int64_t FilePlayer::positionUs() const {
    const std::lock_guard lock(mutex_);
    return positionUs_;
}

MediaTransport::Status FilePlayer::status() const {
    const std::lock_guard lock(mutex_);
    return status_;
}

double FilePlayer::volume() const {
    const std::lock_guard lock(mutex_);
    return volume_;
}

void FilePlayer::setVolume(double volume) {
    if (std::isnan(volume))
        return;
    const std::lock_guard lock(mutex_);
    volume_ = std::clamp(volume, 0.0, 1.0);
}

std::size_t FilePlayer::trackIndex() const {
    const std::lock_guard lock(mutex_);
    return playlist_.index();
}

std::optional<std::int64_t> FilePlayer::heardEnd() const {
    const std::lock_guard lock(mutex_);
    return clock_.heardFrame(monotonicNow());
}

void FilePlayer::fallBackToSilence(const std::string& reason) {
    if (!silent_)
        report_("No sound server to play to (" + reason + "); playing silently in real time.");
    silent_ = true;
    auto silent = std::make_unique<SilentOutput>();
    const std::lock_guard lock(outputSwap_);
    output_ = std::move(silent);
}

void FilePlayer::useFormat(const SampleStream& stream) {
    sampleRate_ = stream.sampleRate();
    channels_ = stream.channels();
    if (!output_)
        fallBackToSilence("no output");
    const std::string error = output_->open(stream.sampleRate(), stream.channels());
    if (!error.empty()) {
        fallBackToSilence(error);
        output_->open(stream.sampleRate(), stream.channels());
    }
}

// Opens the current track, or the first one after it that opens; the lock is released
// while files are opened. Null when none is left.
std::unique_ptr<SampleStream> FilePlayer::openPlayable(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        const Track track = playlist_.current();
        lock.unlock();
        Opened opened = openTrack(track);
        if (opened.stream) {
            const std::string problem = output_ ? output_->unplayable(opened.stream->sampleRate(),
                                                                      opened.stream->channels())
                                                : std::string();
            if (!problem.empty()) {
                report_("Cannot play " + track.path + ": " + problem + ".");
                opened.stream.reset();
            }
        }
        if (opened.stream)
            useFormat(*opened.stream);
        else if (!opened.error.empty())
            report_(opened.error);
        lock.lock();
        if (opened.stream)
            return std::move(opened.stream);
        if (!playlist_.next())
            return nullptr;
    }
}

std::size_t FilePlayer::playChunk(std::unique_lock<std::mutex>& lock, SampleStream& stream) {
    const auto channels = static_cast<std::size_t>(stream.channels());
    const std::size_t wanted = chunkFrames(stream.sampleRate());
    std::vector<float> interleaved(wanted * channels);
    std::vector<float> mono(wanted);
    const double volume = volume_;
    lock.unlock();

    const std::size_t frames = stream.read(interleaved);
    interleaved.resize(frames * channels);
    mono.resize(frames);
    mixToMono(interleaved, channels, mono);
    for (float& s : interleaved)
        s = static_cast<float>(s * volume);

    if (frames == 0) {
        lock.lock();
        return 0;
    }
    ring_.append(mono);
    if (!output_->write(interleaved)) {
        fallBackToSilence("the sound server stopped answering");
        output_->open(stream.sampleRate(), stream.channels());
        output_->write(interleaved);
    }
    const std::int64_t latencyUs = output_->latencyUs();
    played_.add(mono, stream.sampleRate(), monotonicNow() + Micros{latencyUs});
    const std::int64_t heardInTrack = std::max<std::int64_t>(
        0, stream.positionFrames() - latencyUs * stream.sampleRate() / 1'000'000);

    lock.lock();
    clock_.wrote(ring_.totalFrames(), Micros{latencyUs}, monotonicNow(), stream.sampleRate());
    positionUs_ = heardInTrack * 1'000'000 / stream.sampleRate();
    return frames;
}

void FilePlayer::flushOutput() {
    if (output_)
        output_->flush();
    played_.dropUnheard(monotonicNow());
}

void FilePlayer::run() {
    std::unique_ptr<SampleStream> stream;
    bool quiet = false; // output flushed and nothing heard
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (reopen_) {
            // A jump by command: drop what is queued of the old position.
            reopen_ = false;
            stream.reset();
            flushOutput();
        }
        if (status_ != Status::Playing) {
            if (!quiet) {
                flushOutput();
                clock_.stop();
                quiet = true;
            }
            wake_.wait(lock, [&] { return quit_ || reopen_ || status_ == Status::Playing; });
            continue;
        }
        if (!stream) {
            stream = openPlayable(lock);
            if (!stream) {
                // Nothing left to play: stand at the start of the list, as after Stop.
                playlist_.rewind();
                status_ = Status::Stopped;
                reopen_ = true;
                continue;
            }
            pendingSeekUs_ = 0;
            positionUs_ = 0;
        }
        if (pendingSeekUs_ != 0) {
            stream->seek(seekTarget(saturatingAdd(positionUs_, pendingSeekUs_), *stream));
            pendingSeekUs_ = 0;
            flushOutput();
        }
        quiet = false;
        const std::size_t frames = playChunk(lock, *stream);
        if (frames == 0 && !reopen_ && pendingSeekUs_ == 0) {
            stream.reset();
            if (!playlist_.next()) {
                playlist_.rewind();
                status_ = Status::Stopped;
                reopen_ = true;
            }
        }
    }
}

} // namespace zrv
