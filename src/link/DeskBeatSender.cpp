#include "DeskBeatSender.h"

#include "LinkNames.h"
#include "RegisterWindowMessage.h"
#include "WindowMessaging.h"

namespace zrv {

DeskBeatSender::DeskBeatSender() : beatMessage_(RegisterWindowMessage(kBeatMessageName)) {}

DeskBeatSender::DeskBeatSender(std::chrono::milliseconds waitForRoom)
    : beatMessage_(RegisterWindowMessage(kBeatMessageName)), waitForRoom_(waitForRoom) {}

bool DeskBeatSender::postBeat(const std::function<void()>& whenFound) {
    return send(whenFound) != Outcome::NoDesk;
}

DeskBeatSender::Outcome DeskBeatSender::send(const std::function<void()>& whenFound) {
    // Looked up afresh each time: the desk may have been started or closed since.
    const auto desk = FindWindow(kControllerWindowTitle);
    if (!desk)
        return Outcome::NoDesk;
    if (whenFound)
        whenFound();
    if (!waitForRoom_) {
        PostMessage(*desk, beatMessage_, 1, 1);
        return Outcome::Sent;
    }
    return PostMessageWaiting(*desk, beatMessage_, 1, 1, *waitForRoom_) ? Outcome::Sent
                                                                        : Outcome::NotTaken;
}

bool DeskBeatSender::deskRunning() {
    return FindWindow(kControllerWindowTitle).has_value();
}

} // namespace zrv
