#pragma once

#include <cstdint>
#include <string>

namespace zrv::bench {

// One synthetic test track: a kick on every beat, optionally over a band's worth of
// other instruments, with an optional tempo change and an optional quiet passage.
struct TrackSpec {
    std::string name;
    double tempoBpm = 120.0;
    // From changeAtS on the track runs at this tempo; 0 keeps one tempo throughout.
    double secondTempoBpm = 0.0;
    double changeAtS = 0.0;
    // Bass line on the off-beats, hi-hats on the eighths and a noise bed under it all.
    bool fullMix = false;
    // Everything between these two times is played this many dB quieter.
    double quietFromS = 0.0;
    double quietToS = 0.0;
    double quietDb = 0.0;
    // Each beat is moved late by up to this much, so onsets fall anywhere between frames.
    double jitterMs = 0.0;
    double seconds = 60.0;
    std::uint32_t seed = 1;
};

} // namespace zrv::bench
