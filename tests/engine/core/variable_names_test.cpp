#include "engine/core/variable_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/builtin_variables.h"
#include "engine/core/engine_hooks.h"

namespace {

// Each test gets fresh name tables and a built-in variable table of two
// entries, "x" in slot 0 and "y" in slot 1; the tables other tests hold
// names in come back afterwards.
class VariableNamesTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedHooks = g_EngineHooks;
        savedTables = Variable_TestSwapTables(nullptr);
        Variable_BuiltIn_Free();
        const BuiltinGetter getter = [](QXObjectBase*, int32_t, RValue*) { return false; };
        Variable_BuiltIn_Add("x", getter, nullptr, false);
        Variable_BuiltIn_Add("y", getter, nullptr, false);
    }
    void TearDown() override
    {
        Variable_BuiltIn_Free();
        Variable_TestFreeTables(Variable_TestSwapTables(savedTables));
        g_EngineHooks = savedHooks;
    }

    EngineHooks savedHooks;
    VariableNameTables* savedTables = nullptr;
};

std::string Name(int32_t id) { return Variable_GetName(id); }

TEST_F(VariableNamesTest, RunTimeNamesGetConsecutiveIdsOnce)
{
    Variable_InitNameTables(0, 0);
    EXPECT_EQ(Variable_FindOrAddInstanceName("alpha"), 100000);
    EXPECT_EQ(Variable_FindOrAddInstanceName("beta"), 100001);
    EXPECT_EQ(Variable_FindOrAddInstanceName("alpha"), 100000);
    EXPECT_EQ(Variable_FindName("beta"), 100001);
    EXPECT_EQ(Variable_FindInstanceName("gamma"), -1);
    EXPECT_EQ(Name(100001), "beta");
    // Built-in names are not in the name map.
    EXPECT_EQ(Variable_FindName("x"), -1);
}

TEST_F(VariableNamesTest, AddNameByKind)
{
    Variable_InitNameTables(4, 4);
    struct Case {
        const char* name;
        int32_t kind;
        int32_t record;
        int32_t id;
        int32_t mapped; // Variable_FindName afterwards
    };
    const Case cases[] = {
        {"selfVar", VARIABLE_KIND_SELF, 0, 100000, 100000},
        {"globalVar", VARIABLE_KIND_GLOBAL, 1, 100001, 100001},
        {"staticVar", VARIABLE_KIND_STATIC, 2, 100002, 100002},
        {"localVar", VARIABLE_KIND_LOCAL, 3, 100003, -1},      // nothing registered
        {"otherKind", -2, 5, 100005, -1},
        {"x", VARIABLE_KIND_BUILTIN, 6, 0, -1},               // a built-in's slot
        {"selfVar", VARIABLE_KIND_BUILTIN, 7, 100000, 100000}, // the map's id wins
        {"legacyOnly", VARIABLE_KIND_BUILTIN, 8, 1000008, 1000008},
        {"bad", VARIABLE_KIND_SELF, -1, -1, -1},
        // The built-in kind answers a built-in's slot whatever the number.
        {"y", VARIABLE_KIND_BUILTIN, -6, 1, -1},
        {"y", VARIABLE_KIND_BUILTIN, 2147483647, 1, -1},
        {"noBuiltin", VARIABLE_KIND_BUILTIN, -6, -1, -1},
        // Ids past int32 name nothing.
        {"farSelf", VARIABLE_KIND_SELF, 2147483647, -1, -1},
        {"farSelf", VARIABLE_KIND_STATIC, 2147483647 - 99999, -1, -1},
        {"farRecord", VARIABLE_KIND_BUILTIN, 2147483647 - 999999, -1, -1},
        {"farLocal", VARIABLE_KIND_LOCAL, 2147483647, -1, -1},
        {"negLocal", VARIABLE_KIND_LOCAL, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Variable_AddName(c.name, c.kind, c.record), c.id);
        EXPECT_EQ(Variable_FindName(c.name), c.mapped);
    }
    EXPECT_EQ(Name(1000008), "legacyOnly");
}

