/*
 * Checks how a window title becomes a socket path and when the directories leading to it are
 * accepted. socketPath is tested as pure text: the title is percent-encoded and put below the
 * runtime directory or a per-user fallback. prepare is tested on real directories inside a
 * temporary RuntimeDir; it returns nothing on success and a sentence naming the problem otherwise,
 * and its argument says whether missing directories may be created.
 */
#include "EndpointLocation.h"
#include "LinkNames.h"
#include "RuntimeDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zrv {
namespace {

using test::RuntimeDir;

// lstat describes a symbolic link itself and not its target; the mask drops the file type and
// keeps the permission bits.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(EndpointLocation, EncodesEveryByteOutsideTheSafeSet) {
    // The percent sign is encoded too, so "a%2Fb" can only have come from "a/b". Encoding goes
    // byte by byte, which turns one two-byte UTF-8 letter into two escapes. The string with the
    // NUL needs its length given, or it would end before its first byte.
    const std::pair<std::string, std::string> cases[] = {
        {kControllerWindowTitle, "ZRV-1200%20Lighting%20Desk"},
        {"AZaz09._-", "AZaz09._-"},
        {"a/b", "a%2Fb"},
        {"100%", "100%25"},
        {"~x", "%7Ex"},
        {"\xC3\xBC", "%C3%BC"},
        {std::string("\0\x7F", 2), "%00%7F"},
    };
    for (const auto& [title, encoded] : cases) {
        EXPECT_EQ(EndpointLocation::encodeTitle(title), encoded);
    }
}

TEST(EndpointLocation, LivesInTheRuntimeDirectory) {
    RuntimeDir runtime;
    EXPECT_EQ(EndpointLocation::fromEnvironment().socketPath(kControllerWindowTitle),
              runtime.path() + "/zrv/windows/ZRV-1200%20Lighting%20Desk");
}

TEST(EndpointLocation, FallsBackToAPerUserTmpDirectoryWithoutRuntimeDirectory) {
    RuntimeDir runtime; // restores the variable afterwards
    // The user id in the name keeps users apart in the shared /tmp.
    const std::string expected =
        "/tmp/zrv-" + std::to_string(::geteuid()) + "/zrv/windows/ZRV-1200%20Lighting%20Desk";
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(EndpointLocation::fromEnvironment().socketPath(kControllerWindowTitle), expected);
    ::setenv("XDG_RUNTIME_DIR", "", 1);
    // An empty variable counts as unset; taken literally it would give a path starting at "/zrv".
    EXPECT_EQ(EndpointLocation::fromEnvironment().socketPath(kControllerWindowTitle), expected);
}

TEST(EndpointLocation, TitlesThatWouldNameADirectoryHaveNoEndpoint) {
    const EndpointLocation location(std::string("/run/user/1"), 1);
    // An empty name or "." would mean the windows directory itself and ".." its parent, so these
    // give no path. Three dots are an ordinary file name, and in "../x" the encoded slash leaves
    // one harmless path component.
    EXPECT_FALSE(location.socketPath(""));
    EXPECT_FALSE(location.socketPath("."));
    EXPECT_FALSE(location.socketPath(".."));
    EXPECT_EQ(location.socketPath("..."), "/run/user/1/zrv/windows/...");
    EXPECT_EQ(location.socketPath("../x"), "/run/user/1/zrv/windows/..%2Fx");
}

TEST(EndpointLocation, CreatesPrivateDirectoriesWhateverTheUmask) {
    RuntimeDir runtime;
    const EndpointLocation location(runtime.path(), ::geteuid());
    // Without permission to create, a missing directory is itself a problem.
    EXPECT_TRUE(location.prepare(false)) << "nothing there yet to find";

    // A umask of 0 takes no bits away, so the 0700 found below must come from prepare and not from
    // the mask. The mask belongs to the whole process and is put back right after.
    const mode_t oldMask = ::umask(0);
    EXPECT_EQ(location.prepare(true), std::nullopt);
    ::umask(oldMask);
    EXPECT_EQ(modeOf(runtime.file("zrv")), 0700u);
    EXPECT_EQ(modeOf(runtime.file("zrv/windows")), 0700u);
    EXPECT_EQ(location.prepare(false), std::nullopt);
    EXPECT_EQ(location.prepare(true), std::nullopt) << "existing private directories are fine";
}

