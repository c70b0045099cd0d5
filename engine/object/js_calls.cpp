#include "engine/object/js_calls.h"

#include <vector>

#include "engine/core/code.h"
#include "engine/core/compiled_code.h"
#include "engine/core/error.h"
#include "engine/core/profiler.h"
#include "engine/core/script.h"
#include "engine/object/gc.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_errors.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/property_hooks.h"
#include "engine/object/runtime_hooks.h"
#include "engine/object/script_ref.h"

namespace {

// Attributes of a script function's slot-0 link.
constexpr uint32_t kPrototypeSlotAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

CScriptRef* AsFunction(QXObjectBase* object)
{
    return object && object->kind == OBJECT_KIND_METHOD ? static_cast<CScriptRef*>(object) : nullptr;
}

// The compiled function of a script: its table row, or its code entry's.
CompiledFunction CompiledOf(const CScript* script)
{
    if (script->compiled) return script->compiled->function;
    if (script->code && script->code->compiled) return script->code->compiled->function;
    return nullptr;
}

// The function's "length" as a count; 0 when it has none.
int32_t LengthOf(QXObjectBase* function)
{
    const RValue* length = JS_FindOwnSlot(function, "length");
    if (!length || length->Kind() != VALUE_REAL || !(length->val > 0)) return 0;
    return length->val < 65536 ? int32_t(length->val) : 65536;
}

RValue* CallCompiled(CompiledFunction compiled, QXObjectBase* self, QXObjectBase* other, RValue* result,
                     int32_t argc, RValue* args)
{
    GCContextScope container(self);
    std::vector<RValue*> pointers(size_t(argc > 0 ? argc : 0));
    for (int32_t i = 0; i < argc; ++i) pointers[size_t(i)] = &args[i];
    return compiled(self, other, result, argc, pointers.data());
}

void RunScript(CScriptRef* function, QXObjectBase* self, QXObjectBase* other, RValue* result, int32_t argc,
               RValue* args)
{
    CScript* script = function->script;
    // Padded to "length" with undefined; the copies are the call's own.
    const int32_t length = LengthOf(function);
    std::vector<RValue> padded(size_t(argc > length ? argc : length));
    for (int32_t i = 0; i < argc; ++i) padded[size_t(i)] = args[i];
    const int32_t count = int32_t(padded.size());
    const int32_t codeIndex = script->code ? script->code->codeIndex : script->codeIndex & 0x7FFFFFFF;
    if (g_ProfilerActive) g_Profiler.Push(1, codeIndex);
    if (CompiledFunction compiled = CompiledOf(script)) {
        CallCompiled(compiled, self, other, result, count, padded.data());
    } else {
        // Bytecode entries: through the code runner until the interpreter
        // takes them.
        const int32_t index = Script_IndexOf(script);
        if (index < 0 || !Script_Execute(index, self, other, count, result, padded.data())) {
            Error_Raise("%s", "argument is not a method, unable to call");
        }
    }
    if (g_ProfilerActive) g_Profiler.Pop();
}

QXObjectBase* AccessorSlot(const RValue& accessor, int32_t slot, bool* missing)
{
    *missing = true;
    if (accessor.Kind() != VALUE_OBJECT || !accessor.pObj || accessor.pObj->kind != OBJECT_KIND_ACCESSOR) {
        *missing = false;
        return nullptr;
    }
    const RValue* cell = accessor.pObj->GetSlotDirect(slot);
    if (!cell || cell->Kind() == VALUE_UNSET || cell->Kind() == VALUE_UNDEFINED) return nullptr;
    *missing = false;
    return cell->pObj;
}

// A bridge function's native accessor routine, or null.
void* BridgeRoutine(QXObjectBase* function)
{
    const RValue* routine = JS_FindOwnSlot(function, "[[Call_Cpp_Builtin]]");
    return routine && routine->Kind() == VALUE_PTR ? routine->ptr : nullptr;
}

bool Runnable(const CScriptRef* function) { return function->script || function->routine || function->function; }

} // namespace

