// Timed beats through the real desk: the endpoint's thread, the GUI thread's alarm and the
// precise alarm's thread that writes the held step. Each step reaches the port at its due
// time or later, never before, and once.
#include "DeskApplication.h"
#include "DeskBeatSender.h"
#include "LinkNames.h"
#include "RegisterWindowMessage.h"
#include "RuntimeDir.h"

#include <QTest>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace zrv {
namespace {

class TimedPort final : public OutputPort {
public:
    void PortOut(std::uint16_t, std::uint8_t) override {
        const std::lock_guard lock(mutex_);
        times_.push_back(monotonicNow());
    }
    std::vector<MonoTime> times() const {
        const std::lock_guard lock(mutex_);
        return times_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<MonoTime> times_;
};

TEST(TimedBeatDelivery, EachStepLandsNoSoonerThanItsBeat) {
    test::RuntimeDir runtime;
    TimedPort port;
    DeskApplication application(port, RegisterWindowMessage(kBeatMessageName));
    application.control().run(DeskCommand::follow());
    const std::size_t before = port.times().size();

    DeskBeatSender sender(Millis{500});
    std::vector<MonoTime> due;
    const MonoTime start = monotonicNow() + Millis{50};
    for (int i = 0; i < 20; ++i) {
        due.push_back(start + Millis{20} * i);
        ASSERT_EQ(sender.sendTimed(due.back()), DeskBeatSender::Outcome::Sent);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return port.times().size() >= before + due.size(); }, 5000));
    QTest::qWait(100); // nothing more follows
    const auto times = port.times();
    ASSERT_EQ(times.size(), before + due.size());
    for (std::size_t i = 0; i < due.size(); ++i)
        EXPECT_GE(times[before + i], due[i]) << i;
    EXPECT_EQ(application.timedBeats().counts().onTime + application.timedBeats().counts().late,
              due.size());
}

} // namespace
} // namespace zrv
