#include "engine/object/function_prototype.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/global_scope.h"
#include "engine/core/script.h"
#include "engine/object/array_objects.h"
#include "engine/object/gc.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/js_calls.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/js_errors.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/property_hooks.h"
#include "engine/object/script_ref.h"

namespace {

constexpr int32_t kMethodAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
// The call instruction's argument limit.
constexpr double kMaxApplyArguments = 65535;

const JSMethodRow kMethods[] = {
    {"toString", F_JS_FunctionPrototype_toString, 0},
    {"apply", F_JS_FunctionPrototype_apply, 1},
    {"call", F_JS_FunctionPrototype_call, 1},
    {"bind", F_JS_FunctionPrototype_bind, 1},
};

// Leaves the result as the caller set it.
void Nothing(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}

CScriptRef* FunctionOf(CInstance* self)
{
    auto* object = reinterpret_cast<QXObjectBase*>(self);
    return object && object->kind == OBJECT_KIND_METHOD ? static_cast<CScriptRef*>(object) : nullptr;
}

// The this-value of argument 0; holder keeps a wrapper object alive.
QXObjectBase* ThisValue(int32_t argc, RValue* args, RValue* holder)
{
    const RValue& value = argc > 0 ? args[0] : g_UndefinedValue;
    if (value.Kind() == VALUE_OBJECT) return value.pObj;
    if (JS_IsPrimitive(value) && F_JS_ToObject(holder, value) == 0 && holder->Kind() == VALUE_OBJECT) {
        return holder->pObj;
    }
    return Global_GetObject();
}

} // namespace

void Function_InitPrototype()
{
    if (g_JSFunctionPrototype) return;
    RValue holder;
    Method_CreateUnbound(&holder);
    auto* function = static_cast<CScriptRef*>(holder.pObj);
    JS_SetupFunctionObject(function);
    function->className = "[[Function]]";
    function->prototype = nullptr;
    function->hasInstanceRoutine = nullptr;
    function->routine = Nothing;
    function->AddReal("length", 0, 0);
    GC_AddRoot(function);
    g_JSFunctionPrototype = function;
    JS_AddMethods(function, kMethods, kMethodAttributes);
    JS_AddGlobal("Function", JS_CreateConstructor(Nothing, Nothing, 0, function, kMethodAttributes, 0));
}

void F_JS_FunctionPrototype_toString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    CScriptRef* function = FunctionOf(self);
    if (!function || !function->className || std::strcmp(function->className, "Function") != 0) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    char text[1024];
    if (function->script) {
        const char* name = function->script->name;
        std::snprintf(text, sizeof text, "function %s() {}", name ? name : "");
    } else {
        std::snprintf(text, sizeof text, "function %p() {}", reinterpret_cast<void*>(function->routine));
    }
    RValue_SetString(result, text);
}

void F_JS_FunctionPrototype_apply(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CScriptRef* function = FunctionOf(self);
    if (!function) {
        JS_ThrowTypeError("Using Function.prototype.apply on a non-callable object");
        return;
    }
    RValue holder;
    QXObjectBase* thisValue = ThisValue(argc, args, &holder);
    const RValue& list = argc > 1 ? args[1] : g_UndefinedValue;
    std::vector<RValue> values;
    if (list.Kind() == VALUE_OBJECT && list.pObj) {
        RValue length;
        JS_GetProperty(list.pObj, &length, "length");
        RValue count;
        if (JS_ToUint32(&count, length) == 2) return;
        const double n = count.Kind() == VALUE_REAL ? count.val : 0;
        if (n > kMaxApplyArguments) {
            JS_ThrowRangeError("NoMessage");
            return;
        }
        values.resize(size_t(n > 0 ? n : 0));
        for (size_t i = 0; i < values.size(); ++i) {
            JS_GetProperty(list.pObj, &values[i], std::to_string(i).c_str());
            if (values[i].Kind() == VALUE_UNSET) values[i] = RValue();
        }
    } else if (list.Kind() != VALUE_UNDEFINED && list.Kind() != VALUE_NULL) {
        JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
        return;
    }
    JS_CallFunction(thisValue, thisValue, result, function, int32_t(values.size()), values.data());
}

void F_JS_FunctionPrototype_call(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CScriptRef* function = FunctionOf(self);
    if (!function) {
        JS_ThrowTypeError("Using Function.prototype.call on a non-callable object");
        return;
    }
    RValue holder;
    QXObjectBase* thisValue = ThisValue(argc, args, &holder);
    JS_CallFunction(thisValue, thisValue, result, function, argc > 1 ? argc - 1 : 0, argc > 1 ? args + 1 : nullptr);
}

void F_JS_FunctionPrototype_bind(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    CScriptRef* target = FunctionOf(self);
    if (!target) {
        JS_ThrowTypeError("Using Function.prototype.bind on a non-callable object");
        return;
    }
    RValue holder;
    QXObjectBase* thisValue = ThisValue(argc, args, &holder);
    // The target's bound arguments come first: read them before anything
    // is made.
    std::vector<RValue> bound;
    const RValue* targetArgs = JS_FindOwnSlot(target, "[[BoundArgs]]");
    if (targetArgs && targetArgs->Kind() == VALUE_OBJECT) {
        if (QXObjectBase* store = Array_GetStore(targetArgs->pObj)) {
            for (uint32_t i = 0; i < store->slotCount; ++i) bound.push_back(store->slots[i]);
        }
    }
    for (int32_t i = 1; i < argc; ++i) bound.push_back(args[i]);

    RValue made;
    Method_CreateUnbound(&made);
    auto* function = static_cast<CScriptRef*>(made.pObj);
    GCContextScope keep(function);
    JS_SetupFunctionObject(function);
    function->script = target->script;
    function->routine = target->routine;
    function->function = target->function;
    function->constructRoutine = target->constructRoutine;
    function->hasInstanceRoutine = target->hasInstanceRoutine;
    function->scriptName = target->scriptName;
    function->staticObject = target->staticObject;
    GC_WriteBarrier(function, target->staticObject);
    function->scope = target->scope;
    function->CopyProperties(target);
    QXObjectBase* thrower = JS_CreateNativeAccessor(JS_ThrowTypeErrorAccessor, JS_ThrowTypeErrorAccessor);
    function->AddObject("caller", thrower, 0);
    function->AddObject("arguments", thrower, 0);
    if (RValue* length = JS_FindOwnSlot(function, "length")) {
        RValue number;
        const double own = JS_ToInt32(&number, *length) == 0 ? number.val : 0;
        const double left = own + 1 - argc;
        const uint32_t flags = length->flags;
        RValue_SetReal(length, left > 0 ? left : 0);
        length->flags = flags;
    }
    function->SetBoundSelf(thisValue);
    RValue list;
    if (!JS_CreateArray(&list, int32_t(bound.size()))) return;
    QXObjectBase* store = Array_GetStore(list.pObj);
    for (size_t i = 0; i < bound.size(); ++i) JS_ArrayStoreElement(store, int64_t(i), bound[i]);
    function->AddValue("[[BoundArgs]]", list, 0);
    RValue_Release(result);
    *result = std::move(made);
}
