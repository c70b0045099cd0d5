#include "engine/object/script_ref.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "gc_test_support.h"

namespace {

QXObjectBase* g_calledSelf = nullptr;
double g_argumentSum = 0;

// A compiled script: records self and answers the sum of its arguments.
DKL_FUNCTION(dkl_Script_refRecord)
{
    ScriptFrame frame(__func__, self, result);
    g_calledSelf = self;
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += args[i]->val;
    g_argumentSum = sum;
    result->val = sum;
    result->kind = VALUE_REAL;
    return result;
}

void NativeRecord(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    g_calledSelf = reinterpret_cast<QXObjectBase*>(self);
    double sum = 0;
    for (int32_t i = 0; i < argc; ++i) sum += args[i].val;
    g_argumentSum = sum;
}

std::string Text(const RValue& value)
{
    return value.Kind() == VALUE_STRING && value.pRefString->text ? value.pRefString->text : "<not text>";
}

template <class Body>
std::string MessageOf(Body body)
{
    try {
        body();
    } catch (const QXDKLException& exception) {
        const RValue* message = exception.value.pObj ? exception.value.pObj->FindSlotByName("message") : nullptr;
        return message ? Text(*message) : "<no message>";
    }
    return "<nothing raised>";
}

using ScriptRefTest = GcCollectorTest;

} // namespace

// A method value runs on its bound self, else on the caller's self, whether
// it holds a compiled function or a native routine; arguments pass through.
TEST_F(ScriptRefTest, MethodCallRunsBoundAndUnboundMethods)
{
    QXObjectBase* caller = NewStruct();
    QXObjectBase* bound = NewStruct();
    RValue unboundCompiled;
    Method_Create(&unboundCompiled, dkl_Script_refRecord, nullptr);
    RValue boundCompiled;
    Method_Create(&boundCompiled, dkl_Script_refRecord, bound);
    RValue unboundNative;
    Method_CreateNative(&unboundNative, NativeRecord);
    RValue boundNative;
    Method_CreateNative(&boundNative, NativeRecord);
    static_cast<CScriptRef*>(boundNative.pObj)->SetBoundSelf(bound);

    struct Case {
        const char* name;
        const RValue& method;
        QXObjectBase* self;
    };
    const Case cases[] = {
        {"unbound compiled", unboundCompiled, caller},
        {"bound compiled", boundCompiled, bound},
        {"unbound native", unboundNative, caller},
        {"bound native", boundNative, bound},
    };
    RValue two(2);
    RValue three(3);
    RValue* args[] = {&two, &three};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calledSelf = nullptr;
        g_argumentSum = 0;
        RValue result;
        Method_Call(caller, caller, &result, 2, c.method, args);
        EXPECT_EQ(g_calledSelf, c.self);
        EXPECT_EQ(g_argumentSum, 5.0);
    }
    EXPECT_EQ(unboundCompiled.pObj->kind, OBJECT_KIND_METHOD);
    EXPECT_EQ(static_cast<CScriptRef*>(boundCompiled.pObj)->BoundSelf(), bound);
}

TEST_F(ScriptRefTest, AMethodWithNothingToRunRaises)
{
    RValue empty;
    Method_CreateUnbound(&empty);
    RValue result;
    EXPECT_EQ(MessageOf([&] { Method_Call(nullptr, nullptr, &result, 0, empty, nullptr); }),
              "argument is not a method, unable to call");
}

// What `new` does with a constructor other holders share: the call sees the
// new self, and the shared method keeps its bound self.
TEST_F(ScriptRefTest, CallWithSelfLeavesTheBoundSelfAlone)
{
    QXObjectBase* owner = NewStruct();
    QXObjectBase* fresh = NewStruct();
    RValue shared;
    Method_Create(&shared, dkl_Script_refRecord, owner);
    RValue result;
    Method_CallWithSelf(shared.pObj, fresh, fresh, &result, 0, nullptr);
    EXPECT_EQ(g_calledSelf, fresh);
    EXPECT_EQ(static_cast<CScriptRef*>(shared.pObj)->BoundSelf(), owner);
    Method_Call(nullptr, nullptr, &result, 0, shared, nullptr);
    EXPECT_EQ(g_calledSelf, owner);
}

