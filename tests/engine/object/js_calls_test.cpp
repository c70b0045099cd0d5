#include "engine/object/js_calls.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/code.h"
#include "engine/core/compiled_code.h"
#include "engine/core/script.h"
#include "engine/object/js_arguments.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/js_errors.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/script_ref.h"
#include "engine/core/script_test_support.h"
#include "script_object_fixture.h"

namespace {

// What the probe script saw on its last call.
struct ProbeRecord {
    QXObjectBase* self = nullptr;
    int argc = -1;
    std::vector<uint32_t> kinds;
    QXObjectBase* replacement = nullptr; // returned instead of nothing
};
ProbeRecord g_probe;

DKL_FUNCTION(dkl_Script_CallProbe)
{
    ScriptFrame frame(__func__, self, result);
    (void)other;
    g_probe.self = self;
    g_probe.argc = argc;
    g_probe.kinds.clear();
    for (int i = 0; i < argc; ++i) g_probe.kinds.push_back(args[i]->Kind());
    if (g_probe.replacement) {
        result->pObj = g_probe.replacement;
        result->kind = VALUE_OBJECT;
    }
    return result;
}

QXObjectBase* g_nativeSelf = nullptr;
void NativeRecord(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue*)
{
    g_nativeSelf = reinterpret_cast<QXObjectBase*>(self);
    RValue_SetReal(result, argc);
}

class JSCallsTest : public ScriptObjectTest {
protected:
    void SetUp() override
    {
        ScriptObjectTest::SetUp();
        g_probe = ProbeRecord();
        ASSERT_TRUE(m_image.Load());
        Script_Get(0)->compiled = &m_row;
    }

    // The "Function" object of the probe script, rooted.
    CScriptRef* ProbeFunction(int32_t length)
    {
        RValue function;
        JS_CreateScriptFunction(&function, 0);
        GC_RegisterRoot(function.pObj);
        auto* ref = static_cast<CScriptRef*>(function.pObj);
        ref->AddReal("length", length, 0);
        return ref;
    }

    ScriptImage m_image{"dkl_Script_CallProbe"};
    const CompiledFunctionEntry m_row{"dkl_Script_CallProbe", dkl_Script_CallProbe, nullptr};
};

} // namespace

TEST_F(JSCallsTest, AScriptFunctionSeesItsArgumentsPaddedToLength)
{
    CScriptRef* function = ProbeFunction(3);
    QXObjectBase* self = NewStruct();
    RValue result;
    RValue args[] = {Real(1)};
    EXPECT_EQ(JS_CallFunction(self, self, &result, function, 1, args), 0);
    EXPECT_EQ(g_probe.self, self);
    EXPECT_EQ(g_probe.argc, 3);
    EXPECT_EQ(g_probe.kinds, (std::vector<uint32_t>{VALUE_REAL, VALUE_UNDEFINED, VALUE_UNDEFINED}));

    // Its Arguments object counts the arguments given, and "" names the first.
    RValue arguments;
    JS_CreateArgumentsObject(&arguments, function, 1, args, false);
    GC_RegisterRoot(arguments.pObj);
    EXPECT_STREQ(arguments.pObj->className, "Arguments");
    RValue read;
    JS_GetProperty(arguments.pObj, &read, "length");
    EXPECT_EQ(read.val, 1.0);
    JS_GetProperty(arguments.pObj, &read, "");
    EXPECT_EQ(read.val, 1.0);
    JS_GetProperty(arguments.pObj, &read, "2");
    EXPECT_EQ(read.Kind(), uint32_t(VALUE_UNDEFINED));
    JS_GetProperty(arguments.pObj, &read, "callee");
    EXPECT_EQ(read.pObj, function);
    Arguments_PutProperty(arguments.pObj, "1", Str("set"));
    JS_GetProperty(arguments.pObj, &read, "1");
    EXPECT_EQ(Text(read), "set");
}

TEST_F(JSCallsTest, ABoundSelfWins)
{
    QXObjectBase* bound = NewStruct();
    QXObjectBase* caller = NewStruct();
    CScriptRef* function = ProbeFunction(0);
    function->SetBoundSelf(bound);
    RValue result;
    JS_CallFunction(caller, caller, &result, function, 0, nullptr);
    EXPECT_EQ(g_probe.self, bound);

    // Native routines too, and Method_Call of a method without a compiled
    // function goes the same way.
    CScriptRef* native = JS_CreateNativeFunction(NativeRecord, 0, false);
    GC_RegisterRoot(native);
    native->SetBoundSelf(bound);
    RValue callee = ObjectValue(native);
    RValue one(1);
    RValue* callArgs[] = {&one};
    Method_Call(caller, caller, &result, 1, callee, callArgs);
    EXPECT_EQ(g_nativeSelf, bound);
    EXPECT_EQ(result.val, 1.0);
    EXPECT_EQ(JS_CallFunctionValue(caller, &result, Real(3), 0, nullptr), 1);
}

