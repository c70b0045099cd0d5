#include "engine/object/runtime_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/compiled_code.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/global_scope.h"
#include "engine/core/script.h"
#include "engine/core/variable_names.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/interpreter.h"
#include "engine/object/array_objects.h"
#include "engine/object/js_prototypes.h"
#include "engine/core/code.h"
#include "engine/run/engine_modules.h"
#include "engine/world/target_access.h"
#include "engine/world/instance.h"
#include "engine/object/script_ref.h"
#include "engine/core/script_test_support.h"
#include "gc_test_support.h"

namespace {

std::string Text(const RValue& value)
{
    return value.Kind() == VALUE_STRING && value.pRefString && value.pRefString->text ? value.pRefString->text
                                                                                      : "<not text>";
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

// A TypeError raises its message (JS semantics off); a ReferenceError is an
// Error object that no handler catches, reported by its "toString".
bool Reports(const std::string& raised, const char* message)
{
    const std::string unhandled = "Unable to find a handler for exception ";
    if (raised == message) return true;
    // The error's own "toString" gives "<name>: <message>".
    return raised.rfind(unhandled, 0) == 0 && raised.find(std::string(": ") + message + "\n") != std::string::npos;
}

RValue Str(const char* text)
{
    RValue value;
    RValue_NewString(&value, text);
    return value;
}

RValue Obj(QXObjectBase* object)
{
    RValue value;
    value.pObj = object;
    value.kind = VALUE_OBJECT;
    return value;
}

RValue OfKind(uint32_t kind, double payload = 0)
{
    RValue value;
    value.val = payload;
    value.kind = kind;
    return value;
}

RValue Unset()
{
    RValue value;
    RValue_SetUnset(&value);
    return value;
}

// Calls a hook with owned copies of the arguments (the hook borrows them).
RValue Call(BuiltinRoutine hook, std::vector<RValue> args = {}, QXObjectBase* self = nullptr,
            QXObjectBase* other = nullptr)
{
    RValue result;
    hook(&result, reinterpret_cast<CInstance*>(self), reinterpret_cast<CInstance*>(other), int32_t(args.size()),
         args.data());
    return result;
}

QXObjectBase* g_constructedSelf = nullptr;
QXObjectBase* g_constructedOther = nullptr;
int g_constructorArgc = -1;

// A compiled constructor script: records its self, other and arguments.
DKL_FUNCTION(dkl_Script_HookCtor)
{
    ScriptFrame frame(__func__, self, result);
    g_constructedSelf = self;
    g_constructedOther = other;
    g_constructorArgc = argc;
    if (argc > 0) self->AddValue("first", *args[0], 7);
    return result;
}

class RuntimeHooksTest : public GcCollectorTest {
protected:
    void SetUp() override
    {
        GcCollectorTest::SetUp();
        m_container = new GCObjectContainer();
        GC_SetRootContainer(m_container);
        // Target numbers are the real world's, wired as the root wires it.
        m_hooks = g_EngineHooks;
        EngineModules_InstallKernelHooks();
        g_constructedSelf = g_constructedOther = nullptr;
        g_constructorArgc = -1;
    }
    void TearDown() override
    {
        RuntimeHooks_ResetUnhandledHandler();
        JSExceptionState& state = JS_GetExceptionState();
        RValue_Release(&state.value);
        state = JSExceptionState();
        g_EngineHooks = m_hooks;
        Interpreter_TestStandIn(InterpreterStandIn());
        g_ErrorState = ErrorState();
        GcCollectorTest::TearDown();
    }

    GCObjectContainer* m_container = nullptr;
    EngineHooks m_hooks;
};

bool IsRoot(GCObjectContainer* container, QXObjectBase* object)
{
    return container->members->Find(object) != nullptr;
}

} // namespace

TEST_F(RuntimeHooksTest, RegistersTheHooksInTableOrder)
{
    const int32_t base = g_FunctionTable.count;
    const UnhandledExceptionHook savedHook = g_UnhandledExceptionHook;
    g_UnhandledExceptionHook = nullptr;
    JS_InitRuntimeFunctions();
    EXPECT_EQ(g_UnhandledExceptionHook, &RuntimeHooks_RunUnhandledHandler);
    g_UnhandledExceptionHook = savedHook;
    ASSERT_EQ(g_FunctionTable.count, base + 32);

    struct Case {
        int32_t offset;
        const char* name;
        int32_t argumentCount;
    };
    const Case cases[] = {
        {0, "$PRINT", 1},          {4, "testFailed", 1},          {8, "@@try_hook@@", 2},
        {10, "exception_unhandled_handler", 1}, {14, "@@script_ref@@", 0}, {15, "@@instanceof@@", 2},
        {19, "@@Other@@", 0},      {21, "@@GetInstance@@", 1},    {23, "@@NewDKLArray@@", 0},
        {25, "@@NewObject@@", 0},  {28, "@@CopyStatic@@", 1},     {31, "@@ForInIteratorDelete@@", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t count = -2;
        ASSERT_TRUE(Function_GetInfo(base + c.offset, &name, &routine, &count));
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(count, c.argumentCount);
        EXPECT_NE(routine, nullptr);
    }
    // The four failure routines are one routine.
    BuiltinRoutine fail[4];
    for (int32_t i = 0; i < 4; ++i) {
        const char* name = nullptr;
        int32_t count = 0;
        Function_GetInfo(base + 1 + i, &name, &fail[i], &count);
    }
    EXPECT_TRUE(std::all_of(fail, fail + 4, [&](BuiltinRoutine r) { return r == fail[0]; }));
}

TEST_F(RuntimeHooksTest, TypeofNamesEachKind)
{
    RValue method;
    Method_CreateUnbound(&method);
    RValue array;
    array.pArray = Array_New();
    array.kind = VALUE_ARRAY;
    struct Case {
        const char* name;
        RValue value;
        const char* expected;
    };
    const Case cases[] = {
        {"real", OfKind(VALUE_REAL, 1.5), "number"},
        {"int32", OfKind(VALUE_INT32), "number"},
        {"int64", OfKind(VALUE_INT64), "number"},
        {"string", Str("x"), "string"},
        {"undefined", RValue(), "undefined"},
        {"unset", Unset(), "undefined"},
        {"function", method, "function"},
        {"struct", Obj(NewStruct()), "object"},
        {"no object", Obj(nullptr), "object"},
        {"null", OfKind(VALUE_NULL), "object"},
        {"bool", OfKind(VALUE_BOOL, 1), "boolean"},
        {"array", array, "[[unknown]]"},
        {"pointer", OfKind(VALUE_PTR), "[[unknown]]"},
        {"iterator", OfKind(VALUE_ITERATOR), "[[unknown]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(Call(F_JS_Typeof, {c.value})), c.expected);
    }
}

TEST_F(RuntimeHooksTest, NewDKLArrayHoldsTheArgumentsInOrder)
{
    QXObjectBase* self = NewStruct();
    Array_SetCurrentOwner(77);
    const int32_t depth = GCContext_Depth();

    RValue result = Call(F_JS_NewDKLArray, {RValue(1), Str("a"), RValue(3)}, self);
    ASSERT_EQ(result.Kind(), VALUE_ARRAY);
    ASSERT_EQ(Array_GetLength(result.pArray), 3);
    EXPECT_EQ(Array_GetElement(result.pArray, 0)->val, 1.0);
    EXPECT_EQ(Text(*Array_GetElement(result.pArray, 1)), "a");
    EXPECT_EQ(Array_GetElement(result.pArray, 2)->val, 3.0);
    EXPECT_EQ(result.pArray->owner, 0); // filled with no owner
    EXPECT_EQ(Array_GetCurrentOwner(), 77);
    EXPECT_EQ(GCContext_Depth(), depth);

    RValue empty = Call(F_JS_NewDKLArray);
    ASSERT_EQ(empty.Kind(), VALUE_ARRAY);
    EXPECT_EQ(Array_GetLength(empty.pArray), 0);
    Array_SetCurrentOwner(0);
}

TEST_F(RuntimeHooksTest, SelfOtherAndGlobalValues)
{
    QXObjectBase* self = NewStruct();
    auto* other = new CInstance(0, 0, 100123, -1, false);
    QXObjectBase* global = Global_CreateObject(4);

    struct Case {
        const char* name;
        BuiltinRoutine hook;
        QXObjectBase* expected;
    };
    const Case cases[] = {
        {"@@Other@@", F_JS_Other, other},   {"@@This@@", F_JS_This, self},
        {"@@Global@@", F_JS_Global, global}, {"@@GlobalScope@@", F_JS_GlobalScope, global},
        {"@@NullObject@@", F_JS_NullObject, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue value = Call(c.hook, {}, self, other);
        ASSERT_EQ(value.Kind(), VALUE_OBJECT);
        EXPECT_EQ(value.pObj, c.expected);
    }
    RValue null = Call(F_JS_Null);
    EXPECT_EQ(null.Kind(), VALUE_NULL);
    EXPECT_EQ(null.v64, 0);

    // "@@GetInstance@@": self and other by their target numbers.
    EXPECT_EQ(Call(F_JS_GetInstance, {RValue(-1)}, self, other).pObj, self);
    EXPECT_EQ(Call(F_JS_GetInstance, {RValue(-2)}, self, other).pObj, other);
    EXPECT_EQ(Target_FirstObject(-2, self, other), other);
    Global_Free();
}

TEST_F(RuntimeHooksTest, NewObjectReadsWholeNameValuePairs)
{
    struct Case {
        const char* name;
        std::vector<RValue> args;
        std::vector<std::pair<const char*, double>> present;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {"two pairs", {Str("noA"), RValue(1), Str("noB"), RValue(2)}, {{"noA", 1}, {"noB", 2}}, {}},
        {"odd count: trailing name ignored", {Str("noC"), RValue(3), Str("noD")}, {{"noC", 3}}, {"noD"}},
        {"one argument", {Str("noE")}, {}, {"noE"}},
        {"no arguments", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue object = Call(F_JS_NewObject, c.args);
        ASSERT_EQ(object.Kind(), VALUE_OBJECT);
        ASSERT_NE(object.pObj, nullptr);
        EXPECT_STREQ(object.pObj->className, "Object");
        EXPECT_TRUE(object.pObj->IsExtensible());
        for (const auto& [name, value] : c.present) {
            const RValue* slot = object.pObj->FindSlotByName(name);
            ASSERT_NE(slot, nullptr) << name;
            EXPECT_EQ(slot->val, value);
            EXPECT_EQ(slot->flags, RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE);
        }
        for (const char* name : c.absent) {
            const RValue* slot = object.pObj->FindSlotByName(name);
            EXPECT_TRUE(!slot || slot->Kind() == VALUE_UNSET) << name;
        }
    }
}

TEST_F(RuntimeHooksTest, NewPropertyMakesAnAccessorOfGetterAndSetter)
{
    RValue getter;
    Method_CreateUnbound(&getter);
    RValue setter;
    Method_CreateUnbound(&setter);
    RValue accessor = Call(F_JS_NewProperty, {setter, getter});
    ASSERT_EQ(accessor.Kind(), VALUE_OBJECT);
    QXObjectBase* object = accessor.pObj;
    ASSERT_EQ(object->kind, OBJECT_KIND_ACCESSOR);
    ASSERT_EQ(object->slotCount, 2u);
    EXPECT_EQ(object->slots[0].Kind(), VALUE_ACCESSOR);
    EXPECT_EQ(object->slots[0].pObj, getter.pObj);
    EXPECT_EQ(object->slots[1].Kind(), VALUE_ACCESSOR);
    EXPECT_EQ(object->slots[1].pObj, setter.pObj);
}

// "@@NewDKLObject@@" with a method value: the constructor flag is required
// (the struct is made first); a constructor runs on the new struct with the
// caller's self as other and leaves the shared method's bound self alone.
TEST_F(RuntimeHooksTest, NewDKLObjectRunsOnlyConstructors)
{
    QXObjectBase* caller = NewStruct();
    QXObjectBase* owner = NewStruct();
    RValue method;
    Method_Create(&method, dkl_Script_HookCtor, owner);
    auto* ref = static_cast<CScriptRef*>(method.pObj);
    QXObjectBase* statics = NewStruct();
    ref->staticObject = statics;
    ref->scriptName = "HookCtor";

    RValue result;
    RValue args[] = {method, RValue(5)};
    EXPECT_EQ(MessageOf([&] { F_JS_NewDKLObject(&result, reinterpret_cast<CInstance*>(caller), nullptr, 2, args); }),
              "target function for 'new' must be a constructor");
    ASSERT_EQ(result.Kind(), VALUE_OBJECT); // made before the check
    EXPECT_EQ(g_constructedSelf, nullptr);

    ref->flags |= OBJFLAG_CONSTRUCTOR;
    const int32_t depth = GCContext_Depth();
    RValue made = Call(F_JS_NewDKLObject, {method, RValue(5)}, caller);
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_EQ(g_constructedSelf, made.pObj);
    EXPECT_EQ(g_constructedOther, caller);
    EXPECT_EQ(g_constructorArgc, 1);
    EXPECT_EQ(made.pObj->FindSlotByName("first")->val, 5.0);
    EXPECT_EQ(made.pObj->prototype, statics);
    EXPECT_STREQ(made.pObj->className, "HookCtor");
    EXPECT_EQ(ref->BoundSelf(), owner);
    EXPECT_EQ(GCContext_Depth(), depth);
}

// A script index whose global does not exist yet: the first new stores a
// method value in the global, the second finds and reuses it.
TEST_F(RuntimeHooksTest, NewDKLObjectOfAScriptIndexCreatesItsGlobal)
{
    ScriptImage image({"dkl_Script_HookCtor"}, {int32_t(0x80000000u)});
    ASSERT_TRUE(image.Load());
    const CompiledFunctionEntry row{"dkl_Script_HookCtor", dkl_Script_HookCtor, nullptr};
    Script_Get(0)->compiled = &row;
    QXObjectBase* global = Global_CreateObject(4);

    RValue first = Call(F_JS_NewDKLObject, {RValue(FUNCTION_ID_SCRIPT_BASE)});
    EXPECT_EQ(g_constructedSelf, first.pObj);
    const int32_t id = Variable_FindName("HookCtor");
    ASSERT_GE(id, 0);
    const RValue* stored = global->FindSlot(id);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Kind(), VALUE_OBJECT);
    QXObjectBase* constructor = stored->pObj;
    EXPECT_EQ(constructor->kind, OBJECT_KIND_METHOD);

    RValue second = Call(F_JS_NewDKLObject, {RValue(FUNCTION_ID_SCRIPT_BASE)});
    EXPECT_EQ(g_constructedSelf, second.pObj);
    EXPECT_EQ(global->FindSlot(id)->pObj, constructor);
    EXPECT_EQ(second.pObj->prototype, first.pObj->prototype);
    Global_Free();
}

TEST_F(RuntimeHooksTest, NewDKLObjectFailures)
{
    struct Case {
        const char* name;
        RValue constructor;
        const char* message;
    };
    const Case cases[] = {
        {"unset", Unset(), "Trying to find a constructor which does not exist"},
        {"struct", Obj(NewStruct()), "Trying to construct something that isn't a function"},
        {"number naming no script", RValue(7), "Trying to construct something that isn't a function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_PRED2(Reports, MessageOf([&] { Call(F_JS_NewDKLObject, {c.constructor}); }), c.message);
    }
}

namespace {

QXObjectBase* g_constructRoutineSelf = nullptr;
int32_t g_constructRoutineArgc = -1;

void ConstructRecord(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    g_constructRoutineSelf = reinterpret_cast<QXObjectBase*>(self);
    g_constructRoutineArgc = argc;
    RValue_Release(result);
    result->val = argc > 0 ? args[0].val : -1;
    result->kind = VALUE_REAL;
}

} // namespace

TEST_F(RuntimeHooksTest, NewCallsTheConstructRoutineOrRaises)
{
    RValue function;
    Method_CreateUnbound(&function);
    RValue plain;
    Method_CreateUnbound(&plain);
    static_cast<CScriptRef*>(function.pObj)->constructRoutine = ConstructRecord;

    RValue made = Call(F_JS_New, {function, RValue(9)});
    EXPECT_EQ(g_constructRoutineSelf, function.pObj);
    EXPECT_EQ(g_constructRoutineArgc, 1);
    EXPECT_EQ(made.val, 9.0);

    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    const Case cases[] = {
        {"no constructor routine", {plain}, "Trying to construct something that does not have a constructor"},
        {"struct", {Obj(NewStruct())}, "Trying to construct something that isn't a function"},
        {"no object", {Obj(nullptr)}, "Trying to construct something that isn't a function"},
        {"unset", {Unset()}, "Trying to find a constructor which does not exist"},
        {"number", {RValue(3)}, "Trying to construct something which isn't an object"},
        {"no arguments", {}, "Trying to construct something which isn't an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_PRED2(Reports, MessageOf([&] { Call(F_JS_New, c.args); }), c.message);
    }
}

namespace {

double g_hasInstanceAnswer = 0;

int32_t HasInstanceFixed(QXObjectBase*, const RValue*)
{
    return int32_t(g_hasInstanceAnswer);
}

} // namespace

TEST_F(RuntimeHooksTest, InstanceofAsksTheHasInstanceRoutine)
{
    RValue function;
    Method_CreateUnbound(&function);
    static_cast<CScriptRef*>(function.pObj)->hasInstanceRoutine = HasInstanceFixed;
    RValue bare;
    Method_CreateUnbound(&bare);
    const RValue value = Obj(NewStruct());

    struct Answer {
        double routine;
        bool expected;
    };
    for (const Answer& a : {Answer{0, false}, Answer{1, true}}) {
        g_hasInstanceAnswer = a.routine;
        RValue result = Call(F_JS_Instanceof, {function, value});
        EXPECT_EQ(result.Kind(), VALUE_BOOL);
        EXPECT_EQ(result.val != 0, a.expected);
    }
    EXPECT_EQ(Call(F_JS_Instanceof, {Obj(nullptr), value}).val, 0.0);

    g_hasInstanceAnswer = 2;
    struct Case {
        const char* name;
        RValue function;
        RValue value;
        const char* message;
    };
    const Case cases[] = {
        {"answer 2", function, value, "Left-hand side of instanceof is not an object"},
        {"lhs unset", function, Unset(), "lhs of instanceof does not exist"},
        {"rhs unset", Unset(), value, "rhs of instanceof does not exist"},
        {"rhs number", RValue(1), value, "Trying to look for instances of something which isn't an object"},
        {"rhs struct", Obj(NewStruct()), value, "Trying to find instances of something which isn't a function (2)"},
        {"no routine", bare, value, "Trying to find instances of something which isn't a function (1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_PRED2(Reports, MessageOf([&] { Call(F_JS_Instanceof, {c.function, c.value}); }), c.message);
    }
}

// for/in walks own enumerable names, then the prototype's that no nearer
// object shadows; after the last name the result is undefined.
TEST_F(RuntimeHooksTest, ForInWalksEnumerableNamesAndPrototypes)
{
    QXObjectBase* prototype = NewStruct();
    prototype->AddReal("fiShadowed", 10, 7);
    prototype->AddReal("fiInherited", 11, 7);
    prototype->AddReal("fiHidden", 12, 6);
    QXObjectBase* object = NewStruct();
    object->prototype = prototype;
    object->AddReal("fiOwn", 1, 7);
    object->AddReal("fiShadowed", 2, 7);
    object->AddReal("fiOwnHidden", 3, 0);

    RValue iterator = Call(F_JS_ForInIterator, {Obj(object)});
    ASSERT_EQ(iterator.Kind(), VALUE_ITERATOR);
    std::multiset<std::string> names;
    for (int guard = 0; guard < 10; ++guard) {
        RValue name = Call(F_JS_ForInIteratorGetNext, {iterator});
        if (name.Kind() == VALUE_UNDEFINED) break;
        names.insert(Text(name));
    }
    EXPECT_EQ(names, (std::multiset<std::string>{"fiOwn", "fiShadowed", "fiInherited"}));
    RValue end = Call(F_JS_ForInIteratorGetNext, {iterator});
    EXPECT_EQ(end.Kind(), VALUE_UNDEFINED);
    Call(F_JS_ForInIteratorDelete, {iterator});
    Call(F_JS_ForInIteratorDelete, {RValue()}); // harmless
}

TEST_F(RuntimeHooksTest, ForInEdgeCases)
{
    for (const RValue& nothing : {RValue(), OfKind(VALUE_NULL), Unset(), Obj(nullptr)}) {
        EXPECT_EQ(Call(F_JS_ForInIterator, {nothing}).Kind(), VALUE_UNDEFINED);
    }
    const char* imbalance =
        "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point";
    EXPECT_EQ(MessageOf([] { Call(F_JS_ForInIteratorGetNext, {RValue(1)}); }), imbalance);
    EXPECT_EQ(MessageOf([] { Call(F_JS_ForInIteratorDelete, {RValue(1)}); }), imbalance);
    // A number loops over its Number wrapper, which has no enumerable names.
    RValue overNumber = Call(F_JS_ForInIterator, {RValue(5)});
    ASSERT_EQ(overNumber.Kind(), uint32_t(VALUE_ITERATOR));
    EXPECT_EQ(Call(F_JS_ForInIteratorGetNext, {overNumber}).Kind(), uint32_t(VALUE_UNDEFINED));
    Call(F_JS_ForInIteratorDelete, {overNumber});
}

TEST_F(RuntimeHooksTest, UnhandledHandlerIsARootWhileSet)
{
    RValue handler;
    Method_CreateUnbound(&handler);
    static_cast<CScriptRef*>(handler.pObj)->routine = ConstructRecord;
    QXObjectBase* object = handler.pObj;
    CWeakRef* watched = Watch(object);

    RValue previous = Call(F_JS_ExceptionUnhandledHandler, {handler});
    EXPECT_EQ(previous.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(IsRoot(m_container, object));
    RValue_Release(&handler);
    GC_Collect(4);
    EXPECT_TRUE(Alive(watched));

    // The top-level path runs it with the exception as its argument.
    RValue answer;
    EXPECT_TRUE(RuntimeHooks_RunUnhandledHandler(RValue(42), &answer));
    EXPECT_EQ(answer.val, 42.0);

    previous = Call(F_JS_ExceptionUnhandledHandler, {RValue()});
    ASSERT_EQ(previous.Kind(), VALUE_OBJECT);
    EXPECT_EQ(previous.pObj, object);
    EXPECT_FALSE(IsRoot(m_container, object));
    EXPECT_EQ(Call(F_JS_ExceptionUnhandledHandler, {RValue()}).Kind(), VALUE_UNDEFINED);
    EXPECT_FALSE(RuntimeHooks_RunUnhandledHandler(RValue(1), &answer));
}

TEST_F(RuntimeHooksTest, UnhandledHandlerRejectsWhatCannotBeCalled)
{
    const int32_t missingScript = FUNCTION_ID_SCRIPT_BASE + 9999;
    EXPECT_EQ(MessageOf([&] { Call(F_JS_ExceptionUnhandledHandler, {RValue(missingScript)}); }),
              "attempting to call invalid function with script index " + std::to_string(missingScript));
    EXPECT_EQ(MessageOf([] { Call(F_JS_ExceptionUnhandledHandler, {RValue(-1)}); }),
              "attempting to call invalid function with script index -1");
    EXPECT_EQ(MessageOf([&] { Call(F_JS_ExceptionUnhandledHandler, {Obj(NewStruct())}); }),
              "argument needs to be callable");
    EXPECT_EQ(RuntimeHooks_GetUnhandledHandler().Kind(), VALUE_UNDEFINED);
}

TEST_F(RuntimeHooksTest, ThrowWithoutInterpreterReportsTheException)
{
    EXPECT_EQ(MessageOf([] { Call(F_JS_Throw, {RValue(3)}); }),
              "Unable to find a handler for exception 3\nNO CALLSTACK\n");
    JSExceptionState& state = JS_GetExceptionState();
    EXPECT_TRUE(state.pending);
    EXPECT_FALSE(state.unwinding);
    EXPECT_EQ(state.value.val, 3.0);

    Call(F_JS_FinishCatch);
    EXPECT_FALSE(state.pending);
    RValue result(8);
    F_JS_FinishFinally(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.val, 8.0); // untouched without a pending exception

    // An installed unwinder that finds a handler returns; finish_finally
    // then hands back the exception.
    InterpreterStandIn interpreter;
    interpreter.unwind = [] { JS_GetExceptionState().unwinding = true; };
    Interpreter_TestStandIn(interpreter);
    Call(F_JS_Throw, {Str("boom")});
    RValue rethrown = Call(F_JS_FinishFinally);
    EXPECT_EQ(Text(rethrown), "boom");
}

TEST_F(RuntimeHooksTest, FailRoutinesRaiseTheirArgumentText)
{
    EXPECT_EQ(MessageOf([] { Call(F_JS_Fail, {Str("failure text")}); }), "failure text");
    EXPECT_EQ(MessageOf([] { Call(F_JS_Fail, {RValue(12)}); }), "12");
}

namespace {

uint32_t g_sentinel = VM_FRAME_SENTINEL;
TryHandler* g_handlers = nullptr;
uint8_t g_stack[256];
QXObjectBase* g_frameSelf = nullptr;
QXObjectBase* g_frameOther = nullptr;

bool FakeFrame(TryFrameView* view)
{
    view->sentinel = &g_sentinel;
    view->handlers = &g_handlers;
    view->stackBase = g_stack;
    view->stackBelowArguments = g_stack + 64;
    view->stackTop = g_stack + 32;
    view->argumentCountWord = 3;
    view->self = &g_frameSelf;
    view->other = &g_frameOther;
    return true;
}

} // namespace

TEST_F(RuntimeHooksTest, TryHooksKeepAHandlerListOnTheFrame)
{
    QXObjectBase* outerSelf = NewStruct();
    QXObjectBase* innerSelf = NewStruct();
    // No interpreter frame: nothing happens.
    Call(F_JS_TryHook, {RValue(10), RValue(-1)}, outerSelf);
    Call(F_JS_TryUnhook);

    InterpreterStandIn interpreter;
    interpreter.currentTryFrame = FakeFrame;
    Interpreter_TestStandIn(interpreter);
    Call(F_JS_TryHook, {RValue(10), RValue(-1)}, outerSelf, outerSelf);
    Call(F_JS_TryHook, {RValue(-1), RValue(20)}, innerSelf, outerSelf);
    ASSERT_NE(g_handlers, nullptr);
    EXPECT_EQ(g_handlers->catchTarget, -1);
    EXPECT_EQ(g_handlers->finallyTarget, 20);
    EXPECT_EQ(g_handlers->stackDepth, 64);
    EXPECT_EQ(g_handlers->stackTop, 32);
    EXPECT_EQ(g_handlers->argumentCountWord, 3);
    ASSERT_NE(g_handlers->next, nullptr);
    EXPECT_EQ(g_handlers->next->catchTarget, 10);

    Call(F_JS_TryUnhook);
    EXPECT_EQ(g_frameSelf, innerSelf);
    EXPECT_EQ(g_frameOther, outerSelf);
    Call(F_JS_TryUnhook);
    EXPECT_EQ(g_frameSelf, outerSelf);
    EXPECT_EQ(g_handlers, nullptr);
    Call(F_JS_TryUnhook); // empty list: nothing

    Call(F_JS_TryHook, {RValue(1), RValue(2)});
    TryHandler_FreeList(&g_handlers);
    EXPECT_EQ(g_handlers, nullptr);
}

TEST_F(RuntimeHooksTest, CopyStaticFillsThePrototypeOnce)
{
    ScriptImage image({"dkl_Script_Statics"});
    ASSERT_TRUE(image.Load());
    QXObjectBase* statics = NewStruct();
    statics->AddReal("csCount", 4, 7);
    Script_Get(0)->staticObject = statics;
    QXObjectBase* prototype = NewStruct();
    QXObjectBase* self = NewStruct();
    self->prototype = prototype;

    Call(F_JS_CopyStatic, {RValue(FUNCTION_ID_SCRIPT_BASE)}, self);
    const RValue* copied = prototype->FindSlotByName("csCount");
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->val, 4.0);

    // A prototype with the marker is left alone.
    QXObjectBase* marked = NewStruct();
    *marked->FindOrAddSlot(STATIC_INITIALISED_ID) = RValue(1);
    self->prototype = marked;
    Call(F_JS_CopyStatic, {RValue(0)}, self);
    const RValue* untouched = marked->FindSlotByName("csCount");
    EXPECT_TRUE(!untouched || untouched->Kind() == VALUE_UNSET);
    Script_Get(0)->staticObject = nullptr;
}

TEST_F(RuntimeHooksTest, DeleteLeavesUndefined)
{
    RValue text = Str("kept by its owner");
    RValue view; // the hook's borrowed (uncounted) copy
    std::memcpy(static_cast<void*>(&view), static_cast<const void*>(&text), sizeof(RValue));
    RValue result(4);
    F_JS_Delete(&result, nullptr, nullptr, 1, &view);
    EXPECT_EQ(view.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(view.flags, 0u);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Text(text), "kept by its owner");
}

// "@@NewArray@@" reached through the built-in table makes an "Array" of the
// arguments in order.
TEST_F(RuntimeHooksTest, NewArrayThroughTheTableHoldsTheArgumentsInOrder)
{
    int32_t index = -1;
    ASSERT_TRUE(Function_FindByName("@@NewArray@@", &index) || (JS_InitRuntimeFunctions(), true));
    ASSERT_TRUE(Function_FindByName("@@NewArray@@", &index));
    RValue result;
    RValue a(1);
    RValue b = Str("a");
    RValue c(3);
    RValue* callArgs[] = {&a, &b, &c};
    CallBuiltin(nullptr, nullptr, &result, 3, index, callArgs);
    ASSERT_EQ(result.Kind(), VALUE_OBJECT);
    EXPECT_STREQ(result.pObj->className, "Array");
    QXObjectBase* store = Array_GetStore(result.pObj);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->slotCount, 3u);
    EXPECT_EQ(store->slots[0].val, 1.0);
    EXPECT_EQ(Text(store->slots[1]), "a");
    EXPECT_EQ(store->slots[2].val, 3.0);
    EXPECT_EQ(store->slots[1].flags, RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE);
    EXPECT_GE(store->slotCapacity, 8u);
}

// "@@script_ref@@": a "Function" whose "length" is the code entry's
// argument count and whose slot 0 is a "FunctionPrototype" linked back.
TEST_F(RuntimeHooksTest, ScriptRefMakesAFunctionObject)
{
    ScriptImage image({"dkl_Script_Ref"});
    ASSERT_TRUE(image.Load());
    CScript* script = Script_Get(0);
    script->code = new CCode(0, false);
    script->code->argumentCount = 2;
    EXPECT_EQ(Call(F_JS_ScriptRef, {RValue(FUNCTION_ID_SCRIPT_BASE + 5)}).Kind(), VALUE_UNDEFINED);

    RValue function = Call(F_JS_ScriptRef, {RValue(FUNCTION_ID_SCRIPT_BASE)});
    ASSERT_EQ(function.Kind(), VALUE_OBJECT);
    auto* ref = static_cast<CScriptRef*>(function.pObj);
    EXPECT_STREQ(ref->className, "Function");
    EXPECT_EQ(ref->script, script);
    EXPECT_EQ(ref->prototype, g_JSFunctionPrototype);
    EXPECT_EQ(ref->FindSlotByName("length")->val, 2.0);
    const RValue* slot = ref->GetSlotDirect(0);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->Kind(), VALUE_OBJECT);
    EXPECT_STREQ(slot->pObj->className, "FunctionPrototype");
    EXPECT_EQ(slot->flags, uint32_t(RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE));
    EXPECT_EQ(slot->pObj->FindSlotByName("constructor")->pObj, ref);
}
