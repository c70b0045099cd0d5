#include "engine/object/property_object.h"

#include "engine/core/error.h"
#include "engine/object/object_base.h"
#include "engine/object/property_hooks.h"

namespace {

void StorePointer(QXObjectBase* object, int32_t key, void* pointer)
{
    RValue* cell = object->FindOrAddSlot(key);
    cell->ptr = pointer;
    cell->flags = 0;
    cell->kind = VALUE_PTR;
}

} // namespace

QXObjectBase* Property_Create(QXObjectBase* holder, PropertyRoutine getter, PropertyRoutine setter)
{
    QXObjectBase* property = QXObjectBase_Alloc(3, VALUE_UNSET, OBJECT_KIND_PROPERTY, false);
    property->className = "Property";
    property->getOwnPropertyHook = JS_StdGetOwnProperty;
    property->defineOwnPropertyHook = JS_StdDefineOwnProperty;
    property->deletePropertyHook = JS_StdDeleteProperty;
    StorePointer(property, 0, holder);
    StorePointer(property, 1, reinterpret_cast<void*>(getter));
    StorePointer(property, 2, reinterpret_cast<void*>(setter));
    return property;
}

namespace {

constexpr const char* kNullSelfMessage = "Dynamically bound property called with NULL self";

QXObjectBase* PropertyObjectOf(const RValue* v)
{
    if (v->Kind() != VALUE_OBJECT || !v->pObj || v->pObj->kind != OBJECT_KIND_PROPERTY) return nullptr;
    return v->pObj;
}

void* PointerAt(QXObjectBase* property, int32_t key)
{
    RValue* cell = property->FindSlot(key);
    return cell && cell->Kind() == VALUE_PTR ? cell->ptr : nullptr;
}

PropertyRoutine RoutineAt(QXObjectBase* property, int32_t key)
{
    return reinterpret_cast<PropertyRoutine>(PointerAt(property, key));
}

// What the routines run on: the stored holder, else self; raises (null)
// when neither is there.
QXObjectBase* HolderOf(QXObjectBase* property, QXObjectBase* self)
{
    auto* holder = static_cast<QXObjectBase*>(PointerAt(property, 0));
    if (!holder) holder = self;
    if (!holder) Error_Raise("%s", kNullSelfMessage);
    return holder;
}

RValue Int64Value(int32_t index)
{
    RValue v;
    v.v64 = index;
    v.kind = VALUE_INT64;
    return v;
}

} // namespace

void Property_Set(RValue* target, const RValue* newValue, QXObjectBase* self, int32_t index)
{
    QXObjectBase* property = PropertyObjectOf(target);
    if (!property) {
        target->AssignValue(*newValue);
        return;
    }
    PropertyRoutine setter = RoutineAt(property, 2);
    if (!setter) {
        Error_Raise("Unable to set property");
        return;
    }
    QXObjectBase* holder = HolderOf(property, self);
    if (!holder) return;
    RValue scratch;
    RValue indexValue = Int64Value(index);
    // The routines take non-const arguments but do not write them.
    RValue* args[2] = {const_cast<RValue*>(newValue), &indexValue};
    setter(holder, holder, &scratch, 1, args);
}

void Property_Get(RValue* result, const RValue* source, QXObjectBase* self, int32_t index)
{
    QXObjectBase* property = PropertyObjectOf(source);
    if (!property) {
        result->AssignValue(*source);
        return;
    }
    PropertyRoutine getter = RoutineAt(property, 1);
    if (!getter) {
        Error_Raise("Unable to get property");
        return;
    }
    QXObjectBase* holder = HolderOf(property, self);
    if (!holder) return;
    RValue indexValue = Int64Value(index);
    RValue* args[1] = {&indexValue};
    getter(holder, holder, result, 1, args);
}
