#include "engine/object/native_functions.h"

#include "engine/core/compiled_code.h"
#include "engine/object/gc.h"
#include "engine/object/js_calls.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/object_base.h"
#include "engine/object/property_hooks.h"
#include "engine/object/script_ref.h"

namespace {

// Attributes of "constructor" in a slot-0 link object.
constexpr int32_t kConstructorAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

void SetStandardHooks(QXObjectBase* object)
{
    object->getOwnPropertyHook = JS_StdGetOwnProperty;
    object->defineOwnPropertyHook = JS_StdDefineOwnProperty;
    object->deletePropertyHook = JS_StdDeleteProperty;
}

void SetPrototype(QXObjectBase* object, QXObjectBase* prototype)
{
    object->prototype = prototype;
    GC_WriteBarrier(object, prototype);
}

CScriptRef* NewMethodObject()
{
    RValue holder;
    Method_CreateUnbound(&holder);
    return static_cast<CScriptRef*>(holder.pObj);
}

} // namespace

void JS_SetupPlainObject(QXObjectBase* object, const char* className)
{
    SetPrototype(object, g_JSObjectPrototype);
    object->flags |= OBJFLAG_EXTENSIBLE;
    object->className = className;
    SetStandardHooks(object);
}

QXObjectBase* JS_CreateObject(RValue* out)
{
    Struct_Create(out);
    JS_SetupPlainObject(out->pObj);
    return out->pObj;
}

void JS_CreateObjectRoutine(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    JS_CreateObject(result);
}

void JS_SetupFunctionObject(CScriptRef* function)
{
    SetPrototype(function, g_JSFunctionPrototype);
    function->flags |= OBJFLAG_EXTENSIBLE;
    function->className = "Function";
    SetStandardHooks(function);
    function->hasInstanceRoutine = JS_DefaultHasInstance;
}

CScriptRef* JS_CreateNativeFunction(BuiltinRoutine routine, int32_t length, bool constructor)
{
    CScriptRef* function = NewMethodObject();
    JS_SetupFunctionObject(function);
    function->routine = routine;
    if (constructor) function->constructRoutine = JS_CreateObjectRoutine;
    function->AddReal("length", length, 0);
    return function;
}

CScriptRef* JS_CreateBridgeFunction(void* routine, int32_t length)
{
    CScriptRef* function = NewMethodObject();
    function->AddPointer("[[Call_Cpp_Builtin]]", routine, 0);
    function->hasInstanceRoutine = JS_DefaultHasInstance;
    function->constructRoutine = JS_CreateObjectRoutine;
    function->AddReal("length", length, 0);
    return function;
}

void Accessor_SetSlot(QXObjectBase* accessor, int32_t slot, QXObjectBase* function)
{
    RValue* cell = &accessor->slots[slot];
    cell->pObj = function;
    cell->flags = 0;
    cell->kind = VALUE_ACCESSOR;
    GC_WriteBarrier(accessor, function);
}

QXObjectBase* JS_CreateAccessor(BuiltinGetter getter, BuiltinSetter setter)
{
    QXObjectBase* accessor = QXObjectBase_Alloc(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, true);
    if (getter) Accessor_SetSlot(accessor, 0, JS_CreateBridgeFunction(reinterpret_cast<void*>(getter), 0));
    if (setter) Accessor_SetSlot(accessor, 1, JS_CreateBridgeFunction(reinterpret_cast<void*>(setter), 1));
    return accessor;
}

QXObjectBase* JS_CreateNativeAccessor(BuiltinRoutine getter, BuiltinRoutine setter)
{
    QXObjectBase* accessor = QXObjectBase_Alloc(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, true);
    if (getter) Accessor_SetSlot(accessor, 0, JS_CreateNativeFunction(getter, 0, false));
    if (setter) Accessor_SetSlot(accessor, 1, JS_CreateNativeFunction(setter, 0, false));
    return accessor;
}

QXObjectBase* JS_AddConstructorLink(QXObjectBase* object, uint32_t slotAttributes, const char* className)
{
    RValue link;
    QXObjectBase* linkObject = JS_CreateObject(&link);
    linkObject->className = className;
    linkObject->AddObject("constructor", object, kConstructorAttributes);
    RValue* slot = object->GetSlot(0);
    RValue_Release(slot);
    slot->pObj = linkObject;
    slot->kind = VALUE_OBJECT;
    slot->flags = slotAttributes;
    GC_WriteBarrier(object, linkObject);
    return linkObject;
}

void JS_AddMethods(QXObjectBase* object, const JSMethodRow* rows, size_t count, int32_t attributes)
{
    for (size_t i = 0; i < count; ++i) {
        object->AddObject(rows[i].name, JS_CreateNativeFunction(rows[i].routine, rows[i].length, false), attributes);
    }
}

CScriptRef* JS_CreateConstructor(BuiltinRoutine call, BuiltinRoutine construct, int32_t length,
                                 QXObjectBase* prototype, uint32_t slotAttributes, int32_t constructorAttributes)
{
    CScriptRef* constructor = JS_CreateNativeFunction(call, length, false);
    GCContextScope keep(constructor);
    constructor->constructRoutine = construct;
    RValue* slot = constructor->GetSlot(0);
    RValue_Release(slot);
    slot->pObj = prototype;
    slot->kind = VALUE_OBJECT;
    slot->flags = slotAttributes;
    GC_WriteBarrier(constructor, prototype);
    prototype->AddObject("constructor", constructor, constructorAttributes);
    return constructor;
}
