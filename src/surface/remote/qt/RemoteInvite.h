#pragma once

#include <QWidget>

#include <string>

class QAction;

namespace zrv {

// The way in for a phone: the remote's address with its code, in writing and as a QR code
// for the phone's camera. A small window of its own, so the desk's panel stays as it is.
class RemoteInvite : public QWidget {
public:
    explicit RemoteInvite(const std::string& url, QWidget* parent = nullptr);
};

// Puts "Remote: open on your phone" on window's context menu; it shows the invite.
// The action belongs to window.
QAction* addRemoteInvite(QWidget& window, const std::string& url);

} // namespace zrv
