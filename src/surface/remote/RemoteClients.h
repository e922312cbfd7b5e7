#pragma once

#include "DeskCommand.h"
#include "MonotonicTime.h"
#include "SignInGuard.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zrv {

// The phones connected to the remote and what their messages do. FLASH is held while any
// of them holds it and let go when the last one lets go, or goes away: a phone that drops
// off the network while holding it must not leave the lights strobing. Messages over a
// phone's rate are dropped; one that keeps sending what is dropped or refused is shut out.
// Not thread-safe; the adapter's thread only.
class RemoteClients {
public:
    using Id = std::uint64_t;
    static constexpr std::size_t kMaxClients = 32;
    // Messages dropped or refused before the phone is shut out.
    static constexpr int kStrikes = 100;

    // nullopt when kMaxClients are connected already.
    std::optional<Id> join();

    struct Outcome {
        std::vector<DeskCommand> commands; // to the desk, in order
        std::string others;                // to every other phone, when not empty
        std::string refused;               // why the message was refused, when it was
        bool shutOut = false;              // close the phone's socket
    };
    Outcome message(Id client, std::string_view text, MonoTime now);
    // The phone's socket has closed: what the desk must be sent for it.
    std::vector<DeskCommand> leave(Id client);

    std::size_t size() const { return clients_.size(); }
    bool flashHeld() const { return holders_ > 0; }

private:
    struct Client {
        RateBucket rate;
        bool holdingFlash = false;
        int strikes = 0;
    };
    std::vector<DeskCommand> hold(Client& client, bool down);
    Outcome strike(Client& client, std::string why);

    std::map<Id, Client> clients_;
    Id next_ = 1;
    int holders_ = 0;
};

// Tells a refusal in one sentence per client, not one per packet: the first refusal of an
// address is told, later ones only counted until a minute has passed since the last told.
class RefusalTeller {
public:
    static constexpr Micros kQuiet = Micros(60'000'000);
    static constexpr std::size_t kAddresses = 256;

    // The sentence to tell now, or empty when this one is only counted.
    std::string refused(std::uint32_t address, const std::string& why, MonoTime now);

private:
    struct Told {
        MonoTime at;
        std::uint64_t untold = 0;
    };
    std::map<std::uint32_t, Told> told_;
};

} // namespace zrv
