#include "RemoteSurface.h"

#include "RemoteMessages.h"
#include "RemoteRoutes.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace zrv {

namespace {

using Status = QHttpServerResponder::StatusCode;

QByteArray page(const char* name) {
    QFile file(QStringLiteral(":/zrv-remote/") + QLatin1String(name));
    [[maybe_unused]] const bool opened = file.open(QIODevice::ReadOnly);
    Q_ASSERT(opened); // compiled in
    return file.readAll();
}

// The sign-in page with a line of ours (never a part of the request) where it says what
// went wrong.
QByteArray signInPage(const char* message) {
    QByteArray html = page("signin.html");
    html.replace("<!--MESSAGE-->", message);
    return html;
}

void sendPage(QHttpServerResponder&& responder, const QByteArray& html, Status status) {
    // Nothing from elsewhere, the code in the address never passed on, no framing.
    responder.write(
        html,
        {{"Content-Type", "text/html; charset=utf-8"},
         {"Cache-Control", "no-store"},
         {"Referrer-Policy", "no-referrer"},
         {"X-Content-Type-Options", "nosniff"},
         {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; script-src "
                                     "'unsafe-inline'; connect-src 'self'; img-src data:; "
                                     "frame-ancestors 'none'; form-action 'self'"}},
        status);
}

std::uint32_t ipv4Of(const QHostAddress& address) {
    bool ok = false;
    const std::uint32_t v4 = address.toIPv4Address(&ok);
    return ok ? v4 : 0;
}

// The address of this machine a phone on the network reaches: the first one of an
// interface that is up and not the loopback.
std::string reachableAddress(const RemoteEndpoint& listen) {
    if (listen.address != RemoteEndpoint::kAny)
        return listen.addressText();
    for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
        if (!(nif.flags() & QNetworkInterface::IsUp) ||
            (nif.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nif.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString().toStdString();
    }
    return RemoteEndpoint{RemoteEndpoint::kLoopback, 0}.addressText();
}

std::string waitSentence(Micros wait) {
    return std::to_string((wait.count() + 999'999) / 1'000'000);
}

} // namespace

// Qt's server with our one way of answering: every request that is not a WebSocket's
// handshake is answered by the remote, so none is left to a router. A handshake is taken as
// handled, which is what hands it on to the WebSocket (Qt 6.4); the remote checks that once
// it is open.
class RemoteHttpServer final : public QAbstractHttpServer {
public:
    using Answer = std::function<void(const QHttpServerRequest&, QHttpServerResponder&&)>;
    explicit RemoteHttpServer(Answer answer) : answer_(std::move(answer)) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        for (const auto& [name, value] : request.headers())
            if (name.compare("upgrade", Qt::CaseInsensitive) == 0 &&
                value.compare("websocket", Qt::CaseInsensitive) == 0)
                return true;
        answer_(request, makeResponder(request, socket));
        return true;
    }
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    Answer answer_;
};

RemoteSurface::Opened RemoteSurface::open(DeskSurfaceLink& link, Options options) {
    std::unique_ptr<RemoteSurface> surface(new RemoteSurface(link, std::move(options)));
    auto* tcp = new QTcpServer(surface->server_.get());
    const RemoteEndpoint& at = surface->options_.listen;
    if (!tcp->listen(QHostAddress(at.address), at.port)) {
        std::string why;
        switch (tcp->serverError()) {
        case QAbstractSocket::AddressInUseError:
            why = "another program (or another desk) has that port.";
            break;
        case QAbstractSocket::SocketAddressNotAvailableError:
            why = "no network interface of this machine has that address.";
            break;
        case QAbstractSocket::SocketAccessError:
            why = "ports below 1024 are for root; choose a higher one, such as 8080.";
            break;
        default:
            why = tcp->errorString().toStdString() + ".";
        }
        return {nullptr, "Cannot serve the remote on " + at.addressText() + ":" +
                             std::to_string(at.port) + ": " + why};
    }
    surface->port_ = tcp->serverPort();
    surface->server_->bind(tcp);
    surface->url_ = "http://" + reachableAddress(at) + ":" + std::to_string(surface->port_) +
                    "/?code=" + surface->options_.code.text();
    return {std::move(surface), {}};
}

RemoteSurface::RemoteSurface(DeskSurfaceLink& link, Options options)
    : link_(link), options_(std::move(options)),
      server_(std::make_unique<RemoteHttpServer>(
          [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
              answer(request, std::move(responder));
          })),
      feed_(link.panel()) {
    QObject::connect(server_.get(), &QAbstractHttpServer::newWebSocketConnection, server_.get(),
                     [this] { takeSockets(); });
    panelSubscription_ =
        link_.panel().subscribe([this](const std::string& component) { panelChanged(component); });
}

RemoteSurface::~RemoteSurface() {
    panelSubscription_.reset();
    // A phone holding FLASH when the desk ends lets go of it too.
    for (const auto& [id, phone] : phones_) {
        QObject::disconnect(phone.socket, nullptr, server_.get(), nullptr);
        for (const DeskCommand& command : clients_.leave(id))
            link_.send(command);
    }
}

// ---- pages --------------------------------------------------------------------------------

void RemoteSurface::answer(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    const std::uint32_t from = ipv4Of(request.remoteAddress());
    const RemoteRoute route = RemoteRoute::of(request.url().path(QUrl::FullyEncoded).toStdString());
    switch (route.kind) {
    case RemoteRoute::Kind::Icon:
        responder.write(Status::NoContent);
        return;
    case RemoteRoute::Kind::Refused:
        refuse(from, "it asked for a page the remote does not have; " + route.why);
        responder.write(QByteArray("Not found.\n"), "text/plain", Status::NotFound);
        return;
    case RemoteRoute::Kind::Socket:
        refuse(from, "it asked for the WebSocket without opening one");
        responder.write(QByteArray("A WebSocket only.\n"), "text/plain", Status::BadRequest);
        return;
    case RemoteRoute::Kind::Page:
        break;
    }
    if (request.method() != QHttpServerRequest::Method::Get) {
        refuse(from, "it sent something other than GET");
        responder.write(QByteArray("GET only.\n"), "text/plain", Status::MethodNotAllowed);
        return;
    }
    const QUrlQuery query = request.query();
    if (!query.hasQueryItem(QStringLiteral("code"))) {
        sendPage(std::move(responder), signInPage(""), Status::Ok);
        return;
    }
    const MonoTime now = options_.clock();
    if (const Micros wait = guard_.waitFor(from, now); wait > Micros(0)) {
        const std::string line = "<p class=\"problem\">Too many wrong codes: wait " +
                                 waitSentence(wait) + " s, then try again.</p>";
        sendPage(std::move(responder), signInPage(line.c_str()), Status::TooManyRequests);
        return;
    }
    const std::string code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded)
                                 .trimmed()
                                 .toLower()
                                 .toStdString();
    if (!options_.code.matches(code)) {
        guard_.wrong(from, now);
        refuse(from, "it gave a wrong access code");
        sendPage(std::move(responder),
                 signInPage("<p class=\"problem\">That code is not the desk's. Look again at "
                            "the desk: right-click its window, Remote.</p>"),
                 Status::Forbidden);
        return;
    }
    guard_.right(from);
    sendPage(std::move(responder), page("panel.html"), Status::Ok);
}

// ---- phones -------------------------------------------------------------------------------

void RemoteSurface::takeSockets() {
    while (server_->hasPendingWebSocketConnections())
        if (auto socket = server_->nextPendingWebSocketConnection())
            accept(std::move(socket));
}

void RemoteSurface::accept(std::unique_ptr<QWebSocket> owned) {
    QWebSocket* socket = owned.release();
    socket->setParent(server_.get());
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->setMaxAllowedIncomingFrameSize(RemoteMessage::kMaxBytes);
    socket->setMaxAllowedIncomingMessageSize(RemoteMessage::kMaxBytes);
    const std::uint32_t from = ipv4Of(socket->peerAddress());
    const auto shut = [&](const std::string& why) {
        refuse(from, why);
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    };
    const QUrl url = socket->requestUrl();
    if (url.path(QUrl::FullyEncoded) != QStringLiteral("/ws"))
        return shut("it opened a WebSocket other than the panel's");
    const std::string problem = originProblem(socket->origin().toStdString(),
                                              socket->request().rawHeader("Host").toStdString());
    if (!problem.empty())
        return shut(problem);
    const MonoTime now = options_.clock();
    if (guard_.waitFor(from, now) > Micros(0))
        return shut("it opened a WebSocket while waiting after wrong codes");
    const std::string code =
        QUrlQuery(url).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).toStdString();
    if (!options_.code.matches(code)) {
        guard_.wrong(from, now);
        return shut("it opened a WebSocket with a wrong access code");
    }
    const auto id = clients_.join();
    if (!id)
        return shut("the remote has " + std::to_string(RemoteClients::kMaxClients) +
                    " phones already");
    phones_[*id] = {socket, from};
    QObject::connect(socket, &QWebSocket::textMessageReceived, server_.get(),
                     [this, id = *id](const QString& text) { received(id, text); });
    QObject::connect(
        socket, &QWebSocket::binaryMessageReceived, server_.get(),
        [this, id = *id](const QByteArray&) { received(id, QStringLiteral("binary")); });
    QObject::connect(socket, &QWebSocket::disconnected, server_.get(),
                     [this, id = *id] { closed(id); });
    socket->sendTextMessage(QString::fromStdString(feed_.fullState()));
    sendAll(QStringLiteral("{\"phones\":%1}").arg(clients_.size()));
    if (options_.verbose)
        options_.verbose("Remote: a phone at " + RemoteEndpoint{from, 0}.addressText() +
                         " connected (" + std::to_string(clients_.size()) + " now).");
}

