#include "engine/core/variable_access.h"

#include "engine/core/array.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/compiled_code.h"
#include "engine/core/error.h"
#include "engine/object/gc.h"
#include "engine/object/interpreter.h"
#include "engine/object/object_base.h"

namespace {

bool IsInstance(const QXObjectBase* object)
{
    return object && object->kind == OBJECT_KIND_INSTANCE;
}

bool CallGetter(int32_t id, QXObjectBase* object, int32_t index, RValue* result)
{
    const BuiltinVariable* variable = Variable_BuiltIn_Get(id);
    return variable && variable->getter && variable->getter(object, index, result);
}

// A per-instance built-in read through an object that is not an instance:
// a member of that name, on the object or its prototype.
bool ReadBuiltInNamedMember(QXObjectBase* o, int32_t id, int32_t index, RValue* result, bool write, bool create)
{
    const char* name = Variable_BuiltIn_GetName(id);
    QXObjectBase* owner = o;
    RValue* slot = o->FindSlot(id);
    if (!slot) slot = o->FindSlotByName(name);
    if (!slot && o->prototype) {
        owner = o->prototype;
        slot = owner->GetSlotDirect(id);
        if (!slot) slot = owner->FindSlotByName(name);
    }
    if (!slot) return false;
    return Variable_ReadSlot(result, slot, owner, o, index, write, create);
}

bool ReadUserVariable(QXObjectBase* o, int32_t id, int32_t index, RValue* result, bool write, bool create)
{
    QXObjectBase* owner = o;
    RValue* slot = o->FindSlot(id);
    if (!slot && o->prototype) {
        owner = o->prototype;
        slot = owner->FindSlot(id);
    }
    if (!slot) {
        if (QXObjectBase* statics = Interpreter_StaticObject()) {
            owner = statics;
            slot = statics->FindSlot(id);
        }
    }
    if (!slot) {
        if (!write) return false;
        owner = o;
        slot = Variable_AddEmptyArray(o, id);
    }
    return Variable_ReadSlot(result, slot, owner, o, index, write, create);
}

} // namespace

bool Variable_ReadSlot(RValue* result, RValue* slot, QXObjectBase* owner, QXObjectBase* self, int32_t index,
                       bool write, bool create)
{
    GCContextScope scope(owner);
    return Variable_GetArrayElement(result, slot, self, index, write, create);
}

RValue* Variable_AddEmptyArray(QXObjectBase* object, int32_t id)
{
    RValue* slot = object->FindOrAddSlot(id);
    RValue_Release(slot);
    RefDynamicArrayOfRValue* array = Array_New();
    slot->pArray = array;
    slot->flags = 0;
    slot->kind = VALUE_ARRAY;
    GC_WriteBarrier(object, array);
    return slot;
}

// ---- By object ---------------------------------------------------------------

bool Variable_GetValue(QXObjectBase* o, int32_t id, int32_t index, RValue* result, bool write, bool create)
{
    RValue_SetUnset(result);
    const int32_t mark = g_BuiltinVariables.instanceMark;
    if (id >= mark && id < BUILTIN_SLOT_LIMIT) return CallGetter(id, o, index, result);
    if (!o) return false;
    if (id >= 0 && id < mark) {
        if (IsInstance(o)) return CallGetter(id, o, index, result);
        return ReadBuiltInNamedMember(o, id, index, result, write, create);
    }
    return ReadUserVariable(o, id, index, result, write, create);
}

bool Variable_SetValue(QXObjectBase* o, int32_t id, int32_t index, const RValue* value)
{
    const int32_t mark = g_BuiltinVariables.instanceMark;
    const int32_t threshold = IsInstance(o) ? 0 : mark;
    if (id >= threshold && id < BUILTIN_SLOT_LIMIT) {
        const BuiltinVariable* variable = Variable_BuiltIn_Get(id);
        if (!variable || !variable->settable) {
            Error_Raise("unable to set built in variable %s\n", Variable_BuiltIn_GetName(id));
            return false;
        }
        return variable->setter(o, index, value);
    }
    if (!o) return false;
    QXObjectBase* owner = o;
    RValue* slot = nullptr;
    if (id >= 0 && id < mark) {
        // A struct keeps a member of the built-in's name; one its prototype
        // holds is written there.
        const char* name = Variable_BuiltIn_GetName(id);
        slot = o->FindSlot(id);
        if (!slot) slot = o->FindSlotByName(name);
        if (!slot && o->prototype) {
            slot = o->prototype->GetSlotDirect(id);
            if (!slot) slot = o->prototype->FindSlotByName(name);
            if (slot) owner = o->prototype;
        }
        if (!slot) slot = o->FindOrAddSlot(id);
    } else {
        slot = o->FindSlot(id);
        if (!slot && o->prototype) {
            // Only a property object on the prototype takes the write (its
            // setter runs); any other inherited member is shadowed.
            RValue* inherited = o->prototype->FindSlot(id);
            if (inherited && inherited->Kind() == VALUE_OBJECT && inherited->pObj &&
                inherited->pObj->kind == OBJECT_KIND_PROPERTY) {
                slot = inherited;
            }
        }
        if (!slot) slot = o->FindOrAddSlot(id);
    }
    if (!slot) return false;
    GCContextScope scope(owner);
    Array_SetValue(slot, value, o, index);
    return true;
}
