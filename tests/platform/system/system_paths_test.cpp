#include "platform/system/system_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/platform/system/scoped_env.h"


TEST(SystemPaths, SaveAreaAcceptsOnlyOneSafeFolderName)
{
    ScopedEnv data("XDG_DATA_HOME", "/data/home");
    struct Case {
        const char* label;
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "Game", "/data/home/Game/"},
        {"space", "My Game", "/data/home/My Game/"},
        {"dots inside", "a..b", "/data/home/a..b/"},
        {"three dots", "...", "/data/home/.../"},
        {"hidden", ".game", "/data/home/.game/"},
        {"backslash", "a\\b", "/data/home/a\\b/"},
        {"empty", "", ""},
        {"dot", ".", ""},
        {"dot dot", "..", ""},
        {"slash inside", "a/b", ""},
        {"absolute", "/etc", ""},
        {"trailing slash", "game/", ""},
        {"climbs", "../x", ""},
        {"nul inside", std::string("a\0b", 3), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Platform_SaveArea(c.name), c.expected) << c.label;
        EXPECT_EQ(Platform_IsSafePathComponent(c.name), !c.expected.empty()) << c.label;
    }
}

TEST(SystemPaths, DataRootFollowsTheEnvironment)
{
    struct Case {
        const char* label;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"xdg wins", "/xdg", "/home/u", "/xdg/G/"},
        {"xdg with slash", "/xdg/", "/home/u", "/xdg/G/"},
        {"relative xdg ignored", "rel/xdg", "/home/u", "/home/u/.local/share/G/"},
        {"empty xdg ignored", "", "/home/u", "/home/u/.local/share/G/"},
        {"no xdg", nullptr, "/home/u/", "/home/u/.local/share/G/"},
        {"nothing usable", nullptr, nullptr, ""},
        {"relative home", nullptr, "home", ""},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Platform_SaveArea("G"), c.expected) << c.label;
    }
}

TEST(SystemPaths, ExecutablePathIsThisTestBinary)
{
    const std::string path = Platform_ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe")) << path;
}

TEST(SystemPaths, TempDirectoryIsAbsoluteWithTrailingSlash)
{
    const std::string& folder = Platform_TempDirectory();
    ASSERT_GE(folder.size(), 2u);
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
}
