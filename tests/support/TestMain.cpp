// The one main of every test program. Built three ways: plain, with a QCoreApplication (for
// timers and D-Bus), and with a QApplication on the offscreen platform (for real windows).
#if defined(ZRV_TEST_QT_WIDGETS)
#include <QApplication>
#include <QTemporaryDir>
#elif defined(ZRV_TEST_QT_CORE)
#include <QCoreApplication>
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv) {
#if defined(ZRV_TEST_QT_WIDGETS)
    // Also when ctest lists the tests, which happens without the test environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test process gets its own runtime directory, so windows of tests running in
    // parallel do not meet at one beat endpoint.
    const QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication application(argc, argv);
#elif defined(ZRV_TEST_QT_CORE)
    QCoreApplication application(argc, argv);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
