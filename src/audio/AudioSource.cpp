#include "AudioSource.h"

#include "PulseOutput.h"
#include "SilentOutput.h"
#include "SndFileStream.h"

#include <cassert>

namespace zrv {

namespace {

// Empty when something in the list can be played; otherwise the one sentence that says why
// not, so a list of nothing ends at once instead of sitting in silence.
std::string nothingPlayable(const std::vector<Track>& tracks) {
    std::string firstError;
    for (const Track& track : tracks) {
        if (track.kind == Track::Kind::Demo)
            return {};
        auto opened = SndFileStream::open(track.path);
        if (opened.stream)
            return {};
        if (firstError.empty())
            firstError = std::move(opened.error);
    }
    if (tracks.size() == 1)
        return firstError;
    firstError.front() = 'c'; // "Cannot play ..." goes on after the semicolon
    return "None of the " + std::to_string(tracks.size()) + " files can be played; " + firstError;
}

} // namespace

AudioSource::OpenResult AudioSource::open(const AudioOptions& options, const ReportSink& report) {
    std::unique_ptr<AudioSource> source(new AudioSource);
    switch (options.mode) {
    case AudioOptions::Mode::Capture: {
        auto opened = PulseCapture::open(options.captureSource, report, options.captureFragmentMs);
        if (!opened.capture)
            return {nullptr, opened.error};
        source->capture_ = std::move(opened.capture);
        source->description_ =
            "listening to " + (options.captureSource.empty() ? std::string("what the PC plays")
                                                             : options.captureSource);
        break;
    }
    case AudioOptions::Mode::Default: {
        auto opened = PulseCapture::open({}, report, options.captureFragmentMs);
        if (opened.capture) {
            source->capture_ = std::move(opened.capture);
            source->description_ = "listening to what the PC plays";
        } else {
            report("No sound server to listen to; playing the built-in demo silently.");
            source->player_ = std::make_unique<FilePlayer>(
                Playlist({Track::demo()}), std::make_unique<SilentOutput>(), report);
            source->description_ = "playing the built-in demo";
        }
        break;
    }
    case AudioOptions::Mode::Play:
        if (auto error = nothingPlayable(options.tracks); !error.empty())
            return {nullptr, std::move(error)};
        source->player_ = std::make_unique<FilePlayer>(
            Playlist(options.tracks), std::make_unique<PulseOutput>(report), report);
        source->description_ =
            "playing " + (options.tracks.size() == 1
                              ? options.tracks.front().name()
                              : std::to_string(options.tracks.size()) + " tracks");
        break;
    }
    return {std::move(source), {}};
}

AudioFeed& AudioSource::feed() const {
    if (capture_)
        return *capture_;
    assert(player_);
    return *player_;
}

void AudioSource::start() {
    if (player_)
        player_->start();
}

} // namespace zrv
