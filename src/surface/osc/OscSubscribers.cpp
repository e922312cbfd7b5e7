#include "OscSubscribers.h"

#include <algorithm>

namespace zrv {

OscSubscribers::Added OscSubscribers::subscribe(const OscEndpoint& peer) {
    Added added;
    added.isNew = !unsubscribe(peer);
    if (peers_.size() == kMax) {
        added.dropped = peers_.front();
        peers_.erase(peers_.begin());
    }
    peers_.push_back(peer);
    return added;
}

bool OscSubscribers::unsubscribe(const OscEndpoint& peer) {
    return std::erase(peers_, peer) > 0;
}

} // namespace zrv
