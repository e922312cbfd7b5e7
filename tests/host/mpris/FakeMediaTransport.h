#pragma once

#include "MediaTransport.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <mutex>

namespace zrv::test {

// A transport that records what it is told; the service runs on another thread than
// the test, so everything is behind a lock.
class FakeMediaTransport final : public MediaTransport {
public:
    void play() override {
        apply(QStringLiteral("play"), [this] { status_ = Status::Playing; });
    }
    void pause() override {
        apply(QStringLiteral("pause"), [this] { status_ = Status::Paused; });
    }
    void stop() override {
        apply(QStringLiteral("stop"), [this] {
            status_ = Status::Stopped;
            positionUs_ = 0;
        });
    }
    void next() override {
        apply(QStringLiteral("next"), [] {});
    }
    void previous() override {
        apply(QStringLiteral("previous"), [] {});
    }
    void seek(std::int64_t offsetUs) override {
        apply(QStringLiteral("seek %1").arg(offsetUs),
              [&] { positionUs_ = std::max<std::int64_t>(positionUs_ + offsetUs, 0); });
    }
    std::int64_t positionUs() const override {
        const std::lock_guard lock(mutex_);
        return positionUs_;
    }
    Status status() const override {
        const std::lock_guard lock(mutex_);
        return status_;
    }
    double volume() const override {
        const std::lock_guard lock(mutex_);
        return volume_;
    }
    void setVolume(double volume) override {
        apply(QStringLiteral("volume %1").arg(volume), [&] { volume_ = volume; });
    }

    // The test's own hand on the transport, as the host's playback would move it.
    void set(Status status, std::int64_t positionUs, double volume) {
        const std::lock_guard lock(mutex_);
        status_ = status;
        positionUs_ = positionUs;
        volume_ = volume;
    }
    QStringList calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    void clearCalls() {
        const std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    template <typename Change> void apply(const QString& call, Change change) {
        const std::lock_guard lock(mutex_);
        calls_.append(call);
        change();
    }

    mutable std::mutex mutex_;
    QStringList calls_;
    Status status_ = Status::Stopped;
    std::int64_t positionUs_ = 0;
    double volume_ = 0.5;
};

} // namespace zrv::test
