#include "ConfigKeyFilter.h"

#include <QKeyEvent>
#include <QTimer>

namespace zrv {

ConfigKeyFilter::ConfigKeyFilter(std::function<void()> onConfig) : onConfig_(std::move(onConfig)) {}

bool ConfigKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            QTimer::singleShot(0, this, [this] { onConfig_(); });
            // Taken here, so the press is not seen again as it travels up to the parents.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zrv
