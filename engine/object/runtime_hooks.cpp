#include "engine/object/runtime_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/code.h"
#include "engine/core/compiled_code.h"
#include "engine/core/console.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/global_scope.h"
#include "engine/core/script.h"
#include "engine/core/variable_names.h"
#include "engine/object/array_builtins.h"
#include "engine/object/array_objects.h"
#include "engine/object/gc.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/interpreter.h"
#include "engine/object/object_base.h"
#include "engine/object/js_calls.h"
#include "engine/object/js_errors.h"
#include "engine/object/native_functions.h"
#include "engine/object/script_ref.h"

namespace {

constexpr const char* kScriptPrefix = "dkl_Script_";
constexpr size_t kScriptPrefixLength = 11;
static_assert(sizeof("dkl_Script_") - 1 == kScriptPrefixLength);

QXObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<QXObjectBase*>(instance); }

// Argument i, or the shared undefined value beyond the arguments.
const RValue* Arg(int32_t argc, const RValue* args, int32_t i)
{
    return i >= 0 && i < argc ? &args[i] : &g_UndefinedValue;
}

bool IsObjectValue(const RValue& value) { return value.Kind() == VALUE_OBJECT; }
bool IsFunctionObject(const QXObjectBase* object) { return object && object->kind == OBJECT_KIND_METHOD; }

// value (released first) becomes an object value holding object (may be null).
void SetObject(RValue* value, QXObjectBase* object)
{
    RValue_Release(value);
    value->pObj = object;
    value->flags = 0;
    value->kind = VALUE_OBJECT;
}

} // namespace

namespace {

// ---- Unhandled-exception handler --------------------------------------------

RValue& UnhandledHandler()
{
    // Never destroyed: its release must not run after the memory manager is gone.
    static RValue* const handler = new RValue();
    return *handler;
}

bool IsCallable(const RValue& value) { return IsObjectValue(value) && IsFunctionObject(value.pObj); }

// A method value for a function index made as the `method` built-in makes it
// for an unbound index.
void MethodForIndex(RValue* out, int32_t index)
{
    RValue methodArgs[2];
    SetObject(&methodArgs[0], nullptr);
    methodArgs[1] = index;
    F_Method(out, nullptr, nullptr, 2, methodArgs);
}

// ---- Try frames -------------------------------------------------------------

// The interpreter's current frame with a header, or false. A header without
// the sentinel stops the program.
bool CurrentTryFrame(TryFrameView* view)
{
    if (!Interpreter_CurrentTryFrame(view)) return false;
    if (!view->sentinel || !view->handlers) return false;
    if (*view->sentinel != VM_FRAME_SENTINEL) {
        g_ErrorConsole.Output("internal fault: interpreter frame header sentinel is 0x%08X\n", *view->sentinel);
        std::abort();
    }
    return true;
}

} // namespace

JSExceptionState& JS_GetExceptionState()
{
    static JSExceptionState* const state = new JSExceptionState();
    return *state;
}

void TryHandler_FreeList(TryHandler** head)
{
    while (TryHandler* handler = *head) {
        *head = handler->next;
        delete handler;
    }
}

// ---- Operations ---------------------------------------------------------------

const char* RuntimeHooks_TypeOfText(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
        return "number";
    case VALUE_STRING:
        return "string";
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        return "undefined";
    case VALUE_OBJECT:
        return IsFunctionObject(value.pObj) ? "function" : "object";
    case VALUE_NULL:
        return "object";
    case VALUE_BOOL:
        return "boolean";
    default:
        return "[[unknown]]";
    }
}

const RValue& RuntimeHooks_GetUnhandledHandler() { return UnhandledHandler(); }

bool RuntimeHooks_RunUnhandledHandler(const RValue& exception, RValue* result)
{
    const RValue& handler = UnhandledHandler();
    if (!IsCallable(handler)) return false;
    QXObjectBase* global = Global_GetObject();
    RValue callee(handler);
    RValue argument(exception);
    RValue* callArgs[] = {&argument};
    Method_Call(global, global, result, 1, callee, callArgs);
    return true;
}