TEST_F(ScriptRefTest, ToStringNamesTheMethod)
{
    struct Case {
        const char* name;
        const char* scriptName;
        const char* expected;
    };
    const Case cases[] = {
        {"nameless", nullptr, "function"},
        {"empty name", "", "function"},
        {"named", "iff", "function iff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue method;
        Method_CreateUnbound(&method);
        static_cast<CScriptRef*>(method.pObj)->scriptName = c.scriptName;
        RValue text;
        Method_ToStringRoutine(&text, reinterpret_cast<CInstance*>(method.pObj), nullptr, 0, nullptr);
        EXPECT_EQ(Text(text), c.expected);
    }
}

// The shared prototypes carry "toString" as a native method value
// (configurable and writable) that gives the struct text of self.
TEST_F(ScriptRefTest, SharedPrototypesCarryToString)
{
    auto* weak = new CWeakRef(); // a generic "Object": the "[[Object]]" prototype
    QXObjectBase* prototype = weak->prototype;
    ASSERT_NE(prototype, nullptr);
    RValue* toString = prototype->FindSlotByName("toString");
    ASSERT_NE(toString, nullptr);
    ASSERT_EQ(toString->Kind(), VALUE_OBJECT);
    EXPECT_EQ(toString->pObj->kind, OBJECT_KIND_METHOD);
    EXPECT_EQ(toString->flags, uint32_t(TOSTRING_ATTRIBUTES));

    QXObjectBase* object = NewStruct();
    object->AddReal("tsValue", 3, 0);
    RValue text;
    Method_Call(object, object, &text, 0, *toString, nullptr);
    EXPECT_EQ(Text(text), "{ tsValue : 3 }");
}

// Marking a method value keeps its bound self, scope and static object alive;
// once the method is unreachable all of them go.
TEST_F(ScriptRefTest, AMethodKeepsWhatItHoldsAlive)
{
    RValue method;
    Method_CreateUnbound(&method);
    auto* ref = static_cast<CScriptRef*>(method.pObj);
    QXObjectBase* self = NewStruct();
    QXObjectBase* scope = NewStruct();
    QXObjectBase* statics = NewStruct();
    ref->SetBoundSelf(self);
    ref->scope = ObjectValue(scope);
    ref->staticObject = statics;
    GC_RegisterRoot(ref);
    CWeakRef* watched[] = {Watch(self), Watch(scope), Watch(statics), Watch(ref)};

    GC_Collect(0);
    for (CWeakRef* weak : watched) EXPECT_TRUE(Alive(weak));

    GC_UnregisterRoot(ref);
    GC_Collect(0);
    for (CWeakRef* weak : watched) EXPECT_FALSE(Alive(weak));
}

namespace {

void CustomText(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetString(result, "custom text");
}

void NumberText(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, 4);
}

std::string TextForm(QXObjectBase* object)
{
    RValue value;
    value.pObj = object;
    value.kind = VALUE_OBJECT;
    TextWriterScope text(16);
    RValue_ToString(&text.writer, value);
    return text.writer.start;
}

// An object prints through the "toString" of its chain; without one it
// prints as a struct, and a method as a method.
TEST_F(ScriptRefTest, ObjectsPrintThroughTheirToString)
{
    QXObjectBase* own = NewStruct();
    Object_AddNativeMethod(own, "toString", CustomText, TOSTRING_ATTRIBUTES);
    EXPECT_EQ(TextForm(own), "custom text");

    QXObjectBase* child = NewStruct();
    child->prototype = own;
    EXPECT_EQ(TextForm(child), "custom text") << "inherited from the prototype";

    QXObjectBase* numeric = NewStruct();
    Object_AddNativeMethod(numeric, "toString", NumberText, TOSTRING_ATTRIBUTES);
    EXPECT_EQ(TextForm(numeric), "") << "a toString that answers no text appends nothing";

    QXObjectBase* plain = NewStruct();
    plain->AddReal("a", 1, 0);
    EXPECT_EQ(TextForm(plain), "{ a : 1 }");
    plain->AddReal("toString", 3, 0); // not callable: the struct text, in map order
    const std::string both = TextForm(plain);
    EXPECT_TRUE(both == "{ toString : 3, a : 1 }" || both == "{ a : 1, toString : 3 }") << both;

    RValue method;
    Method_CreateUnbound(&method);
    static_cast<CScriptRef*>(method.pObj)->scriptName = "scr_go";
    EXPECT_EQ(TextForm(method.pObj), "function scr_go");
}

} // namespace
