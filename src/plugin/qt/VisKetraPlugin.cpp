#include "VisKetraPlugin.h"

#include <QMessageBox>
#include <QThread>

#include <algorithm>
#include <utility>

namespace zrv {

VisKetraPlugin::VisKetraPlugin(std::unique_ptr<BeatSender> desk,
                               std::unique_ptr<PlayerCommandSink> player)
    : desk_(std::move(desk)), player_(std::move(player)), module_(timers_, *desk_, form2_),
      keys_(*player_), refreshMs_(form2_.refreshPeriodMs()),
      inbox_([this](const FrameInbox::Frame& frame) { refreshMs_ = module_.Render(frame); }) {
    BeatDetector& detector = module_.detector();
    QObject::connect(&form2_, &Tform2::ScrollBar2Change, &form2_,
                     [&detector](int left, int width) { detector.ScrollBar2Change(left, width); });
    QObject::connect(&form2_, &Tform2::ScrollBar3Change, &form2_,
                     [&detector](int width) { detector.ScrollBar3Change(width); });
    QObject::connect(&form2_, &Tform2::FormKeyDown, &form2_,
                     [this](std::uint16_t key) { keys_.FormKeyDown(key); });
}

VisKetraPlugin::~VisKetraPlugin() = default;

bool VisKetraPlugin::onPanelThread() const {
    return QThread::currentThread() == form2_.thread();
}

template <typename Action> void VisKetraPlugin::runOnPanelThread(Action action) {
    if (onPanelThread())
        action();
    else
        QMetaObject::invokeMethod(&form2_, std::move(action), Qt::BlockingQueuedConnection);
}

void VisKetraPlugin::Config() {
    runOnPanelThread([] {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Beat-Detect-Vis"),
                        QString::fromLatin1(kConfigText), QMessageBox::Ok);
        box.setObjectName(QStringLiteral("ConfigMessage"));
        box.exec();
    });
}

void VisKetraPlugin::Init() {
    runOnPanelThread([this] { module_.Init(); });
}

void VisKetraPlugin::Render(VisModule& module) {
    if (onPanelThread()) {
        refreshMs_ = module_.Render(SpectrumFrame(module.spectrumData[0], VIS_SPECTRUM_BINS));
    } else {
        // The panel, the detector and the picture belong to the panel's thread: hand it a
        // copy of the frame and go on, so the player's thread never waits for the panel.
        FrameInbox::Frame frame{};
        std::copy_n(module.spectrumData[0], VIS_SPECTRUM_BINS, frame.begin());
        inbox_.post(frame);
    }
    const int refreshMs = refreshMs_;
    module.latencyMs = refreshMs;
    module.delayMs = refreshMs;
}

void VisKetraPlugin::Quit() {
    runOnPanelThread([this] { module_.Quit(); });
}

} // namespace zrv
