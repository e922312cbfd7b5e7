#include "RemoteInvite.h"

#include "QrCode.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace zrv {

namespace {

// Each module a square of kModule pixels, with the quiet zone of four modules a reader needs.
QPixmap pictureOf(const QrCode& code) {
    constexpr int kModule = 6;
    constexpr int kQuiet = 4;
    const int side = (code.width() + 2 * kQuiet) * kModule;
    QImage image(side, side, QImage::Format_Mono);
    image.fill(0); // colour 0 is white after setColor
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int mx = x / kModule - kQuiet;
            const int my = y / kModule - kQuiet;
            if (mx >= 0 && my >= 0 && mx < code.width() && my < code.width() && code.dark(mx, my))
                image.setPixel(x, y, 1);
        }
    return QPixmap::fromImage(image);
}

} // namespace

RemoteInvite::RemoteInvite(const std::string& url, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("RemoteInvite"));
    setWindowTitle(QStringLiteral("ZRV-1200 remote"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Point the phone's camera at the code, or open:"));
    layout->addWidget(intro);
    auto* address = new QLabel(QString::fromStdString(url));
    address->setObjectName(QStringLiteral("RemoteUrl"));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(address);
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("RemoteQrCode"));
    picture->setAlignment(Qt::AlignCenter);
    if (const auto code = QrCode::encode(url))
        picture->setPixmap(pictureOf(*code));
    layout->addWidget(picture);
    auto* note = new QLabel(QStringLiteral(
        "Whoever has this address plays the lights: show it only to those who may."));
    note->setWordWrap(true);
    layout->addWidget(note);
}

QAction* addRemoteInvite(QWidget& window, const std::string& url) {
    auto* action = new QAction(QStringLiteral("Remote: open on your phone..."), &window);
    QObject::connect(action, &QAction::triggered, &window, [&window, url] {
        auto* invite = window.findChild<RemoteInvite*>(QStringLiteral("RemoteInvite"));
        if (!invite)
            invite = new RemoteInvite(url, &window);
        invite->show();
        invite->raise();
    });
    window.addAction(action);
    return action;
}

} // namespace zrv
