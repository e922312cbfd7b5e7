#include "BeatVisModule.h"

namespace zrv {

BeatVisModule::BeatVisModule(TimerFactory& timers, BeatSender& desk, DetectorPanel& panel)
    : panel_(panel), detector_(timers, desk, panel), regulator_(timers, detector_, panel) {}

void BeatVisModule::Init() {
    panel_.showAndRaise();
    detector_.start();
    spectrumBitmap_.emplace(SpectrumPicture::kWidth, SpectrumPicture::kHeight);
}

int BeatVisModule::Render(SpectrumFrame spectrum) {
    // A frame that arrives after Quit (one still queued from another thread)
    // has no picture to go to and must not count as a beat.
    if (spectrumBitmap_) {
        SpectrumPicture::compose(*spectrumBitmap_, spectrum, detector_.threshold(),
                                 detector_.bandLeft(), detector_.bandRight());
        panel_.showFrame(*spectrumBitmap_);
        detector_.checkBand(spectrum);
    }
    return panel_.refreshPeriodMs();
}

void BeatVisModule::Quit() {
    spectrumBitmap_.reset();
    panel_.closePanel();
}

} // namespace zrv
