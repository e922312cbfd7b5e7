#include "Playlist.h"

namespace zrv {

Playlist::Playlist(std::vector<Track> tracks) : tracks_(std::move(tracks)) {}

bool Playlist::next() {
    if (index_ + 1 >= tracks_.size())
        return false;
    ++index_;
    return true;
}

bool Playlist::previous() {
    if (index_ == 0)
        return false;
    --index_;
    return true;
}

} // namespace zrv