TEST_F(JSCallsTest, ConstructYieldsTheNewObject)
{
    CScriptRef* function = ProbeFunction(0);
    g_probe.replacement = NewStruct();
    RValue made;
    RValue args[] = {ObjectValue(function)};
    F_JS_New(&made, nullptr, nullptr, 1, args);
    ASSERT_EQ(made.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_NE(made.pObj, g_probe.replacement);
    EXPECT_EQ(g_probe.self, made.pObj);
    EXPECT_EQ(made.pObj->prototype, function->GetSlotDirect(0)->pObj);
    EXPECT_STREQ(made.pObj->className, "Object");

    // instanceof: the new object is an instance; a number in slot 0 is not
    // a prototype.
    RValue answer;
    RValue test[] = {ObjectValue(function), made};
    F_JS_Instanceof(&answer, nullptr, nullptr, 2, test);
    EXPECT_EQ(answer.val, 1.0);
    EXPECT_EQ(JS_DefaultHasInstance(function, &args[0]), 0);
    *function->GetSlot(0) = Real(4);
    EXPECT_EQ(Raised([&] { F_JS_Instanceof(&answer, nullptr, nullptr, 2, test); }),
              "Left-hand side of instanceof is not an object");
}

TEST_F(JSCallsTest, AccessorsRunTheirRoutines)
{
    QXObjectBase* object = NewStruct();
    RValue accessor = ObjectValue(JS_CreateNativeAccessor(NativeRecord, NativeRecord));
    GC_RegisterRoot(accessor.pObj);
    RValue out;
    JS_CallGetter(object, &out, accessor);
    EXPECT_EQ(g_nativeSelf, object);
    EXPECT_EQ(out.val, 0.0);
    g_nativeSelf = nullptr;
    JS_CallSetter(object, Real(9), accessor);
    EXPECT_EQ(g_nativeSelf, object);

    // A script getter, and a missing getter reading as undefined.
    QXObjectBase* scripted = QXObjectBase_Alloc(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, true);
    GC_RegisterRoot(scripted);
    Accessor_SetSlot(scripted, 1, ProbeFunction(0));
    out = Real(5);
    JS_CallGetter(object, &out, ObjectValue(scripted));
    EXPECT_EQ(out.Kind(), uint32_t(VALUE_UNDEFINED));
    JS_CallSetter(object, Real(2), ObjectValue(scripted));
    EXPECT_EQ(g_probe.argc, 1);
    EXPECT_EQ(g_probe.self, object);
}

TEST_F(JSCallsTest, ErrorObjects)
{
    RValue error;
    JS_ErrorRoutine(JS_ERROR)(&error, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(error.Kind(), uint32_t(VALUE_OBJECT));
    GC_RegisterRoot(error.pObj);
    EXPECT_STREQ(error.pObj->className, "Error");
    EXPECT_EQ(error.pObj->prototype, g_JSErrorPrototypes[JS_ERROR]);
    RValue read;
    JS_GetProperty(error.pObj, &read, "message");
    EXPECT_EQ(Text(read), "");
    JS_GetProperty(error.pObj, &read, "name");
    EXPECT_EQ(Text(read), "Error");
    JS_GetProperty(error.pObj, &read, "callstack");
    EXPECT_EQ(Text(read), "");
    EXPECT_EQ(error.pObj->GetSlotDirect(0)->pObj->FindSlotByName("constructor")->pObj, error.pObj);

    RValue range;
    RValue message[] = {Str("out of range")};
    JS_ErrorRoutine(JS_RANGE_ERROR)(&range, nullptr, nullptr, 1, message);
    GC_RegisterRoot(range.pObj);
    JS_GetProperty(range.pObj, &read, "name");
    EXPECT_EQ(Text(read), "RangeError");
    EXPECT_EQ(range.pObj->prototype->prototype, g_JSErrorPrototypes[JS_ERROR]);
}

// The header's bit 15 decides what a TypeError is.
TEST_F(JSCallsTest, TypeErrorsFollowTheSemanticsOption)
{
    EXPECT_EQ(Raised([] { JS_ThrowTypeError("NoMessage"); }), "NoMessage");

    JS_SetSemanticsOption(true);
    RValue result;
    RValue args[] = {Real(1)};
    const std::string raised = Raised([&] { F_JS_New(&result, nullptr, nullptr, 1, args); });
    EXPECT_EQ(raised.rfind("Unable to find a handler for exception ", 0), 0u) << raised;
    EXPECT_NE(raised.find("Trying to construct something which isn't an object"), std::string::npos) << raised;
    EXPECT_NE(raised.find("TypeError"), std::string::npos) << raised;
    const JSExceptionState& state = JS_GetExceptionState();
    EXPECT_TRUE(state.pending);
    ASSERT_EQ(state.value.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(state.value.pObj->prototype, g_JSErrorPrototypes[JS_TYPE_ERROR]);
}

TEST_F(JSCallsTest, IsCallable)
{
    EXPECT_TRUE(JS_IsCallable(ObjectValue(ProbeFunction(0))));
    EXPECT_FALSE(JS_IsCallable(ObjectValue(NewStruct())));
    EXPECT_FALSE(JS_IsCallable(Real(1)));
    EXPECT_EQ(Raised([] { JS_IsCallable(OfKind(VALUE_ITERATOR)); }), "unhandled type for JS_IsCallable 14");
}
