#include "DeskBeatSender.h"

#include "LinkNames.h"
#include "RegisterWindowMessage.h"
#include "WindowMessaging.h"

namespace zrv {

DeskBeatSender::DeskBeatSender() : beatMessage_(RegisterWindowMessage(kBeatMessageName)) {}

DeskBeatSender::DeskBeatSender(std::chrono::milliseconds waitForRoom)
    : beatMessage_(RegisterWindowMessage(kBeatMessageName)), waitForRoom_(waitForRoom),
      waits_(true) {}

bool DeskBeatSender::postBeat(const std::function<void()>& whenFound) {
    return send(whenFound) != Outcome::NoDesk;
}

DeskBeatSender::Outcome DeskBeatSender::send(const std::function<void()>& whenFound) {
    // The kept socket first; if its desk has gone, one look for a desk started since.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!desk_) {
            desk_ = FindWindow(kControllerWindowTitle);
            if (!desk_)
                return Outcome::NoDesk;
        }
        const Posted posted = TryPostMessage(*desk_, beatMessage_, 1, 1, waitForRoom_);
        if (posted == Posted::Gone) {
            desk_.reset();
            continue;
        }
        if (whenFound)
            whenFound();
        // Not waiting, a beat the queue had no room for counts as sent: nobody looks.
        return posted == Posted::Taken || !waits_ ? Outcome::Sent : Outcome::NotTaken;
    }
    return Outcome::NoDesk;
}

bool DeskBeatSender::deskRunning() {
    return FindWindow(kControllerWindowTitle).has_value();
}

} // namespace zrv
