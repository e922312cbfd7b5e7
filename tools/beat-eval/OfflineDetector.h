#pragma once

#include <vector>

namespace zrv::bench {

// Runs the plug-in's detector and tempo regulation over a whole track on the virtual
// clock, as fast as the machine goes: frames paced like vishost paces them, each with
// vishost's spectrum of the newest 1152 samples at that moment. A beat is dated by the
// frame that reported it, which is when the desk would get it.
class OfflineDetector {
public:
    static std::vector<double> beatTimesS(const std::vector<float>& mono, int sampleRate,
                                          int desiredTempoBpm);
};

} // namespace zrv::bench
