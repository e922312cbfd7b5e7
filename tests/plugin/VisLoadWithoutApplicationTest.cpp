// A host that loads the plug-in without a QApplication: no panel can exist, so
// the plug-in must say why once and offer no module, and nothing may crash.
#include "VisLibrary.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>

namespace {

void expectSwitchedOff() {
    testing::internal::CaptureStderr();
    VisLibrary library(VIS_KETRA_PATH);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(library.loaded()) << library.error();
    EXPECT_NE(said.find("QApplication"), std::string::npos) << said;

    VisHeader* header = library.getHeader()();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->version, 0x101);
    EXPECT_EQ(header->getModule(0), nullptr);
}

TEST(VisLoadWithoutApplicationTest, NoApplicationAtAll) {
    expectSwitchedOff();
}

TEST(VisLoadWithoutApplicationTest, ApplicationWithoutWidgets) {
    int argc = 1;
    char name[] = "host";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    expectSwitchedOff();
}

} // namespace
