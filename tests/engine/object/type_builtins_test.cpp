#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "array_builtins_test_support.h"
#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/global_scope.h"
#include "engine/core/math_builtins.h"
#include "engine/core/script.h"
#include "engine/core/script_test_support.h"
#include "engine/object/array_builtins.h"
#include "engine/core/engine_hooks.h"
#include "engine/run/engine_modules.h"
#include "engine/world/instance.h"
#include "engine/object/script_ref.h"
#include "engine/object/weak_ref.h"
#include "gc_test_support.h"

using namespace value_test;

namespace {

RValue R(double value)
{
    return Kind(VALUE_REAL, value);
}

RValue Repeat(int32_t count, const RValue& item)
{
    RValue array = Arr({});
    Array_Grow(array.pArray, count);
    GCContext_Push(array.pArray);
    for (int32_t i = 0; i < count; ++i) array.pArray->items[i] = item;
    GCContext_Pop(1);
    return array;
}

QXObjectBase* NewPlain(const char* className = nullptr)
{
    RValue holder;
    Struct_Create(&holder);
    holder.pObj->className = className;
    return holder.pObj;
}

std::string CallText(BuiltinRoutine routine, std::vector<RValue> args)
{
    return Describe(Call(routine, args));
}

} // namespace

// Every kind through every is_ test, typeof and instanceof. The flags column
// reads: bool real numeric string array undefined int32 int64 ptr vec3 vec4
// matrix struct method.
TEST(TypeBuiltinsTest, KindTable)
{
    auto* instance = new CInstance(0, 0, 987801, 0, false);
    RValue method;
    Method_CreateUnbound(&method);
    auto* weak = new CWeakRef();
    RValue matrixWithText = Repeat(16, R(1));
    matrixWithText.pArray->items[7] = Str("x");
    RValue mixedNumbers = Repeat(16, Kind(VALUE_INT64, 0));
    mixedNumbers.pArray->items[0] = Kind(VALUE_INT32);

    struct Case {
        const char* name;
        RValue value;
        const char* flags;
        const char* type;
        const char* instanceOf;
    };
    const Case cases[] = {
        {"real", R(1.5), "01100000000000", "number", "undefined"},
        {"nan", R(std::nan("")), "01100000000000", "number", "undefined"},
        {"string", Str("abc"), "00010000000000", "string", "undefined"},
        {"array", Arr({1}), "00001000000000", "array", "undefined"},
        {"16 reals", Repeat(16, R(2)), "00001000000100", "array", "undefined"},
        {"16 int32 and int64", mixedNumbers, "00001000000100", "array", "undefined"},
        {"16 with a text", matrixWithText, "00001000000000", "array", "undefined"},
        {"15 reals", Repeat(15, R(2)), "00001000000000", "array", "undefined"},
        {"17 reals", Repeat(17, R(2)), "00001000000000", "array", "undefined"},
        {"ptr", Kind(VALUE_PTR), "00000000100000", "ptr", "undefined"},
        {"vec3", Kind(VALUE_VEC3), "00000000010000", "vec3", "undefined"},
        {"undefined", RValue(), "00000100000000", "undefined", "undefined"},
        {"struct", ObjectValue(NewPlain()), "00000000000010", "struct", "\"<unknown>\""},
        {"instance", ObjectValue(instance), "00000000000000", "struct", "\"instance\""},
        {"method", method, "00000000000001", "method", "\"function\""},
        {"weak reference", ObjectValue(weak), "00000000000000", "struct", "\"weakref\""},
        {"null object", ObjectValue(nullptr), "00000000000000", "struct", "undefined"},
        {"int32", Kind(VALUE_INT32), "00100010000000", "int32", "undefined"},
        {"vec4", Kind(VALUE_VEC4), "00000000001000", "vec4", "undefined"},
        {"vec44", Kind(VALUE_VEC44), "00000000000100", "vec44", "undefined"},
        {"int64", Kind(VALUE_INT64, 0), "00100001000000", "int64", "undefined"},
        {"null", Kind(VALUE_NULL), "00000000000000", "null", "undefined"},
        {"bool", Kind(VALUE_BOOL, 1), "10100000000000", "bool", "undefined"},
        {"iterator", Kind(VALUE_ITERATOR), "00000000000000", "iterator", "undefined"},
    };
    const BuiltinRoutine tests[] = {F_IsBool,  F_IsReal, F_IsNumeric, F_IsString, F_IsArray,
                                    F_IsUndefined, F_IsInt32, F_IsInt64, F_IsPtr, F_IsVec3,
                                    F_IsVec4,  F_IsMatrix, F_IsStruct, F_IsMethod};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string flags;
        for (BuiltinRoutine test : tests) flags += CallText(test, {c.value}) == "1" ? '1' : '0';
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(CallText(F_Typeof, {c.value}), std::string("\"") + c.type + "\"");
        EXPECT_STREQ(Value_TypeOf(c.value), c.type);
        EXPECT_EQ(CallText(F_Instanceof, {c.value}), c.instanceOf);
    }
    EXPECT_EQ(CallText(F_Typeof, {}), "\"undefined\"");
    delete instance;
}

