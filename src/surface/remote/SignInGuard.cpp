#include "SignInGuard.h"

#include <algorithm>

namespace zrv {

Micros SignInGuard::waitFor(std::uint32_t address, MonoTime now) const {
    const auto it = tries_.find(address);
    if (it == tries_.end() || it->second.until <= now)
        return Micros(0);
    return it->second.until - now;
}

void SignInGuard::wrong(std::uint32_t address, MonoTime now) {
    if (!tries_.contains(address) && tries_.size() >= kAddresses) {
        const auto oldest = std::min_element(tries_.begin(), tries_.end(), [](auto& a, auto& b) {
            return a.second.last < b.second.last;
        });
        tries_.erase(oldest);
    }
    Tries& t = tries_[address];
    ++t.wrong;
    t.last = now;
    if (t.wrong >= kFreeTries) {
        const int doublings = std::min(t.wrong - kFreeTries, 6);
        t.until = now + std::min(Micros(1'000'000) * (1 << doublings), kLongestWait);
    }
}

bool RateBucket::take(MonoTime now) {
    if (last_)
        tokens_ = std::min(kBurst, tokens_ + double((now - *last_).count()) * kPerSecond / 1e6);
    last_ = now;
    if (tokens_ < 1)
        return false;
    tokens_ -= 1;
    return true;
}

} // namespace zrv
