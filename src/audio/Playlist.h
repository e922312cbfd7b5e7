#pragma once

#include "AudioOptions.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace zrv {

// The tracks to play, in order, and which one is current.
class Playlist {
public:
    explicit Playlist(std::vector<Track> tracks);

    bool empty() const { return tracks_.empty(); }
    std::size_t size() const { return tracks_.size(); }
    std::size_t index() const { return index_; }
    const Track& current() const { return tracks_.at(index_); }

    // Moves to the following or the preceding track; false (and no move) at either end.
    bool next();
    bool previous();
    void rewind() { index_ = 0; }

private:
    std::vector<Track> tracks_;
    std::size_t index_ = 0;
};

} // namespace zrv