void RemoteSurface::received(RemoteClients::Id id, const QString& text) {
    const auto phone = phones_.find(id);
    if (phone == phones_.end())
        return;
    const auto outcome = clients_.message(id, text.toStdString(), options_.clock());
    for (const DeskCommand& command : outcome.commands)
        link_.send(command);
    if (!outcome.others.empty())
        sendAll(QString::fromStdString(outcome.others), id);
    if (!outcome.refused.empty())
        refuse(phone->second.address, outcome.refused);
    if (outcome.shutOut) {
        refuse(phone->second.address, "it kept sending what is refused, and was shut out");
        QWebSocket* socket = phone->second.socket;
        closed(id);
        // Cut off at once: what it sent after is not read, a close frame could wait behind it.
        QObject::disconnect(socket, &QWebSocket::textMessageReceived, nullptr, nullptr);
        QObject::disconnect(socket, &QWebSocket::binaryMessageReceived, nullptr, nullptr);
        socket->abort();
    }
}

void RemoteSurface::closed(RemoteClients::Id id) {
    const auto phone = phones_.find(id);
    if (phone == phones_.end())
        return;
    QWebSocket* socket = phone->second.socket;
    if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
        refuse(phone->second.address, "it sent a message longer than " +
                                          std::to_string(RemoteMessage::kMaxBytes) + " bytes");
    QObject::disconnect(socket, nullptr, server_.get(), nullptr);
    phones_.erase(phone);
    for (const DeskCommand& command : clients_.leave(id))
        link_.send(command);
    sendAll(QStringLiteral("{\"phones\":%1}").arg(clients_.size()));
    if (options_.verbose)
        options_.verbose("Remote: a phone left (" + std::to_string(clients_.size()) + " now).");
}

void RemoteSurface::refuse(std::uint32_t address, const std::string& why) {
    const std::string sentence = teller_.refused(address, why, options_.clock());
    if (!sentence.empty() && options_.report)
        options_.report(sentence);
}

// ---- the panel ----------------------------------------------------------------------------

void RemoteSurface::panelChanged(const std::string& component) {
    feed_.changed(link_.panel(), component, options_.clock());
    // A step changes several lamps at once: the pages hear them in one message, after the
    // step.
    if (!std::exchange(flushPending_, true))
        QTimer::singleShot(0, server_.get(), [this] { flush(); });
}

void RemoteSurface::flush() {
    flushPending_ = false;
    const std::string changes = feed_.takeChanges();
    if (!changes.empty())
        sendAll(QString::fromStdString(changes));
}

void RemoteSurface::sendAll(const QString& text, RemoteClients::Id except) {
    for (const auto& [id, phone] : phones_)
        if (id != except)
            phone.socket->sendTextMessage(text);
}

} // namespace zrv
