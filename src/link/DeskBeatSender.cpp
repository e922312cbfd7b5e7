#include "DeskBeatSender.h"

#include "ControlMessage.h"
#include "LinkNames.h"
#include "RegisterWindowMessage.h"
#include "WindowMessage.h"
#include "WindowMessaging.h"

namespace zrv {

DeskBeatSender::DeskBeatSender() : beatMessage_(RegisterWindowMessage(kBeatMessageName)) {}

DeskBeatSender::DeskBeatSender(std::chrono::milliseconds waitForRoom)
    : beatMessage_(RegisterWindowMessage(kBeatMessageName)), waitForRoom_(waitForRoom) {}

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
    // Looked up afresh each time: the desk may have been started or closed since.
    const auto desk = FindWindow(kControllerWindowTitle);
    if (!desk)
        return Outcome::NoDesk;
    if (whenFound)
        whenFound();
    if (!waitForRoom_) {
        (void)PostDatagram(*desk, wire);
        return Outcome::Sent;
    }
    return PostDatagramWaiting(*desk, wire, *waitForRoom_) ? Outcome::Sent : Outcome::NotTaken;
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
