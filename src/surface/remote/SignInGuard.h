#pragma once

#include "MonotonicTime.h"

#include <cstdint>
#include <map>
#include <optional>

namespace zrv {

// Slows down guessing of the access code: each address may get the code wrong a few times,
// then waits longer after each further wrong one (1 s, 2 s, 4 s ... up to a minute), and no
// code is even compared while it waits. A right code forgives its address.
class SignInGuard {
public:
    static constexpr int kFreeTries = 3;
    static constexpr Micros kLongestWait = Micros(60'000'000);
    // Addresses remembered at most; a new one pushes out the one heard from longest ago.
    static constexpr std::size_t kAddresses = 256;

    // How long address must wait before a code of it is compared; zero when it may try now.
    Micros waitFor(std::uint32_t address, MonoTime now) const;
    void wrong(std::uint32_t address, MonoTime now);
    void right(std::uint32_t address) { tries_.erase(address); }

private:
    struct Tries {
        int wrong = 0;
        MonoTime until{};
        MonoTime last{};
    };
    std::map<std::uint32_t, Tries> tries_;
};

// Messages a client may send: a burst of kBurst, then kPerSecond a second.
class RateBucket {
public:
    static constexpr double kPerSecond = 40;
    static constexpr double kBurst = 80;

    // false when the message is over the rate and is to be dropped.
    bool take(MonoTime now);

private:
    double tokens_ = kBurst;
    std::optional<MonoTime> last_;
};

} // namespace zrv
