#pragma once

#include "AccessCode.h"
#include "ControlSurface.h"
#include "MonotonicTime.h"
#include "RemoteClients.h"
#include "RemoteEndpoint.h"
#include "RemoteFeed.h"
#include "ReportSink.h"
#include "SignInGuard.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QHttpServerRequest;
class QHttpServerResponder;
class QWebSocket;

namespace zrv {

class RemoteHttpServer;

// The web remote: the panel as a page for phones and tablets (compiled in, Qt's resources),
// kept live over a WebSocket, behind the access code. Commands go through the surface link,
// the panel's changes out to every page. It runs on the desk thread: the work a message
// asks is a few microseconds, and each phone's rate is bounded. Made and destroyed on the
// desk thread (the thread of Qt's event loop).
class RemoteSurface final : public ControlSurface {
public:
    struct Options {
        RemoteEndpoint listen;
        AccessCode code;
        // A refused request or phone, one sentence per client (RefusalTeller).
        ReportSink report;
        // What needs no action: phones that come and go.
        ReportSink verbose;
        std::function<MonoTime()> clock = monotonicNow;
    };
    struct Opened {
        std::unique_ptr<RemoteSurface> surface;
        std::string error; // one sentence when surface is empty
    };
    static Opened open(DeskSurfaceLink& link, Options options);
    ~RemoteSurface() override;
    RemoteSurface(const RemoteSurface&) = delete;
    RemoteSurface& operator=(const RemoteSurface&) = delete;

    // What a phone opens: http://ADDRESS:PORT/?code=CODE, the address one a phone on the
    // network reaches when the remote listens on all of them.
    const std::string& url() const { return url_; }
    std::uint16_t port() const { return port_; }

private:
    RemoteSurface(DeskSurfaceLink& link, Options options);

    void answer(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void takeSockets();
    void accept(std::unique_ptr<QWebSocket> socket);
    void received(RemoteClients::Id id, const QString& text);
    void closed(RemoteClients::Id id);
    void refuse(std::uint32_t address, const std::string& why);
    void panelChanged(const std::string& component);
    void flush();
    void sendAll(const QString& text, RemoteClients::Id except = 0);

    DeskSurfaceLink& link_;
    Options options_;
    // Also the context of every connection and timer below.
    std::unique_ptr<RemoteHttpServer> server_;
    RemoteClients clients_;
    SignInGuard guard_;
    RefusalTeller teller_;
    RemoteFeed feed_;
    bool flushPending_ = false;
    struct Phone {
        QWebSocket* socket; // a child of server_
        std::uint32_t address;
    };
    std::map<RemoteClients::Id, Phone> phones_;
    std::string url_;
    std::uint16_t port_ = 0;
    Panel::Subscription panelSubscription_;
};

} // namespace zrv
