#pragma once

#include <QObject>
#include <functional>

namespace zrv {

// The host has no window of its own, so F1 pressed in any of the plug-in's windows asks
// for the plug-in's configuration. The request runs from the event loop, not inside the
// key event, because configuration may open a modal box.
class ConfigKeyFilter final : public QObject {
public:
    explicit ConfigKeyFilter(std::function<void()> onConfig);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onConfig_;
};

} // namespace zrv
