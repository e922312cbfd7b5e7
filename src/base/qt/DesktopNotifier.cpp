#include "DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace zrv {

DesktopNotifier::DesktopNotifier(std::string summary,
                                 std::function<void(const std::string&)> unanswered)
    : summary_(std::move(summary)), unanswered_(std::move(unanswered)),
      connectionName_("zrv-notices-" + std::to_string(::getpid())) {
    // Made before a beat source blocks its stop signals for its loop: ours, and the bus
    // thread Qt starts from ours, must not take them instead.
    sigset_t all{};
    sigset_t before{};
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    thread_.reset(QThread::create([this] { run(); }));
    thread_->start();
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

DesktopNotifier::~DesktopNotifier() {
    finish();
}

void DesktopNotifier::show(const std::string& sentence) {
    {
        const std::lock_guard lock(mutex_);
        if (finishing_)
            return;
        queue_.push_back(sentence);
    }
    wake_.notify_one();
}

void DesktopNotifier::finish() {
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
    if (thread_)
        thread_->wait();
}

void DesktopNotifier::run() {
    bool connected = false;
    for (;;) {
        std::string sentence;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
            if (queue_.empty())
                break;
            sentence = std::move(queue_.front());
            queue_.pop_front();
        }
        // A connection of our own, made on first need: most runs never have a problem to
        // show, and the shared one would want a QCoreApplication that zrvsync has not.
        connected = true;
        if (!send(sentence) && unanswered_)
            unanswered_(sentence);
    }
    if (connected)
        QDBusConnection::disconnectFromBus(QString::fromStdString(connectionName_));
}

bool DesktopNotifier::send(const std::string& sentence) const {
    const QDBusConnection bus = QDBusConnection::connectToBus(
        QDBusConnection::SessionBus, QString::fromStdString(connectionName_));
    if (!bus.isConnected())
        return false;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QStringLiteral("ZRV-1200") << 0u << QStringLiteral("zrv1200")
           << QString::fromStdString(summary_) << QString::fromStdString(sentence) << QStringList()
           << QVariantMap() << -1;
    const QDBusMessage reply = bus.call(notify, QDBus::Block, kAnswerMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace zrv
