#include "PluginLibrary.h"

#include <gtest/gtest.h>
#include <string>

namespace zrv {
namespace {

std::string fake(const char* name) {
    return std::string(FAKE_PLUGIN_DIR) + "/" + name;
}

TEST(PluginLibraryTest, EachBrokenContractGetsItsOwnSentence) {
    struct Case {
        std::string file;
        std::string expected;
    };
    const Case cases[] = {
        {fake("no_such_plugin.so"),
         "Cannot load the plug-in " + fake("no_such_plugin.so") + ": " + fake("no_such_plugin.so") +
             ": cannot open shared object file: No such file or directory."},
        {fake("not_a_library.so"), "Cannot load the plug-in " + fake("not_a_library.so") + ": "},
        {fake("fake_no_export.so"),
         fake("fake_no_export.so") +
             " is not a visualization plug-in: it has no winampVisGetHeader export."},
        {fake("fake_wrong_version.so"), "The plug-in " + fake("fake_wrong_version.so") +
                                            " has header version 0x100, but vishost needs 0x101."},
        {fake("fake_no_module.so"),
         "The plug-in " + fake("fake_no_module.so") + " offers no module for index 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto result = PluginLibrary::load(c.file);
        EXPECT_EQ(result.library, nullptr);
        EXPECT_EQ(result.error.substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(result.error.back(), '.');
    }
}

TEST(PluginLibraryTest, AWellBehavedPluginGivesItsHeaderAndModule) {
    const auto result = PluginLibrary::load(fake("fake_recording.so"));
    ASSERT_NE(result.library, nullptr) << result.error;
    EXPECT_EQ(result.library->header().version, 0x101);
    EXPECT_STREQ(result.library->header().description, "Recording plug-in");
    EXPECT_STREQ(result.library->module().description, "Recording module");
    EXPECT_EQ(&result.library->module(), result.library->header().getModule(0));
}

TEST(PluginLibraryTest, ABareFileNameNeverSearchesTheSystemLibraryPaths) {
    // libc is on every library path; as a plug-in name it must mean ./libc.so.6 only.
    const auto result = PluginLibrary::load("libc.so.6");
    EXPECT_EQ(result.library, nullptr);
    EXPECT_NE(result.error.find("./libc.so.6"), std::string::npos) << result.error;
}

} // namespace
} // namespace zrv
