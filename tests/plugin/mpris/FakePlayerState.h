/*
 * Keeps a fake player's status, volume and call list behind one mutex, so that the bus thread and
 * the test can both use them. Each method locks for itself, so two calls in a row are not one
 * atomic step.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

namespace zrv::test {

// What a fake player was asked, shared between its bus thread and the test.
class FakePlayerState {
public:
    FakePlayerState(QString status, double volume) : status_(std::move(status)), volume_(volume) {}

    void record(const QString& call) {
        const std::lock_guard lock(mutex_);
        calls_.append(call);
    }
    // Returns a copy, so the caller can go through it while new calls are recorded.
    QStringList calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    void clearCalls() {
        const std::lock_guard lock(mutex_);
        calls_.clear();
    }
    QString status() const {
        const std::lock_guard lock(mutex_);
        return status_;
    }
    void setStatus(const QString& status) {
        const std::lock_guard lock(mutex_);
        status_ = status;
    }
    double volume() const {
        const std::lock_guard lock(mutex_);
        return volume_;
    }
    void setVolume(double volume) {
        const std::lock_guard lock(mutex_);
        volume_ = volume;
    }

private:
    // Mutable, so that the const getters can lock it.
    mutable std::mutex mutex_;
    QStringList calls_;
    QString status_;
    double volume_;
};

} // namespace zrv::test
