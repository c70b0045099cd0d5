// The global object of the script runtime: its values and functions,
// "global", and "dk", the engine-function object that exposes the built-in
// function table, the constants and the global built-in variables by name.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/array.h"
#include "engine/core/builtin_constants.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/function_table.h"
#include "engine/core/global_scope.h"
#include "engine/object/global_object.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/property_hooks.h"
#include "engine/run/engine_modules.h"
#include "script_builtins_fixture.h"

namespace {

void Probe(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(result, 42); }

class GlobalObjectTest : public ScriptBuiltinsTest {
protected:
    void SetUp() override
    {
        ScriptBuiltinsTest::SetUp();
        Code_Constant_Init({});
        Code_Constant_AddReal("global", 5);
        Code_Constant_AddReal("global_object_test_constant", 7);
        Variable_BuiltIn_Init();
        EngineModules_AttachBuiltinVariables();
        if (!m_probeAdded) Function_Add("global_object_test_probe", Probe, -1, false);
        m_probeAdded = true;
        m_global = Global_CreateObject(0);
        Global_InitObject();
        JS_AttachGlobals();
    }
    void TearDown() override
    {
        Global_Free();
        Code_Constant_Free();
        ScriptBuiltinsTest::TearDown();
    }
    bool Flag(const char* name, std::vector<RValue> args)
    {
        return RValue_ToBool(CallNamed(m_global, name, m_global, std::move(args)));
    }

    static inline bool m_probeAdded = false;
    QXObjectBase* m_global = nullptr;
};

} // namespace

TEST_F(GlobalObjectTest, ValuesAndFunctions)
{
    EXPECT_EQ(Get(m_global, "undefined").Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(std::isnan(Get(m_global, "NaN").val));
    EXPECT_EQ(Get(m_global, "Infinity").val, INFINITY);
    EXPECT_TRUE(Flag("isNaN", {Str("abc")}));
    EXPECT_FALSE(Flag("isNaN", {Str("12")}));
    EXPECT_FALSE(Flag("isFinite", {Str("Infinity")}));
    EXPECT_TRUE(Flag("isFinite", {Str("12")}));
    EXPECT_EQ(CallNamed(m_global, "parseInt", m_global, {Str("12px")}).val, 12);
    Catch();
    for (const char* name : {"decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent"}) {
        CallNamed(m_global, name, m_global, {Str("a b")});
        EXPECT_EQ(Caught(), "ReferenceError: unimplemented function") << name;
    }
    // The constructors are on it too, and "global" is itself, not the constant.
    EXPECT_EQ(Get(m_global, "String").Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(Get(m_global, "RegExp").Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(Get(m_global, "Date").Kind(), uint32_t(VALUE_OBJECT));
    const RValue global = Get(m_global, "global");
    ASSERT_EQ(global.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(global.pObj, m_global);
    EXPECT_EQ(m_global->outerLink, Global_EngineFunctionObject());
}

TEST_F(GlobalObjectTest, EngineFunctionObjectHoldsTheTables)
{
    QXObjectBase* dk = Global_EngineFunctionObject();
    ASSERT_NE(dk, nullptr);
    EXPECT_EQ(dk->outerLink, nullptr);
    EXPECT_EQ(dk->prototype, nullptr);
    for (int32_t i = 0; i < g_FunctionTable.count; ++i) {
        const BuiltinFunction& entry = g_FunctionTable.entries[i];
        const RValue function = Get(dk, entry.name);
        ASSERT_EQ(function.Kind(), uint32_t(VALUE_OBJECT)) << entry.name;
        // A later entry of the same name replaces an earlier one.
        int32_t last = i;
        for (int32_t j = i + 1; j < g_FunctionTable.count; ++j) {
            if (std::string(g_FunctionTable.entries[j].name) == entry.name) last = j;
        }
        EXPECT_EQ(Get(function.pObj, "length").val, g_FunctionTable.entries[last].argumentCount) << entry.name;
    }
    EXPECT_EQ(CallNamed(dk, "global_object_test_probe", nullptr).val, 42);
    EXPECT_EQ(Get(dk, "global_object_test_constant").val, 7);
    EXPECT_EQ(Get(dk, "global").Kind(), uint32_t(VALUE_UNSET));
    EXPECT_EQ(JS_FindOwnSlot(dk, "global_object_test_constant")->flags, uint32_t(RVFLAG_ENUMERABLE));
}

TEST_F(GlobalObjectTest, GlobalBuiltInVariablesReadThroughAccessors)
{
    QXObjectBase* dk = Global_EngineFunctionObject();
    const int32_t slot = Variable_BuiltIn_Find("score");
    ASSERT_GE(slot, 0);
    const BuiltinVariable* score = Variable_BuiltIn_Get(slot);
    ASSERT_NE(score->setter, nullptr);
    RValue value;
    RValue_SetReal(&value, 1234);
    ASSERT_TRUE(score->setter(nullptr, ARRAY_INDEX_NONE, &value));
    RValue engine;
    score->getter(nullptr, ARRAY_INDEX_NONE, &engine);
    EXPECT_EQ(Get(dk, "score").val, engine.val);
    EXPECT_EQ(engine.val, 1234);
    // A per-instance variable is not there.
    EXPECT_EQ(Get(dk, "x").Kind(), uint32_t(VALUE_UNSET));
    RValue_SetReal(&value, 0);
    score->setter(nullptr, ARRAY_INDEX_NONE, &value);
}