// is_nan and is_infinity read their argument quietly: a text is 0 and no
// error is raised or left marked.
TEST(TypeBuiltinsTest, NanAndInfinity)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        RValue value;
        const char* nan;
        const char* infinity;
    };
    const Case cases[] = {
        {"nan", R(std::nan("")), "1", "0"},       {"infinity", R(inf), "0", "1"},
        {"minus infinity", R(-inf), "0", "1"},    {"real", R(2), "0", "0"},
        {"text abc", Str("abc"), "0", "0"},       {"array", Arr({}), "0", "0"},
        {"undefined", RValue(), "0", "0"},        {"int64", Kind(VALUE_INT64, 0), "0", "0"},
    };
    for (const bool silenced : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            g_ErrorState.silenced = silenced;
            g_ErrorState.raised = false;
            std::string nan;
            EXPECT_EQ(Raised([&] { nan = CallText(F_IsNan, {c.value}); }), "");
            EXPECT_EQ(nan, c.nan);
            EXPECT_EQ(CallText(F_IsInfinity, {c.value}), c.infinity);
            EXPECT_EQ(g_ErrorState.silenced, silenced);
            EXPECT_FALSE(g_ErrorState.raised);
        }
    }
    g_ErrorState.silenced = false;

    // An object whose number conversion unwinds (a report is thrown even
    // while errors are silenced) must not leave errors silenced behind it.
    const ToNumberRoutine savedToNumber = g_ToNumberRoutine;
    g_ToNumberRoutine = [](RValue*, const RValue&, bool) -> int32_t { Error_Report("valueOf failed"); };
    for (const BuiltinRoutine routine : {F_IsNan, F_IsInfinity}) {
        EXPECT_EQ(Raised([&] { CallText(routine, {ObjectValue(NewPlain())}); }), "valueOf failed");
        EXPECT_FALSE(g_ErrorState.silenced);
    }
    g_ToNumberRoutine = savedToNumber;
    g_ErrorState.silenced = false;
}

TEST(TypeBuiltinsTest, InstanceofClassNames)
{
    const struct {
        const char* className;
        const char* expected;
    } cases[] = {
        {nullptr, "\"<unknown>\""},
        {"dkl_Script_Vector", "\"Vector\""},
        {"dkl_Script_", "\"\""},
        {"dkl_Script", "\"dkl_Script\""}, // nothing after the compared part
        {"___struct___anon_3", "\"struct\""},
        {"Vector", "\"Vector\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className ? c.className : "null");
        EXPECT_EQ(CallText(F_Instanceof, {ObjectValue(NewPlain(c.className))}), c.expected);
    }
    EXPECT_EQ(Raised([] { CallText(F_Instanceof, {1, 2}); }), "too many arguments to instanceof");
    EXPECT_EQ(Raised([] { CallText(F_Instanceof, {}); }), "too many arguments to instanceof");

    QXObjectBase* global = Global_CreateObject(4);
    EXPECT_EQ(CallText(F_Instanceof, {ObjectValue(global)}), "\"global\"");
    Global_Free();
}

// ---- Method values -------------------------------------------------------------

namespace {

QXObjectBase* g_ranWith = nullptr;

RValue* RowA(QXObjectBase* self, QXObjectBase*, RValue* result, int, RValue**)
{
    g_ranWith = self;
    return result;
}

RValue* RowB(QXObjectBase* self, QXObjectBase*, RValue* result, int, RValue**)
{
    g_ranWith = self;
    return result;
}

void TestRoutine(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}

int32_t TestBuiltinIndex()
{
    static const int32_t index = [] {
        Function_Add("method_test_builtin", TestRoutine, 3, false);
        return g_FunctionTable.count - 1;
    }();
    return index;
}

// Target numbers and instance ids come from the real world above the
// kernel, wired as the composition root wires it.
class MethodBuiltinsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_hooks = g_EngineHooks;
        EngineModules_InstallKernelHooks();
        m_info.table = m_rows;
        m_info.functionCount = 2;
        CompiledCode_SetInfo(&m_info);
        // Script 1 is a constructor (code index sign bit).
        m_image = std::make_unique<ScriptImage>(std::initializer_list<const char*>{"dkl_Script_a", "dkl_Script_b"},
                                                std::vector<int32_t>{0, int32_t(0x80000001u)});
        ASSERT_TRUE(m_image->Load());
        for (int32_t i = 0; i < 2; ++i) ASSERT_TRUE(Script_Get(i)->Compile());
    }
    void TearDown() override
    {
        m_image.reset();
        CompiledCode_SetInfo(nullptr);
        g_EngineHooks = m_hooks;
    }

    static RValue MethodOf(const RValue& target, const RValue& function)
    {
        std::vector<RValue> args = {target, function};
        return Call(F_Method, args);
    }

    static CScriptRef* Ref(const RValue& method)
    {
        return method.Kind() == VALUE_OBJECT ? dynamic_cast<CScriptRef*>(method.pObj) : nullptr;
    }

    const CompiledFunctionEntry m_rows[2] = {{"dkl_Script_a", RowA, nullptr}, {"dkl_Script_b", RowB, nullptr}};
    CompiledCodeInfo m_info;
    std::unique_ptr<ScriptImage> m_image;
    EngineHooks m_hooks;
};

} // namespace

