#include "DeskBeatSender.h"

#include "ControlMessage.h"
#include "LinkNames.h"
#include "RegisterWindowMessage.h"
#include "WindowMessage.h"
#include "WindowMessaging.h"

namespace zrv {

DeskBeatSender::DeskBeatSender() : beatMessage_(RegisterWindowMessage(kBeatMessageName)) {}

DeskBeatSender::DeskBeatSender(std::chrono::milliseconds waitForRoom)
    : beatMessage_(RegisterWindowMessage(kBeatMessageName)), waitForRoom_(waitForRoom),
      waits_(true) {}

bool DeskBeatSender::postBeat(const std::function<void()>& whenFound) {
    return send(whenFound) != Outcome::NoDesk;
}

bool DeskBeatSender::postBeatAt(MonoTime due, const std::function<void()>& whenFound) {
    return sendTimed(due, whenFound) != Outcome::NoDesk;
}

DeskBeatSender::Outcome DeskBeatSender::send(const std::function<void()>& whenFound) {
    return deliver(WindowMessage{beatMessage_, 1, 1}.toWire(), whenFound);
}

DeskBeatSender::Outcome DeskBeatSender::sendTimed(MonoTime due,
                                                  const std::function<void()>& whenFound) {
    const auto dueUs = std::chrono::duration_cast<Micros>(due.time_since_epoch()).count();
    return deliver(ControlMessage::timedBeat(dueUs).toWire(), whenFound);
}

DeskBeatSender::Outcome DeskBeatSender::deliver(std::span<const std::byte> wire,
                                                const std::function<void()>& whenFound) {
    // The kept socket first; if its desk has gone, one look for a desk started since.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!desk_) {
            desk_ = FindWindow(kControllerWindowTitle);
            if (!desk_)
                return Outcome::NoDesk;
        }
        const Posted posted = TryPostDatagram(*desk_, wire, waitForRoom_);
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

DeskCommandSender::Outcome DeskCommandSender::send(std::string_view text) const {
    const auto desk = FindWindow(kControllerWindowTitle);
    if (!desk)
        return Outcome::NoDesk;
    const auto wire = ControlMessage::command(std::string(text)).toWire();
    return PostDatagramWaiting(*desk, wire, waitForRoom_) ? Outcome::Sent : Outcome::NotTaken;
}

bool DeskBeatSender::deskRunning() {
    return FindWindow(kControllerWindowTitle).has_value();
}

} // namespace zrv
