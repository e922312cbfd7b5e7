#include "BusThread.h"

#include <QMetaObject>

namespace zrv::test {

BusThread::BusThread() : context_(new QObject) {
    context_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_.start();
}

BusThread::~BusThread() {
    thaw();
    thread_.quit();
    thread_.wait();
}

void BusThread::run(const std::function<void()>& action) {
    QMetaObject::invokeMethod(context_, action, Qt::BlockingQueuedConnection);
}

void BusThread::freeze() {
    if (isFrozen_) {
        return;
    }
    isFrozen_ = true;
    QMetaObject::invokeMethod(
        context_, [this] { frozen_.acquire(); }, Qt::QueuedConnection);
}

void BusThread::thaw() {
    if (!isFrozen_) {
        return;
    }
    isFrozen_ = false;
    frozen_.release();
}

} // namespace zrv::test