TEST_F(MethodBuiltinsTest, UnboundScriptMethod)
{
    const RValue method = MethodOf(RValue(), FUNCTION_ID_SCRIPT_BASE + 1);
    CScriptRef* ref = Ref(method);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->function, RowB);
    EXPECT_STREQ(ref->className, "method");
    EXPECT_EQ(ref->prototype, g_MethodPrototype);
    EXPECT_STREQ(ref->scriptName, "b");
    EXPECT_TRUE(ref->flags & OBJFLAG_CONSTRUCTOR);
    ASSERT_NE(ref->staticObject, nullptr);
    EXPECT_EQ(ref->staticObject, Script_Get(1)->staticObject);
    EXPECT_STREQ(ref->staticObject->className, "b");
    EXPECT_EQ(ref->BoundSelf(), nullptr);

    EXPECT_EQ(CallText(F_MethodGetIndex, {method}), "100001");
    EXPECT_EQ(Method_GetIndex(method), FUNCTION_ID_SCRIPT_BASE + 1);
    EXPECT_EQ(CallText(F_MethodGetSelf, {method}), "undefined"); // a static method has no self
    EXPECT_EQ(CallText(F_IsMethod, {method}), "1");

    // A second method of the same script shares its static struct.
    const RValue again = MethodOf(Kind(VALUE_REAL, -16), FUNCTION_ID_SCRIPT_BASE + 1);
    ASSERT_NE(Ref(again), nullptr);
    EXPECT_EQ(Ref(again)->staticObject, ref->staticObject);
    EXPECT_EQ(Ref(again)->BoundSelf(), nullptr);
    EXPECT_FALSE(Ref(MethodOf(RValue(), FUNCTION_ID_SCRIPT_BASE))->flags & OBJFLAG_CONSTRUCTOR);
}

TEST_F(MethodBuiltinsTest, BoundMethodsAndTheirSelf)
{
    QXObjectBase* target = NewPlain();
    const RValue bound = MethodOf(ObjectValue(target), FUNCTION_ID_SCRIPT_BASE);
    ASSERT_NE(Ref(bound), nullptr);
    EXPECT_EQ(Ref(bound)->BoundSelf(), target);
    std::vector<RValue> args = {bound};
    const RValue self = Call(F_MethodGetSelf, args);
    ASSERT_EQ(self.Kind(), VALUE_OBJECT);
    EXPECT_EQ(self.pObj, target);

    // The bound self runs the method whoever calls it.
    QXObjectBase* caller = NewPlain();
    RValue result;
    g_ranWith = nullptr;
    Method_Call(caller, caller, &result, 0, bound, nullptr);
    EXPECT_EQ(g_ranWith, target);

    // A method of a method value names the same script and binds anew.
    QXObjectBase* other = NewPlain();
    const RValue rebound = MethodOf(ObjectValue(other), bound);
    ASSERT_NE(Ref(rebound), nullptr);
    EXPECT_EQ(Ref(rebound)->function, RowA);
    EXPECT_EQ(Ref(rebound)->BoundSelf(), other);

    // A bound instance answers its id.
    auto* instance = new CInstance(0, 0, 987802, 0, false);
    const RValue onInstance = MethodOf(ObjectValue(instance), FUNCTION_ID_SCRIPT_BASE);
    EXPECT_EQ(CallText(F_MethodGetSelf, {onInstance}), "987802");
    // The method outlives the test in the object table: it must not name
    // the deleted instance.
    if (CScriptRef* ref = Ref(onInstance)) ref->SetBoundSelf(nullptr);
    delete instance;
}

