#pragma once

#include <string>

namespace zrv {

// Where a sentence goes for a user who watches no terminal: a desktop notification, say.
// Callable from any thread; returns at once, the showing happens elsewhere.
class UserNotice {
public:
    virtual ~UserNotice() = default;
    virtual void show(const std::string& sentence) = 0;
};

} // namespace zrv
