#include "engine/object/property_object.h"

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