int32_t JS_CallFunction(QXObjectBase* self, QXObjectBase* other, RValue* result, QXObjectBase* function,
                        int32_t argc, RValue* args)
{
    CScriptRef* callee = AsFunction(function);
    if (!callee) return 1;
    QXObjectBase* bound = callee->BoundSelf();
    QXObjectBase* effective = bound ? bound : self;
    if (callee->script) {
        RunScript(callee, effective, other, result, argc, args);
    } else if (callee->routine) {
        GCContextScope container(effective);
        callee->routine(result, reinterpret_cast<CInstance*>(effective), reinterpret_cast<CInstance*>(other), argc,
                        args);
    } else if (callee->function) {
        CallCompiled(callee->function, effective, other, result, argc, args);
    }
    return JS_GetExceptionState().unwinding ? 2 : 0;
}

int32_t JS_CallFunctionValue(QXObjectBase* self, RValue* result, const RValue& function, int32_t argc, RValue* args)
{
    if (function.Kind() != VALUE_OBJECT || !AsFunction(function.pObj)) return 1;
    return JS_CallFunction(self, self, result, function.pObj, argc, args);
}

bool JS_IsCallable(const RValue& value)
{
    if (value.Kind() == VALUE_OBJECT) return value.pObj && value.pObj->kind == OBJECT_KIND_METHOD;
    if (JS_IsPrimitive(value) || value.Kind() == VALUE_UNSET) return false;
    Error_Raise("unhandled type for JS_IsCallable %d", int(value.Kind()));
    return false;
}

void JS_CallGetter(QXObjectBase* object, RValue* out, const RValue& accessor)
{
    bool missing = false;
    QXObjectBase* getter = AccessorSlot(accessor, 0, &missing);
    if (missing) {
        RValue_Release(out);
        return;
    }
    CScriptRef* function = AsFunction(getter);
    if (!function) return;
    if (Runnable(function)) {
        JS_CallFunction(object, object, out, function, 0, nullptr);
        return;
    }
    if (void* routine = BridgeRoutine(function)) {
        GCContextScope container(object);
        RValue_Release(out);
        reinterpret_cast<BuiltinGetter>(routine)(object, 0, out);
    }
}

void JS_CallSetter(QXObjectBase* object, const RValue& value, const RValue& accessor)
{
    bool missing = false;
    CScriptRef* function = AsFunction(AccessorSlot(accessor, 1, &missing));
    if (!function) return;
    RValue argument(value);
    if (Runnable(function)) {
        RValue scratch;
        JS_CallFunction(object, object, &scratch, function, 1, &argument);
        return;
    }
    if (void* routine = BridgeRoutine(function)) {
        GCContextScope container(object);
        reinterpret_cast<BuiltinSetter>(routine)(object, 0, &argument);
    }
}

void JS_CreateScriptFunction(RValue* result, int32_t scriptIndex)
{
    CScript* script = Script_Get(scriptIndex);
    Method_CreateUnbound(result);
    auto* function = static_cast<CScriptRef*>(result->pObj);
    GCContextScope keep(function);
    JS_SetupFunctionObject(function);
    function->script = script;
    function->constructRoutine = ScriptFunction_Construct;
    function->AddReal("length", script && script->code ? script->code->argumentCount : 0, 0);
    JS_AddConstructorLink(function, kPrototypeSlotAttributes, "FunctionPrototype");
}

void ScriptFunction_Construct(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    QXObjectBase* object = JS_CreateObject(result);
    CScriptRef* function = AsFunction(reinterpret_cast<QXObjectBase*>(self));
    if (!function) return;
    const RValue* slot = function->GetSlotDirect(0);
    object->prototype = slot && slot->Kind() == VALUE_OBJECT ? slot->pObj : nullptr;
    GC_WriteBarrier(object, object->prototype);
    if (!function->script) return;
    GCContextScope keep(object);
    RValue scratch;
    JS_CallFunction(object, reinterpret_cast<QXObjectBase*>(other), &scratch, function, argc, args);
}

int32_t JS_DefaultHasInstance(QXObjectBase* function, const RValue* value)
{
    if (value->Kind() != VALUE_OBJECT) return 0;
    const RValue* slot = function->GetSlotDirect(0);
    if (!slot || slot->Kind() != VALUE_OBJECT || !slot->pObj) return 2;
    for (QXObjectBase* o = value->pObj ? value->pObj->prototype : nullptr; o; o = o->prototype) {
        if (o == slot->pObj) return 1;
    }
    return 0;
}

void JS_ThrowTypeErrorAccessor(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_ThrowTypeError("NoMessage");
}