void RuntimeHooks_ResetUnhandledHandler()
{
    RValue& handler = UnhandledHandler();
    if (IsObjectValue(handler) && handler.pObj) GC_RemoveRoot(handler.pObj);
    RValue_Release(&handler);
}

// ---- Conformance output -------------------------------------------------------

void F_JS_Print(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    g_OutputConsole.Output("%s", QXGS(Arg(argc, args, 0), 0));
}

void F_JS_Fail(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Error_RaiseText(QXGS(Arg(argc, args, 0), 0));
}

// ---- typeof, new, delete, instanceof --------------------------------------------

void F_JS_Typeof(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetString(result, RuntimeHooks_TypeOfText(*Arg(argc, args, 0)));
}

void F_JS_New(RValue* result, CInstance*, CInstance* other, int32_t argc, RValue* args)
{
    const RValue& constructor = *Arg(argc, args, 0);
    if (argc >= 1 && IsObjectValue(constructor)) {
        QXObjectBase* object = constructor.pObj;
        if (!IsFunctionObject(object)) {
            JS_ThrowTypeError("Trying to construct something that isn't a function");
            return;
        }
        auto* function = static_cast<CScriptRef*>(object);
        if (!function->constructRoutine) {
            JS_ThrowTypeError("Trying to construct something that does not have a constructor");
            return;
        }
        GCContextScope container(function);
        function->constructRoutine(result, reinterpret_cast<CInstance*>(function), other, argc - 1, args + 1);
        return;
    }
    if (constructor.Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        return;
    }
    JS_ThrowTypeError("Trying to construct something which isn't an object");
}

// The arguments are borrowed (built-in convention): the caller owns what
// argument 0 holds and releases it, so the hook only clears its view.
void F_JS_Delete(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc >= 1) {
        args[0].v64 = 0;
        args[0].flags = 0;
        args[0].kind = VALUE_UNDEFINED;
    }
    RValue_Release(result);
}

void F_JS_Instanceof(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const RValue& function = *Arg(argc, args, 0);
    const RValue* value = Arg(argc, args, 1);
    if (value->Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (function.Kind() == VALUE_UNSET) {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    RValue_SetBool(result, false);
    if (!IsObjectValue(function)) {
        JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
        return;
    }
    if (!function.pObj) return;
    if (!IsFunctionObject(function.pObj)) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
        return;
    }
    auto* ref = static_cast<CScriptRef*>(function.pObj);
    if (!ref->hasInstanceRoutine) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
        return;
    }
    const int32_t code = ref->hasInstanceRoutine(ref, value);
    if (code == 2) {
        JS_ThrowTypeError("Left-hand side of instanceof is not an object");
        return;
    }
    if (code == 1) RValue_SetBool(result, true);
}

// ---- try, catch, finally, throw -------------------------------------------------

void F_JS_TryHook(RValue*, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    TryFrameView frame;
    if (!CurrentTryFrame(&frame)) return;
    const int32_t catchTarget = QXGI32(Arg(argc, args, 0), 0);
    const int32_t finallyTarget = QXGI32(Arg(argc, args, 1), 0);
    auto* handler = new TryHandler();
    handler->next = *frame.handlers;
    handler->savedSelf = AsObject(self);
    handler->savedOther = AsObject(other);
    handler->stackDepth = frame.stackBelowArguments - frame.stackBase;
    handler->catchTarget = catchTarget;
    handler->finallyTarget = finallyTarget;
    handler->argumentCountWord = frame.argumentCountWord;
    handler->stackTop = frame.stackTop - frame.stackBase;
    *frame.handlers = handler;
}

