#include "DeskBeatSender.h"

#include <LinkNames.h>
#include <RegisterWindowMessage.h>
#include <WindowMessaging.h>

namespace zrv {

DeskBeatSender::DeskBeatSender() : beatMessage_(RegisterWindowMessage(kBeatMessageName)) {}

bool DeskBeatSender::postBeat(const std::function<void()>& whenFound) {
    // Looked up afresh each time: the desk may have been started or closed since.
    const auto desk = FindWindow(kControllerWindowTitle);
    if (!desk)
        return false;
    if (whenFound)
        whenFound();
    PostMessage(*desk, beatMessage_, 1, 1);
    return true;
}

} // namespace zrv
