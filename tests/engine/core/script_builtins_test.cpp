#include "engine/core/script_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/compiled_code.h"
#include "engine/core/script.h"
#include "tests/engine/core/object_cleanup.h"
#include "script_test_support.h"

namespace {

using object_cleanup::Real;
using object_cleanup::Str;

// What the last run of the recording script saw.
struct ScriptCall {
    int argc = -1;
    int32_t argumentCount = -1; // argument_count inside the call
    std::vector<double> args;
};
ScriptCall g_Call;

DKL_FUNCTION(RecordingScript)
{
    g_Call.argc = argc;
    g_Call.argumentCount = g_ScriptArguments ? g_ScriptArgumentCount : 0;
    g_Call.args.clear();
    for (int i = 0; i < argc; ++i) g_Call.args.push_back(args[i]->val);
    RValue_SetReal(result, 42);
    return result;
}

int32_t g_BuiltinArgc = -1;
void RecordingBuiltin(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    g_BuiltinArgc = argc;
    RValue_SetReal(result, 7);
}

// Script 0 runs RecordingScript (row 0); script 1 is an empty slot; the
// table holds one built-in, "recording", at index builtin.
class ScriptBuiltinsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_info.table = m_rows;
        m_info.functionCount = 1;
        CompiledCode_SetInfo(&m_info);
        ASSERT_TRUE(m_image.Load());
        ASSERT_TRUE(Script_Get(0)->Compile());
        m_savedTable = g_FunctionTable;
        g_FunctionTable = BuiltinFunctionTable{};
        Function_Add("recording", RecordingBuiltin, -1, true);
        g_Call = ScriptCall();
        g_BuiltinArgc = -1;
    }
    void TearDown() override
    {
        MemoryManager::Free(g_FunctionTable.entries);
        g_FunctionTable = m_savedTable;
        CompiledCode_SetInfo(nullptr);
    }

    // The result, or the message raised.
    static std::string Run(BuiltinRoutine routine, const char* name, std::vector<RValue> args, RValue* result)
    {
        return object_cleanup::RaisedBy([&] {
            BuiltinNameScope scope(name);
            routine(result, nullptr, nullptr, int32_t(args.size()), args.data());
        });
    }

    static RValue Array(std::initializer_list<double> values)
    {
        RValue array;
        RefDynamicArrayOfRValue* a = Array_New();
        Array_Grow(a, int64_t(values.size()));
        int32_t i = 0;
        for (double v : values) a->items[i++] = Real(v);
        array.pArray = a;
        array.kind = VALUE_ARRAY;
        return array;
    }

    const CompiledFunctionEntry m_rows[1] = {{"dkl_Script_record", RecordingScript, nullptr}};
    CompiledCodeInfo m_info;
    ScriptImage m_image{{"dkl_Script_record", nullptr}};
    BuiltinFunctionTable m_savedTable;
};

TEST_F(ScriptBuiltinsTest, ExecuteRunsAScriptWithItsArgumentCountAndRestoresIt)
{
    RValue outer[5];
    g_ScriptArguments = outer;
    g_ScriptArgumentCount = 5;
    RValue result;
    EXPECT_EQ(Run(F_script_execute, "script_execute", {Real(100000), Real(3), Real(4)}, &result),
              "<nothing raised>");
    EXPECT_EQ(g_Call.argc, 2);
    EXPECT_EQ(g_Call.argumentCount, 2);
    EXPECT_EQ(g_Call.args, (std::vector<double>{3, 4}));
    EXPECT_EQ(result.val, 42);
    EXPECT_EQ(g_ScriptArguments, outer);
    EXPECT_EQ(g_ScriptArgumentCount, 5);
    g_ScriptArguments = nullptr;
    g_ScriptArgumentCount = 0;
}

TEST_F(ScriptBuiltinsTest, ExecuteCallsABuiltinByIndexWithTheRestOfTheArguments)
{
    RValue result;
    EXPECT_EQ(Run(F_script_execute, "script_execute", {Real(0), Real(1), Real(2)}, &result), "<nothing raised>");
    EXPECT_EQ(g_BuiltinArgc, 2);
    EXPECT_EQ(result.val, 7);
}

