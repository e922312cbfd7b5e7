#pragma once

#include "UniqueFd.h"

#include <utility>

namespace zrv {

// A found window: a datagram socket connected to that window's endpoint.
// Found afresh for every message, so a desk that restarts is found again.
class Window {
public:
    explicit Window(UniqueFd socket) : socket_(std::move(socket)) {}
    int socket() const { return socket_.get(); }

private:
    UniqueFd socket_;
};

} // namespace zrv
