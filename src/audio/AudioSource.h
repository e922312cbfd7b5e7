#pragma once

#include "AudioFeed.h"
#include "AudioOptions.h"
#include "FilePlayer.h"
#include "PulseCapture.h"
#include "ReportSink.h"

#include <functional>
#include <memory>
#include <string>

namespace zrv {

// What the plug-in hears, as the command line chose it: a capture of what the PC plays,
// or our own player with files or the demo. Without any choice it captures when a sound
// server is there and plays the demo silently otherwise.
class AudioSource {
public:
    struct OpenResult {
        std::unique_ptr<AudioSource> source;
        std::string error; // the capture the user asked for is not possible
    };

    static OpenResult open(const AudioOptions& options, const ReportSink& report);

    AudioFeed& feed() const;
    // Our own player, which a remote control may drive; null while capturing.
    FilePlayer* player() const { return player_.get(); }
    // The capture; null while our own player plays.
    PulseCapture* capture() const { return capture_.get(); }
    void start();
    std::string description() const { return description_; }

private:
    AudioSource() = default;

    std::unique_ptr<PulseCapture> capture_;
    std::unique_ptr<FilePlayer> player_;
    std::string description_;
};

} // namespace zrv
