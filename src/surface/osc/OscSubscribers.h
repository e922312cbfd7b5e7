#pragma once

#include "OscEndpoint.h"

#include <optional>
#include <vector>

namespace zrv {

// The clients that asked for the desk's state. UDP tells nobody when a tablet goes away,
// so the list is bounded: a subscriber beyond the bound pushes out the one that subscribed
// longest ago, and one whose host says its port is closed is dropped (gone()).
class OscSubscribers {
public:
    static constexpr std::size_t kMax = 8;

    struct Added {
        bool isNew = false;                 // false: it renewed its subscription
        std::optional<OscEndpoint> dropped; // pushed out to make room
    };
    Added subscribe(const OscEndpoint& peer);
    // False if peer was not subscribed.
    bool unsubscribe(const OscEndpoint& peer);

    // Oldest subscription first.
    const std::vector<OscEndpoint>& peers() const { return peers_; }
    bool empty() const { return peers_.empty(); }

private:
    std::vector<OscEndpoint> peers_;
};

} // namespace zrv
