#include "engine/object/property_hooks.h"

#include <cstring>

#include "engine/core/variable_names.h"
#include "engine/object/gc.h"
#include "engine/object/object_base.h"

void JS_StdGetOwnProperty(QXObjectBase* object, RValue* out, const char* name)
{
    RValue_SetUnset(out);
    if (!object->propertyMap) return;
    RValue** cell = object->propertyMap->Find(Variable_FindOrAddInstanceName(name));
    if (cell) std::memcpy(static_cast<void*>(out), static_cast<const void*>(*cell), sizeof(RValue));
}

int32_t JS_StdDefineOwnProperty(QXObjectBase* object, const char* name, RValue* value, bool throwFlag)
{
    const int32_t id = Variable_FindOrAddInstanceName(name);
    RValue* current = object->GetSlotDirect(id);
    const bool absent = !current || current->Kind() == VALUE_UNDEFINED || current->Kind() == VALUE_UNSET;
    if (absent && !object->IsExtensible()) return throwFlag ? 2 : 0;
    RValue* target = object->GetSlot(id);
    GCContext_Push(object);
    target->AssignValue(*value);
    GCContext_Pop();
    target->flags = value->flags;
    return 1;
}

void JS_StdDeleteProperty(QXObjectBase* object, RValue* out, const char* name, bool throwFlag)
{
    bool gone = true;
    const int32_t id = Variable_FindName(name);
    RValue* entry = id < 0 ? nullptr : object->GetSlotDirect(id);
    if (entry && entry->Kind() != VALUE_UNSET) {
        if (entry->flags & RVFLAG_CONFIGURABLE) {
            RValue_Release(entry);
            RValue_SetUnset(entry);
        } else {
            gone = false;
        }
    }
    RValue_Release(out);
    out->val = gone ? 1.0 : 0.0;
    out->kind = VALUE_BOOL;
}