TEST_F(VariableNamesTest, GetNameOfEveryRange)
{
    Variable_InitNameTables(2, 2);
    Variable_AddName("__argument_relative", VARIABLE_KIND_SELF, 0);
    Variable_AddName("levSeq", VARIABLE_KIND_SELF, 1);
    struct Case {
        int32_t id;
        const char* name;
    };
    const Case cases[] = {
        {0, "x"},
        {1, "y"},
        {2, "<unknown built-in variable>"},
        {-5, "<unknown built-in variable>"},
        {99999, "<unknown built-in variable>"},
        {100000, "__argument_relative"},
        {100001, "levSeq"},
        {100002, "<unknown variable>"}, // 100000 + used count
        {2000000, "<unknown variable>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Name(c.id), c.name) << c.id;
}

TEST_F(VariableNamesTest, ArgumentsAtRecordTenMillionGrowsTheListAndResolves)
{
    Variable_InitNameTables(2, 2);
    EXPECT_EQ(Variable_AddName("first", VARIABLE_KIND_SELF, 0), 100000);
    EXPECT_EQ(Variable_AddName("arguments", VARIABLE_KIND_SELF, 10000000), 10100000);
    EXPECT_EQ(Variable_FindName("arguments"), 10100000);
    EXPECT_EQ(Name(10100000), "arguments");
    // The gap below it stays free for later names and names nothing.
    EXPECT_EQ(Name(100001), "<unknown variable>");
    EXPECT_EQ(Variable_FindOrAddInstanceName("later"), 100001);
}

TEST_F(VariableNamesTest, GlobalNamesAndRunTimeNamesNeverShareAnId)
{
    Variable_InitNameTables(0, 0);
    // An empty record list: the first new name is 100000, and stays so.
    EXPECT_EQ(Variable_FindOrAddGlobalName("recordName"), 100000);
    EXPECT_EQ(Variable_FindOrAddGlobalName("recordName"), 100000);
    EXPECT_EQ(Variable_FindOrAddGlobalName("x"), 0);
    // A run-time name cannot receive the record's id, and a record name met
    // later cannot receive the run-time name's id.
    EXPECT_EQ(Variable_FindOrAddInstanceName("runTime"), 100001);
    EXPECT_EQ(Variable_FindOrAddGlobalName("secondRecord"), 100002);
    EXPECT_EQ(Variable_FindOrAddGlobalName("runTime"), 100001);
    EXPECT_EQ(Name(100002), "secondRecord");

    // Older data files name ids through the record list.
    Variable_SetBytecodeVersion(14);
    EXPECT_EQ(Name(100002), "secondRecord");
    EXPECT_EQ(Name(100001), "runTime");
    EXPECT_EQ(Name(100003), "<unknown variable>");
}

TEST_F(VariableNamesTest, GlobalNameListKeepsCopiesInOrder)
{
    Variable_InitNameTables(2, 2);
    char name[] = "score";
    Variable_AddGlobalName(name);
    Variable_AddGlobalName("lives");
    name[0] = 'S';
    EXPECT_EQ(Variable_GetGlobalNameCount(), 2);
    EXPECT_STREQ(Variable_GetGlobalName(0), "score");
    EXPECT_STREQ(Variable_GetGlobalName(1), "lives");
    EXPECT_EQ(Variable_GetGlobalName(2), nullptr);
    EXPECT_EQ(Variable_GetInstanceCount(), 2);
}

// The data file's string table holds "localName" at position 7.
bool FakeStringTable(const char* name, int32_t* id)
{
    *id = std::strcmp(name, "localName") == 0 ? 100007 : -1;
    return *id >= 0;
}

TEST_F(VariableNamesTest, DebuggerLookupByScope)
{
    Variable_InitNameTables(0, 0);
    g_EngineHooks.kernel.stringTableFind = FakeStringTable;
    const int32_t member = Variable_FindOrAddInstanceName("member");
    struct Case {
        const char* name;
        int32_t scope;
        int32_t id;
    };
    const Case cases[] = {
        {"y", VARIABLE_SCOPE_LOCAL, 1},
        {"member", VARIABLE_SCOPE_GLOBAL, member},
        {"member", VARIABLE_SCOPE_INSTANCE, member},
        {"member", VARIABLE_SCOPE_LOCAL, -1},
        {"localName", VARIABLE_SCOPE_LOCAL, 100007},
        {"localName", VARIABLE_SCOPE_ANY, 100007},
        {"localName", VARIABLE_SCOPE_INSTANCE, -1},
        {"nothing", VARIABLE_SCOPE_ANY, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Variable_FindForDebugger(c.name, c.scope), c.id) << c.name << " " << c.scope;
}

TEST_F(VariableNamesTest, GlobalFlags)
{
    EXPECT_EQ(Variable_Global_GetFlag(100000), 0);
    Variable_Global_InitFlags();
    EXPECT_EQ(Variable_Global_GetFlag(109999), 0);
    const uint8_t saved[] = {0, 1, 0};
    Variable_Global_ReplaceFlags(saved, 3);
    const int32_t ids[] = {99999, 100000, 100001, 100002, 100003};
    const uint8_t flags[] = {0, 0, 1, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Variable_Global_GetFlag(ids[i]), flags[i]) << ids[i];
}

} // namespace
