#pragma once

#include <UserNotice.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QThread;

namespace zrv {

// Sentences as desktop notifications (org.freedesktop.Notifications on the session bus),
// sent from a thread of its own so that no caller waits on the bus: the OLA sender and the
// sound threads report too. A sentence no notification server takes goes to `unanswered`,
// on that thread. show() may be called from any thread; the rest from the owner's.
class DesktopNotifier final : public UserNotice {
public:
    // summary heads each notification (the program's name); unanswered may be empty.
    DesktopNotifier(std::string summary, std::function<void(const std::string&)> unanswered);
    ~DesktopNotifier() override;
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    void show(const std::string& sentence) override;

    // Sends what is queued (each waits at most kAnswerMs), then ends the thread; nothing is
    // sent after it. The destructor does it too.
    void finish();

    static constexpr int kAnswerMs = 3000;

private:
    void run();
    bool send(const std::string& sentence) const;

    const std::string summary_;
    const std::function<void(const std::string&)> unanswered_;
    const std::string connectionName_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    bool finishing_ = false;
    // Qt's own thread, not one Qt adopts: an adopted one leaves Qt's records of it behind.
    std::unique_ptr<QThread> thread_;
};

} // namespace zrv
