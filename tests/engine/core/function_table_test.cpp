#include "engine/core/function_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_hooks.h"
#include "engine/core/script.h"
#include "script_test_support.h"

namespace {

void RoutineA(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}
void RoutineB(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}

TEST(FunctionTableTest, GrowsInStepsOf500AndKeepsEveryIndex)
{
    const int32_t base = g_FunctionTable.count;
    std::vector<std::string> names;
    // Enough entries to cross at least one step of 500.
    for (int32_t i = 0; i < BUILTIN_TABLE_STEP + 2; ++i) {
        names.push_back("ft_grow_" + std::to_string(i));
        Function_Add(names.back().c_str(), i % 2 ? RoutineA : RoutineB, i % 3 - 1, true);
    }
    EXPECT_EQ(g_FunctionTable.count, base + BUILTIN_TABLE_STEP + 2);
    EXPECT_EQ(g_FunctionTable.capacity % BUILTIN_TABLE_STEP, 0);
    EXPECT_GE(g_FunctionTable.capacity, g_FunctionTable.count);
    for (int32_t i = 0; i < BUILTIN_TABLE_STEP + 2; ++i) {
        int32_t id = -2;
        ASSERT_TRUE(Function_FindByName(names[size_t(i)].c_str(), &id));
        EXPECT_EQ(id, base + i);
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t argumentCount = -2;
        ASSERT_TRUE(Function_GetInfo(base + i, &name, &routine, &argumentCount));
        EXPECT_EQ(std::string(name), names[size_t(i)]);
        EXPECT_EQ(routine, i % 2 ? RoutineA : RoutineB);
        EXPECT_EQ(argumentCount, i % 3 - 1);
        EXPECT_EQ(g_FunctionTable.entries[base + i].reserved, -1);
    }
}

TEST(FunctionTableTest, ReplaceChangesTheFirstEntryOfThatNameOnly)
{
    Function_Add("ft_twice", RoutineA, 1, false);
    const int32_t first = g_FunctionTable.count - 1;
    Function_Add("ft_twice", RoutineA, 1, false);
    Function_Replace("ft_twice", RoutineB);
    Function_Replace("ft_never_registered", RoutineB);
    EXPECT_EQ(g_FunctionTable.entries[first].routine, RoutineB);
    EXPECT_EQ(g_FunctionTable.entries[first + 1].routine, RoutineA);
}

// The extension module: "ft_extension" is its function 7.
bool FakeExtensionFind(const char* name, int32_t* index)
{
    *index = std::strcmp(name, "ft_extension") == 0 ? 7 : -1;
    return *index >= 0;
}

TEST(FunctionTableTest, FindByNamePrefersScriptsThenExtensionsThenBuiltins)
{
    ScriptImage image({"dkl_Script_ft_shared", "ft_scriptOnly"});
    ASSERT_TRUE(image.Load());
    Function_Add("dkl_Script_ft_shared", RoutineA, 0, false);
    Function_Add("ft_extension", RoutineA, 0, false);
    Function_Add("ft_builtin", RoutineA, 0, false);
    const int32_t builtin = g_FunctionTable.count - 1;
    const EngineHooks saved = g_EngineHooks;
    g_EngineHooks.kernel.extensionFindFunction = FakeExtensionFind;

    struct Case {
        const char* name;
        int32_t id;
    };
    const Case cases[] = {
        {"dkl_Script_ft_shared", 100000},
        {"ft_scriptOnly", 100001},
        {"ft_extension", 500007},
        {"ft_builtin", builtin},
        {"ft_missing", -1},
        {"", -1},
        {nullptr, -1},
    };
    for (const Case& c : cases) {
        int32_t id = -2;
        EXPECT_EQ(Function_FindByName(c.name, &id), c.id >= 0) << (c.name ? c.name : "(null)");
        EXPECT_EQ(id, c.id) << (c.name ? c.name : "(null)");
    }
    g_EngineHooks = saved;

    const char* name = "untouched";
    EXPECT_FALSE(Function_GetInfo(-1, &name, nullptr, nullptr));
    EXPECT_FALSE(Function_GetInfo(g_FunctionTable.count, &name, nullptr, nullptr));
    EXPECT_STREQ(name, "untouched");
}

} // namespace
