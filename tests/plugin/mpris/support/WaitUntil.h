#pragma once

#include <functional>

namespace zrv::test {

// Handles events until done() holds; gives up after a generous while, for a peer that
// answers in its own time (a bus signal, another process). Returns done().
bool waitUntil(const std::function<bool()>& done);

} // namespace zrv::test
