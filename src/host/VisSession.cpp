#include "VisSession.h"

namespace zrv {

VisSession::VisSession(VisModule& module, AudioFeed& feed, Scheduler& scheduler)
    : feed_(feed), driver_(module), pacer_(scheduler, [this] { return renderFrame(); }),
      samples_(SpectrumAnalyzer::kWindowSize) {}

VisSession::~VisSession() {
    stop();
}

int VisSession::start() {
    driver_.setAudioFormat(feed_.sampleRate(), feed_.channels());
    const int result = driver_.init();
    if (result == 0)
        pacer_.start();
    return result;
}

void VisSession::stop() {
    pacer_.stop();
    driver_.quit();
}

Millis VisSession::renderFrame() {
    // The format follows the track being played.
    driver_.setAudioFormat(feed_.sampleRate(), feed_.channels());
    feed_.copyHeard(samples_);
    const auto levels = analyzer_.analyze(samples_);
    ++frames_;
    return driver_.render(levels, samples_);
}

} // namespace zrv