TEST_F(ScriptBuiltinsTest, IdsThatNameNothingRaise)
{
    const std::string missing = "Trying to execute non-existing script.";
    struct Case {
        const char* name;
        std::vector<RValue> args;
    };
    const Case cases[] = {
        {"noone", {Real(-4)}},
        {"-1", {Real(-1)}},
        {"beyond the built-ins", {Real(1)}},
        {"an empty script slot", {Real(100001)}},
        {"no argument at all", {}},
    };
    for (const Case& c : cases) {
        RValue result;
        EXPECT_EQ(Run(F_script_execute, "script_execute", c.args, &result), missing) << c.name;
        EXPECT_EQ(Run(F_script_execute_ext, "script_execute_ext", c.args, &result), missing) << c.name;
    }
}

TEST_F(ScriptBuiltinsTest, ExecuteExtPassesAWindowOfTheArray)
{
    struct Case {
        const char* name;
        std::vector<RValue> extra; // after the id and the array
        std::vector<double> passed;
        std::string raised;
    };
    const Case cases[] = {
        {"whole", {}, {1, 2, 3}, "<nothing raised>"},
        {"offset 1", {Real(1)}, {2, 3}, "<nothing raised>"},
        {"offset 1, count 1", {Real(1), Real(1)}, {2}, "<nothing raised>"},
        {"offset 3", {Real(3)}, {}, "<nothing raised>"},
        {"negative count", {Real(0), Real(-2)}, {}, "<nothing raised>"},
        {"offset 4", {Real(4)}, {}, "array base offset 4 is out of range 0..3"},
        {"offset -1", {Real(-1)}, {}, "array base offset -1 is out of range 0..3"},
    };
    for (const Case& c : cases) {
        g_Call = ScriptCall();
        std::vector<RValue> args = {Real(100000), Array({1, 2, 3})};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        RValue result;
        EXPECT_EQ(Run(F_script_execute_ext, "script_execute_ext", args, &result), c.raised) << c.name;
        if (c.raised != "<nothing raised>") {
            EXPECT_EQ(g_Call.argc, -1) << c.name << ": the script must not run";
            continue;
        }
        EXPECT_EQ(g_Call.args, c.passed) << c.name;
        EXPECT_EQ(g_Call.argumentCount, int32_t(c.passed.size())) << c.name;
    }

    // No array, or something else in its place: no arguments.
    for (std::vector<RValue> args : {std::vector<RValue>{Real(100000)}, std::vector<RValue>{Real(100000), Real(9)}}) {
        g_Call = ScriptCall();
        RValue result;
        EXPECT_EQ(Run(F_script_execute_ext, "script_execute_ext", args, &result), "<nothing raised>");
        EXPECT_EQ(g_Call.argc, 0);
    }
}

TEST_F(ScriptBuiltinsTest, ExistsAndGetName)
{
    RValue result;
    for (double n : {0.0, 100000.0}) {
        Run(F_script_exists, "script_exists", {Real(n)}, &result);
        EXPECT_EQ(result.val, 1.0) << n;
    }
    for (double n : {1.0, 100001.0, -1.0}) {
        Run(F_script_exists, "script_exists", {Real(n)}, &result);
        EXPECT_EQ(result.val, 0.0) << n;
    }

    struct Case {
        double n;
        const char* name;
    };
    const Case names[] = {
        {100000, "record"}, {0, "recording"}, {-1, "<unknown>"}, {5, "<unknown>"}, {100001, "<undefined>"},
        {100007, "<undefined>"},
    };
    for (const Case& c : names) {
        RValue name;
        Run(F_script_get_name, "script_get_name", {Real(c.n)}, &name);
        ASSERT_EQ(name.Kind(), VALUE_STRING) << c.n;
        EXPECT_STREQ(name.pRefString->Get(), c.name) << c.n;
    }
}

} // namespace
