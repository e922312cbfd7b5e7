/*
 * Posts messages to a QtWindowEndpoint within one process and checks that its callback gets them
 * in order once the event loop runs. Until then they wait unread, since the callback is called
 * from event processing and not from PostMessage.
 */
#include "QtWindowEndpoint.h"
#include "LinkNames.h"
#include "RuntimeDir.h"
#include "WindowMessaging.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace zrv {
namespace {

using test::RuntimeDir;

struct Received {
    std::uint32_t message, wParam, lParam;
    bool operator==(const Received&) const = default;
};

TEST(QtWindowEndpoint, HandsEachMessageToTheCallbackOnTheEventLoop) {
    RuntimeDir runtime;
    // QCoreApplication keeps references to argc and argv, so both are declared before it and
    // outlive it. The application in turn comes before the endpoint, whose notifications depend on
    // its event loop.
    int argc = 1;
    std::array<char*, 2> argv{const_cast<char*>("test"), nullptr};
    QCoreApplication app(argc, argv.data());

    std::vector<Received> got;
    std::vector<std::string> reports;
    QtWindowEndpoint desk(
        kControllerWindowTitle, [&](const std::string& line) { reports.push_back(line); },
        [&](std::uint32_t m, std::uint32_t w, std::uint32_t l) {
            got.push_back({m, w, l});
        });
    ASSERT_TRUE(desk.endpoint().receiving());

    for (std::uint32_t i = 0; i < 5; ++i) {
        const auto window = FindWindow(kControllerWindowTitle);
        ASSERT_TRUE(window);
        PostMessage(*window, 0xC001, i, 1);
    }
    EXPECT_TRUE(got.empty()) << "nothing is handled outside the event loop";

    QDeadlineTimer safetyNet(5000);
    // One turn of the loop may bring fewer than five messages, so it repeats until they are in or
    // 5 seconds have passed.
    while (got.size() < 5 && !safetyNet.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    ASSERT_EQ(got.size(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(got[i], (Received{0xC001, i, 1}));
    }

    // A second desk gets no endpoint and no notifier, only the one report.
    QtWindowEndpoint second(
        kControllerWindowTitle, [&](const std::string& line) { reports.push_back(line); },
        [](std::uint32_t, std::uint32_t, std::uint32_t) { ADD_FAILURE(); });
    EXPECT_FALSE(second.endpoint().receiving());
    // The first desk reported nothing, so this one line is the second's.
    EXPECT_EQ(reports.size(), 1u);
}

} // namespace
} // namespace zrv
