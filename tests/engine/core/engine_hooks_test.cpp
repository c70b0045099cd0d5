#include "engine/core/engine_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run/engine_modules.h"

namespace {

std::vector<std::string> Names(const std::vector<HookState>& hooks)
{
    std::vector<std::string> names;
    for (const HookState& hook : hooks) names.push_back(hook.name);
    return names;
}

int32_t Twice(int32_t value) { return 2 * value; }

// The error console writes to standard output.
TEST(EngineHooksTest, AnUnsetHookReportsOnceAndAnswersTheDefault)
{
    Hook<int32_t(int32_t)> number{"engineHooksTestNumber", "the test's module"};
    Hook<const char*()> text{"engineHooksTestText", "the test's module"};
    Hook<void()> action{"engineHooksTestAction", "the test's module"};
    EXPECT_FALSE(number.IsSet());

    testing::internal::CaptureStdout();
    EXPECT_EQ(number(21), 0);
    EXPECT_EQ(number(21), 0);
    EXPECT_EQ(text(), nullptr);
    action();
    action();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "engineHooksTestNumber: not installed (the test's module)\n"
              "engineHooksTestText: not installed (the test's module)\n"
              "engineHooksTestAction: not installed (the test's module)\n");

    number = Twice;
    testing::internal::CaptureStdout();
    EXPECT_EQ(number(21), 42);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    number = nullptr;
    EXPECT_FALSE(number.IsSet());
}

TEST(EngineHooksTest, CopyingTheHooksSavesAndRestoresEveryMember)
{
    const EngineHooks saved = g_EngineHooks;
    const std::vector<std::string> all = Names(EngineHooks_All());
    ASSERT_FALSE(all.empty());

    g_EngineHooks = EngineHooks();
    EXPECT_EQ(Names(EngineHooks_Unset()), all);

    // After the composition root only hooks whose owner is not built yet
    // stay unset.
    EngineModules_InstallEngineHooks();
    const std::vector<HookState> installed = EngineHooks_Unset();
    for (const HookState& hook : installed) {
        EXPECT_TRUE(EngineModules_IsNotBuilt(hook.owner.c_str())) << hook.name << " of " << hook.owner;
    }
    EXPECT_LT(installed.size(), all.size());

    const EngineHooks copy = g_EngineHooks;
    g_EngineHooks = EngineHooks();
    EXPECT_EQ(Names(EngineHooks_Unset()), all);
    g_EngineHooks = copy;
    EXPECT_EQ(Names(EngineHooks_Unset()), Names(installed));
    EXPECT_EQ(Names(EngineHooks_All()), all);

    g_EngineHooks = saved;
}

} // namespace