void F_JS_TryUnhook(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    TryFrameView frame;
    if (!CurrentTryFrame(&frame)) return;
    TryHandler* handler = *frame.handlers;
    if (!handler) return;
    if (frame.self) *frame.self = handler->savedSelf;
    if (frame.other) *frame.other = handler->savedOther;
    *frame.handlers = handler->next;
    delete handler;
}

void F_JS_Throw(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    JS_SetExceptionValue(*Arg(argc, args, 0));
}

void F_JS_FinishCatch(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    JSExceptionState& state = JS_GetExceptionState();
    state.pending = false;
    state.catchingRecord = nullptr;
}

void F_JS_FinishFinally(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    JSExceptionState& state = JS_GetExceptionState();
    if (!state.pending) return;
    JS_Unwind();
    result->AssignValue(state.value);
}

void F_JS_ExceptionUnhandledHandler(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const RValue& argument = *Arg(argc, args, 0);
    RValue incoming;
    switch (argument.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        int32_t index = 0;
        if (!RValue_TryToInt32(argument, &index)) return;
        const bool builtin = index >= 0 && index < g_FunctionTable.count;
        const bool script = index >= FUNCTION_ID_SCRIPT_BASE && Script_Get(index - FUNCTION_ID_SCRIPT_BASE);
        if (!builtin && !script) {
            Error_Raise("attempting to call invalid function with script index %d", index);
            return;
        }
        MethodForIndex(&incoming, index);
        if (!IsCallable(incoming)) return;
        break;
    }
    case VALUE_UNDEFINED:
        break;
    default:
        if (!IsCallable(argument)) {
            Error_RaiseText("argument needs to be callable");
            return;
        }
        incoming = argument;
        break;
    }

    RValue& handler = UnhandledHandler();
    if (IsObjectValue(handler) && handler.pObj) GC_RemoveRoot(handler.pObj);
    if (IsObjectValue(incoming) && incoming.pObj) GC_AddRoot(incoming.pObj);
    result->AssignValue(handler);
    handler = std::move(incoming);
}

// ---- self, other, global ----------------------------------------------------------

void F_JS_This(RValue* result, CInstance* self, CInstance*, int32_t, RValue*) { SetObject(result, AsObject(self)); }

void F_JS_Null(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_Release(result);
    result->kind = VALUE_NULL;
}

