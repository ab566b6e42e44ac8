/*
 * Checks how the user and data folders are chosen from environment variables and joined with file
 * names. Each test sets the variables through guards, then compares the path returned as text; the
 * made-up folders need not exist.
 */
#include "base/zv_paths.hpp"
#include "support/zv_env_guard.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
struct UserDirCase {
    const char* user;
    const char* xdg;
    const char* home;
    const char* expected;
};

// Makes gtest name a failing case by its expected path instead of its raw bytes.
void PrintTo(const UserDirCase& c, std::ostream* os) { *os << "expects " << c.expected; }

class UserDirTest : public ::testing::TestWithParam<UserDirCase> {};

TEST_P(UserDirTest, FollowsTheEnvironmentInOrder) {
    const UserDirCase& c = GetParam();
    ZVEnvGuard user("ZV_USER_DIR", c.user);
    ZVEnvGuard xdg("XDG_DATA_HOME", c.xdg);
    ZVEnvGuard home("HOME", c.home);
    EXPECT_EQ(ZVPaths::user_dir(), c.expected);
}

// Every row sets HOME, yet it counts only when the first two variables give nothing; an empty one
// is passed over like a null one. "/x/" shows that a trailing slash is not doubled.
INSTANTIATE_TEST_SUITE_P(Paths, UserDirTest,
                         ::testing::Values(UserDirCase{"/u/mine", "/x", "/h", "/u/mine"},
                                           UserDirCase{"", "/x", "/h", "/x/zelvorant"},
                                           UserDirCase{nullptr, "/x/", "/h", "/x/zelvorant"},
                                           UserDirCase{nullptr, "", "/h", "/h/.local/share/zelvorant"},
                                           UserDirCase{nullptr, nullptr, "/h", "/h/.local/share/zelvorant"}));

TEST(Paths, DataDirComesFromTheEnvironmentFirst) {
    ZVEnvGuard data("ZV_DATA_DIR", "/somewhere/data");
    EXPECT_EQ(ZVPaths::data_dir(), "/somewhere/data");
    EXPECT_EQ(ZVPaths::data_file("tables/supers.json"), "/somewhere/data/tables/supers.json");
}

TEST(Paths, DataDirWithoutTheEnvironmentIsTheInstalledOrTheSourceFolder) {
    // The cast gives both list elements the same type, which a bare nullptr would not.
    for (const char* value : {"", static_cast<const char*>(nullptr)}) {
        ZVEnvGuard data("ZV_DATA_DIR", value);
        std::string dir = ZVPaths::data_dir();
        // An installed copy wins only when it exists on this machine.
        EXPECT_TRUE(dir == ZV_SOURCE_DATADIR || std::filesystem::is_directory(dir)) << dir;
    }
}

TEST(Paths, UserFileJoinsTheCurrentUserDir) {
    {
        // This guard ends with its block, and the second folder must then be used: a path
        // remembered from the first call would fail.
        ZVEnvGuard user("ZV_USER_DIR", "/first");
        EXPECT_EQ(ZVPaths::user_file("profile.json"), "/first/profile.json");
    }
    ZVEnvGuard user("ZV_USER_DIR", "/second/");
    EXPECT_EQ(ZVPaths::user_file("replays/a.zvr"), "/second/replays/a.zvr");
}
} // namespace