TEST_F(MethodBuiltinsTest, BuiltinMethodsAreNeverBound)
{
    const int32_t index = TestBuiltinIndex();
    const RValue method = MethodOf(ObjectValue(NewPlain()), index);
    ASSERT_NE(Ref(method), nullptr);
    EXPECT_EQ(Ref(method)->routine, TestRoutine);
    EXPECT_EQ(Ref(method)->BoundSelf(), nullptr);
    EXPECT_EQ(CallText(F_MethodGetIndex, {method}), std::to_string(index));
    EXPECT_EQ(CallText(F_MethodGetSelf, {method}), "undefined");
}

// What method leaves unset, and its one error.
TEST_F(MethodBuiltinsTest, UnusableFunctionsLeaveTheResultUnset)
{
    const struct {
        const char* name;
        RValue target;
        RValue function;
    } cases[] = {
        {"-1", RValue(), R(-1)},
        {"missing script", RValue(), R(FUNCTION_ID_SCRIPT_BASE + 7)},
        {"bit 24 set", RValue(), R(double(FUNCTION_ID_SCRIPT_BASE | (1 << 24)))},
        {"a struct is not a method", RValue(), ObjectValue(NewPlain())},
        {"a built-in's method has no script", RValue(), MethodOf(RValue(), TestBuiltinIndex())},
        {"no function", RValue(), RValue()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RValue> args = {c.target, c.function};
        if (c.function.Kind() == VALUE_UNDEFINED) args.pop_back();
        EXPECT_EQ(Describe(Call(F_Method, args)), "undefined");
    }
    EXPECT_EQ(Raised([] { MethodOf(R(123456), FUNCTION_ID_SCRIPT_BASE); }),
              "Unable to find instance for id 123456");
    EXPECT_EQ(CallText(F_MethodGetIndex, {R(3)}), "undefined");
    EXPECT_EQ(CallText(F_MethodGetSelf, {ObjectValue(NewPlain())}), "undefined");
}

// ---- Weak references -------------------------------------------------------------

namespace {

class WeakRefBuiltinsTest : public GcCollectorTest {
protected:
    // A rooted weak reference made by weak_ref_create.
    static RValue Create(QXObjectBase* target)
    {
        std::vector<RValue> args = {ObjectValue(target)};
        RValue weak = Call(F_WeakRefCreate, args);
        if (weak.Kind() == VALUE_OBJECT) GC_RegisterRoot(weak.pObj);
        return weak;
    }
};

} // namespace

TEST_F(WeakRefBuiltinsTest, AliveUntilTheTargetIsFreed)
{
    QXObjectBase* kept = NewStruct();
    GC_RegisterRoot(kept);
    QXObjectBase* dropped = NewStruct();
    const RValue alive = Create(kept);
    const RValue dead = Create(dropped);
    ASSERT_EQ(alive.Kind(), VALUE_OBJECT);
    EXPECT_EQ(alive.pObj->kind, OBJECT_KIND_WEAKREF);
    EXPECT_EQ(CallText(F_WeakRefAlive, {dead}), "true");
    EXPECT_EQ(CallText(F_Instanceof, {alive}), "\"weakref\"");
    GC_Collect(0);
    EXPECT_EQ(CallText(F_WeakRefAlive, {alive}), "true");
    EXPECT_EQ(CallText(F_WeakRefAlive, {dead}), "false");
    EXPECT_EQ(CallText(F_WeakRefAlive, {ObjectValue(kept)}), "undefined");

    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* expected;
    };
    const Case cases[] = {
        {"one alive", {Arr({dead, alive})}, "true"},
        {"none alive", {Arr({dead, dead})}, "false"},
        {"a non-weak element", {Arr({alive, 5})}, "undefined"},
        {"non-weak after a live one", {Arr({5, alive})}, "undefined"},
        {"from index 1", {Arr({alive, dead}), 1}, "false"},
        {"count 1", {Arr({dead, alive}), 0, 1}, "false"},
        {"count beyond the end", {Arr({dead, alive}), 1, 10}, "true"},
        {"negative index eats the count", {Arr({alive, dead}), -1, 2}, "true"},
        {"negative index eats all", {Arr({alive}), -3, 2}, "undefined"},
        {"index at the length", {Arr({alive}), 1}, "undefined"},
        {"empty", {Arr({})}, "undefined"},
        {"count 0", {Arr({alive}), 0, 0}, "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallText(F_WeakRefAnyAlive, c.args), c.expected);
    }
}

TEST_F(WeakRefBuiltinsTest, Errors)
{
    const struct {
        const char* name;
        BuiltinRoutine routine;
        std::vector<RValue> args;
        const char* error;
    } cases[] = {
        {"create without arguments", F_WeakRefCreate, {}, "incorrect number of arguments to weak_ref_create"},
        {"create of a number", F_WeakRefCreate, {1}, "invalid argument passed to weak_ref_create"},
        {"create of a null object", F_WeakRefCreate, {ObjectValue(nullptr)},
         "invalid argument passed to weak_ref_create"},
        {"alive with two", F_WeakRefAlive, {1, 2}, "incorrect number of arguments to weak_ref_alive"},
        {"any without arguments", F_WeakRefAnyAlive, {}, "incorrect number of arguments to weak_ref_any_alive"},
        {"any with four", F_WeakRefAnyAlive, {Arr({}), 0, 1, 2},
         "incorrect number of arguments to weak_ref_any_alive"},
        {"any of a number", F_WeakRefAnyAlive, {1}, "first argument to weak_ref_any_alive is not an array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RValue> args = c.args;
        EXPECT_EQ(Raised([&] { Call(c.routine, args); }), c.error);
    }
    RValue nullArray = Kind(VALUE_ARRAY);
    EXPECT_EQ(Raised([&] { CallText(F_WeakRefAnyAlive, {nullArray}); }),
              "array passed to weak_ref_any_alive is invalid");
}

namespace {

RValue* g_collectingArray = nullptr;
std::vector<RValue>* g_collectingWeak = nullptr;
int g_collectingCalls = 0;

// Empties the array being sorted and runs a collection on its first call;
// then the elements, which only the sort still holds, must all be alive.
void EmptiesAndCollects(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    if (g_collectingCalls++ == 0) {
        std::vector<RValue> resize = {*g_collectingArray, RValue(0)};
        Call(F_ArrayResize, resize);
        GC_CollectAll();
    }
    for (const RValue& weak : *g_collectingWeak) EXPECT_EQ(CallText(F_WeakRefAlive, {weak}), "true");
    *result = Kind(VALUE_REAL, 0);
}

} // namespace

// A collection inside the comparator frees nothing the sort still compares.
TEST_F(WeakRefBuiltinsTest, SortKeepsItsElementsAliveThroughACollection)
{
    RValue sorted = NewArray(4);
    GC_RegisterRoot(sorted.pArray);
    std::vector<RValue> weak;
    for (int32_t i = 0; i < 4; ++i) {
        QXObjectBase* element = NewStruct();
        sorted.pArray->items[i] = ObjectValue(element);
        weak.push_back(Create(element));
    }
    RValue comparator;
    Method_CreateNative(&comparator, EmptiesAndCollects);
    GC_RegisterRoot(comparator.pObj);
    g_collectingArray = &sorted;
    g_collectingWeak = &weak;
    g_collectingCalls = 0;
    std::vector<RValue> args = {sorted, comparator};
    Call(F_ArraySort, args);
    g_collectingArray = nullptr;
    g_collectingWeak = nullptr;
    EXPECT_GT(g_collectingCalls, 1);
    EXPECT_EQ(sorted.pArray->length, 0); // the comparator's resize stands
}

// Function_Math_Init enters every value built-in in the table's order:
// type tests and arrays, random, numbers, texts, vectors, weak references.
TEST(ValueBuiltinsRegistration, MathInitRegistersEveryGroupInTableOrder)
{
    const int32_t before = g_FunctionTable.count;
    Function_Math_Init();
    ASSERT_EQ(g_FunctionTable.count - before, 138);
    const struct {
        int32_t offset;
        const char* name;
        int32_t argumentCount;
    } cases[] = {
        {0, "is_bool", 1},       {12, "is_struct", 1},  {13, "qxAsm", 1},
        {14, "method", 2},       {20, "typeof", 1},     {23, "array_length_1d", 1},
        {43, "@@array_set_owner@@", 1}, {44, "random", 1}, {51, "randomise", 0},
        {52, "abs", 1},          {88, "lerp", 3},       {89, "real", 1},
        {120, "string_hash_to_newline", 1}, {121, "point_distance", 4},
        {134, "angle_difference", 1}, {135, "weak_ref_create", 1},
        {137, "weak_ref_any_alive", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BuiltinFunction& entry = g_FunctionTable.entries[before + c.offset];
        EXPECT_STREQ(entry.name, c.name);
        EXPECT_EQ(entry.argumentCount, c.argumentCount);
    }
    EXPECT_EQ(g_FunctionTable.entries[before + 22].routine, g_FunctionTable.entries[before + 23].routine);
}