void F_JS_NullObject(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { SetObject(result, nullptr); }

void F_JS_Other(RValue* result, CInstance*, CInstance* other, int32_t, RValue*)
{
    SetObject(result, AsObject(other));
}

void F_JS_Global(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { SetObject(result, Global_GetObject()); }

void F_JS_GlobalScope(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetObject(result, Global_GetObject());
}

void F_JS_GetInstance(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    const int32_t target = QXGI32(Arg(argc, args, 0), 0);
    SetObject(result, g_EngineHooks.kernel.firstOfTarget(target, AsObject(self), AsObject(other)));
}

// ---- Literals -----------------------------------------------------------------------

void F_JS_NewDKLArray(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RefDynamicArrayOfRValue* array = Array_New();
    Array_IncRef(array); // the extra count is the result's
    RValue_Release(result);
    result->pArray = array;
    result->flags = 0;
    result->kind = VALUE_ARRAY;

    struct OwnerReset {
        int64_t saved = Array_GetCurrentOwner();
        OwnerReset() { Array_SetCurrentOwner(0); }
        ~OwnerReset() { Array_SetCurrentOwner(saved); }
    } owner;
    GCContextScope container(AsObject(self));
    // Last first: the first write grows the array to its full length.
    for (int32_t i = argc - 1; i >= 0; --i) Array_SetElement(result, &args[i], AsObject(self), i);
}

void F_JS_NewArray(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!JS_CreateArray(result, argc > 8 ? argc : 8)) return;
    QXObjectBase* store = Array_GetStore(result->pObj);
    GCContextScope container(store);
    for (int32_t i = 0; i < argc; ++i) {
        store->slots[i].AssignValue(args[i]);
        store->slots[i].flags = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
    }
    store->slotCount = uint32_t(argc);
}

void F_JS_NewObject(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* object = JS_CreateObject(result);
    GCContextScope container(object);
    // Whole pairs only: a trailing name without a value is ignored.
    const int32_t pairs = argc > 0 ? argc / 2 : 0;
    for (int32_t k = 0; k < pairs; ++k) {
        const char* name = QXGS(args, 2 * k);
        const int32_t id = Variable_FindOrAddInstanceName(name);
        RValue* slot = object->GetSlot(id);
        slot->AssignValue(args[2 * k + 1]);
        slot->flags = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
    }
}

void F_JS_NewProperty(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* accessor = QXObjectBase_Alloc(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, true);
    SetObject(result, accessor);
    GC_WriteBarrier(GCContext_Top(), accessor);
    const RValue& setter = *Arg(argc, args, 0);
    const RValue& getter = *Arg(argc, args, 1);
    Accessor_SetSlot(accessor, 0, IsObjectValue(getter) ? getter.pObj : nullptr);
    Accessor_SetSlot(accessor, 1, IsObjectValue(setter) ? setter.pObj : nullptr);
}

// ---- Struct constructors and statics ------------------------------------------------

void F_JS_NewDKLObject(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    QXObjectBase* object = JS_CreateObject(result);
    // Keeps the new struct reachable while the constructor is resolved.
    GCContextScope keep(object);

    RValue constructor;
    const RValue& first = *Arg(argc, args, 0);
    if (argc < 1 || !IsObjectValue(first)) {
        if (first.Kind() == VALUE_UNSET) {
            JS_ThrowReferenceError("Trying to find a constructor which does not exist");
            return;
        }
        const int32_t number = QXGI32(&first, 0);
        CScript* script = number >= FUNCTION_ID_SCRIPT_BASE ? Script_Get(number - FUNCTION_ID_SCRIPT_BASE) : nullptr;
        const char* fullName = script ? Script_GetFullName(number) : nullptr;
        QXObjectBase* global = Global_GetObject();
        if (script && fullName && global) {
            const char* name =
                std::strncmp(fullName, kScriptPrefix, kScriptPrefixLength) == 0 ? fullName + kScriptPrefixLength
                                                                                 : fullName;
            int32_t id = Variable_FindName(name);
            const RValue* existing = id >= 0 ? global->FindSlot(id) : nullptr;
            if (existing && existing->Kind() != VALUE_UNSET) {
                constructor = *existing;
            } else {
                MethodForIndex(&constructor, number);
                if (id < 0) id = Variable_FindOrAddInstanceName(name);
                Variable_Global_Set(id, ARRAY_INDEX_NONE, &constructor);
            }
        } else {
            constructor = first;
        }
    } else {
        constructor = first;
    }

    if (!IsObjectValue(constructor) || !IsFunctionObject(constructor.pObj)) {
        JS_ThrowTypeError("Trying to construct something that isn't a function");
        return;
    }
    auto* function = static_cast<CScriptRef*>(constructor.pObj);
    object->prototype = function->staticObject;
    GC_WriteBarrier(object, function->staticObject);
    if (function->scriptName) object->className = function->scriptName;
    if (!(function->flags & OBJFLAG_CONSTRUCTOR)) {
        Error_RaiseText("target function for 'new' must be a constructor");
        return;
    }
    std::vector<RValue*> pointers;
    for (int32_t i = 1; i < argc; ++i) pointers.push_back(&args[i]);
    RValue scratch;
    // The new struct is self for this call only; the method's bound self is
    // left as it is, since other holders share the method.
    Method_CallWithSelf(function, object, AsObject(self), &scratch, argc - 1, pointers.data());
}

void F_JS_CopyStatic(RValue*, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    int32_t index = QXGI32(Arg(argc, args, 0), 0);
    if (index >= FUNCTION_ID_SCRIPT_BASE) index -= FUNCTION_ID_SCRIPT_BASE;
    CScript* script = Script_Get(index);
    if (!script) return;
    QXObjectBase* statics = script->code ? script->code->staticObject : script->staticObject;
    QXObjectBase* prototype = self ? AsObject(self)->prototype : nullptr;
    if (!statics || !prototype || !statics->propertyMap) return;
    const RValue* marker = prototype->FindSlot(STATIC_INITIALISED_ID);
    if (marker && marker->Kind() != VALUE_UNSET) return;

    GCContextScope container(prototype);
    int index2 = 0;
    int32_t id = 0;
    while (PropertyMap::Entry* entry = statics->propertyMap->NextEntry(index2, &id)) {
        if (id == STATIC_INITIALISED_ID) continue;
        prototype->GetSlot(id)->AssignValue(*entry->value);
    }
}

void F_JS_ScriptRef(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const int32_t index = QXGI32(Arg(argc, args, 0), 0) - FUNCTION_ID_SCRIPT_BASE;
    if (!Script_Get(index)) return;
    JS_CreateScriptFunction(result, index);
}

// ---- Registration ---------------------------------------------------------------------

void JS_InitRuntimeFunctions()
{
    struct Hook {
        const char* name;
        BuiltinRoutine routine;
        int32_t argumentCount;
    };
    static const Hook hooks[] = {
        {"$PRINT", F_JS_Print, 1},
        {"$FAIL", F_JS_Fail, 1},
        {"$ERROR", F_JS_Fail, 1},
        {"ERROR", F_JS_Fail, 1},
        {"testFailed", F_JS_Fail, 1},
        {"@@typeof@@", F_JS_Typeof, 1},
        {"@@new@@", F_JS_New, 1},
        {"@@delete@@", F_JS_Delete, 1},
        {"@@try_hook@@", F_JS_TryHook, 2},
        {"@@try_unhook@@", F_JS_TryUnhook, 0},
        {"exception_unhandled_handler", F_JS_ExceptionUnhandledHandler, 1},
        {"@@throw@@", F_JS_Throw, 1},
        {"@@finish_catch@@", F_JS_FinishCatch, 0},
        {"@@finish_finally@@", F_JS_FinishFinally, 0},
        {"@@script_ref@@", F_JS_ScriptRef, 0},
        {"@@instanceof@@", F_JS_Instanceof, 2},
        {"@@This@@", F_JS_This, 0},
        {"@@Null@@", F_JS_Null, 0},
        {"@@NullObject@@", F_JS_NullObject, 0},
        {"@@Other@@", F_JS_Other, 0},
        {"@@Global@@", F_JS_Global, 0},
        {"@@GetInstance@@", F_JS_GetInstance, 1},
        {"@@GlobalScope@@", F_JS_GlobalScope, 0},
        {"@@NewDKLArray@@", F_JS_NewDKLArray, 0},
        {"@@NewArray@@", F_JS_NewArray, 0},
        {"@@NewObject@@", F_JS_NewObject, 0},
        {"@@NewDKLObject@@", F_JS_NewDKLObject, 0},
        {"@@NewProperty@@", F_JS_NewProperty, 0},
        {"@@CopyStatic@@", F_JS_CopyStatic, 1},
        {"@@ForInIterator@@", F_JS_ForInIterator, 0},
        {"@@ForInIteratorGetNext@@", F_JS_ForInIteratorGetNext, 0},
        {"@@ForInIteratorDelete@@", F_JS_ForInIteratorDelete, 0},
    };
    static_assert(sizeof(hooks) / sizeof(hooks[0]) == 32);
    for (const Hook& hook : hooks) Function_Add(hook.name, hook.routine, hook.argumentCount, true);
    if (!g_UnhandledExceptionHook) g_UnhandledExceptionHook = RuntimeHooks_RunUnhandledHandler;
}


