#pragma once

#include <QObject>
#include <functional>

namespace zrv {

// The plug-in's windows are the host's only windows: when the user has closed the last
// one, the host ends. Qt's own last-window rule is not enough, because a plug-in may
// mark its panel as not ending the application when it closes.
class WindowCloseWatcher final : public QObject {
public:
    explicit WindowCloseWatcher(std::function<void()> onLastClosed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkWindows();

    std::function<void()> onLastClosed_;
};

} // namespace zrv