TEST(EndpointLocation, FallbackDirectoryIsCreatedPrivateToo) {
    RuntimeDir fakeTmp;
    // The third argument takes the place of /tmp, so the real one is left alone.
    const EndpointLocation location(std::nullopt, ::geteuid(), fakeTmp.path());
    const std::string own = fakeTmp.file("zrv-" + std::to_string(::geteuid()));
    EXPECT_EQ(location.windowsDirectory(), own + "/zrv/windows");
    EXPECT_EQ(location.prepare(true), std::nullopt);
    EXPECT_EQ(modeOf(own), 0700u);
}

TEST(EndpointLocation, RefusesDirectoriesOthersCouldUse) {
    struct Case {
        const char* what;
        bool fallback;
        // Receives the temporary root and the directory that "zrv" belongs in. These are the same
        // unless fallback is set; then own is a "zrv-<uid>" directory below root that does not
        // exist yet.
        std::function<void(const std::string& root, const std::string& own)> plant;
        const char* reason;
    };
    const auto uid = ::geteuid();
    const std::string ownName = "zrv-" + std::to_string(uid);
    // The mode given to mkdir is cut by the umask, so a chmod after it sets the exact bits: under
    // a umask of 077, 0750 would otherwise become 0700 and the row would test nothing. The links
    // point to a directory of mode 0700, which leaves being a link as the one reason to refuse.
    const Case cases[] = {
        {"zrv open to others", false,
         [](const std::string&, const std::string& own) { ::mkdir((own + "/zrv").c_str(), 0755); },
         "is open to other users (mode 0755)"},
        {"windows open to group", false,
         [](const std::string&, const std::string& own) {
             ::mkdir((own + "/zrv").c_str(), 0700);
             ::mkdir((own + "/zrv/windows").c_str(), 0750);
             ::chmod((own + "/zrv/windows").c_str(), 0750);
         },
         "is open to other users (mode 0750)"},
        {"zrv a symlink to a private dir", false,
         [](const std::string& root, const std::string& own) {
             ::mkdir((root + "/elsewhere").c_str(), 0700);
             ::symlink((root + "/elsewhere").c_str(), (own + "/zrv").c_str());
         },
         "is a symbolic link"},
        {"windows a symlink", false,
         [](const std::string& root, const std::string& own) {
             ::mkdir((root + "/elsewhere").c_str(), 0700);
             ::mkdir((own + "/zrv").c_str(), 0700);
             ::symlink((root + "/elsewhere").c_str(), (own + "/zrv/windows").c_str());
         },
         "is a symbolic link"},
        {"zrv a plain file", false,
         [](const std::string&, const std::string& own) { std::ofstream(own + "/zrv") << "x"; },
         "is not a directory"},
        {"fallback base open to others", true,
         [](const std::string&, const std::string& own) {
             ::mkdir(own.c_str(), 0755);
             ::chmod(own.c_str(), 0755);
         },
         "is open to other users (mode 0755)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RuntimeDir root;
        const std::string own = c.fallback ? root.file(ownName) : root.path();
        c.plant(root.path(), own);
        const EndpointLocation location = c.fallback
                                              ? EndpointLocation(std::nullopt, uid, root.path())
                                              : EndpointLocation(root.path(), uid);
        // Looking comes before creating, so both runs meet what was planted, and neither may
        // accept or repair it.
        for (const bool create : {false, true}) {
            const auto problem = location.prepare(create);
            ASSERT_TRUE(problem);
            EXPECT_NE(problem->find(c.reason), std::string::npos) << *problem;
        }
        EXPECT_FALSE(std::filesystem::exists(root.file("elsewhere/windows")))
            << "nothing may be created through the link";
    }
}

TEST(EndpointLocation, RefusesADirectoryOfAnotherUser) {
    RuntimeDir runtime;
    ::mkdir(runtime.file("zrv").c_str(), 0700);
    // Giving a directory to someone else needs root, so the location is told to expect a different
    // user id instead. The mode of 0700 is fine, leaving the owner as the only fault.
    const EndpointLocation location(runtime.path(), ::geteuid() + 1);
    const auto problem = location.prepare(true);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(runtime.file("zrv") + " belongs to another user"), std::string::npos)
        << *problem;
}

} // namespace
} // namespace zrv
