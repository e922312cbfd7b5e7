#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace zrv {

// Turns repeated looks at "the newest N samples heard" into the stream of samples that
// arrived in between: the new window is laid over the last one at the shift where the two
// agree, trying the shift that the time passed suggests first. In digital silence every
// shift agrees and the guess is taken, which only adds or drops silence.
class SampleAligner {
public:
    explicit SampleAligner(std::size_t windowFrames);

    std::size_t windowFrames() const { return last_.size(); }
    // window: the newest samples now, windowFrames long. expectedNew: how many the clock
    // says have come since the last call. Returns the samples that are new.
    std::span<const float> next(std::span<const float> window, std::size_t expectedNew);

private:
    bool agreesAt(std::span<const float> window, std::size_t shift) const;

    std::vector<float> last_;
    bool primed_ = false;
};

} // namespace zrv
