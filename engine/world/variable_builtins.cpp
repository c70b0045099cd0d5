#include "engine/world/variable_builtins.h"

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/global_scope.h"
#include "engine/core/rvalue.h"
#include "engine/core/variable_access.h"
#include "engine/core/variable_names.h"
#include "engine/object/gc.h"
#include "engine/object/object_base.h"
#include "engine/object/property_cell.h"
#include "engine/world/instance.h"
#include "engine/world/instance_iterator.h"
#include "engine/world/target_access.h"

namespace {

// A name's variable id: a built-in slot first, else the name table's id
// (added when adding is allowed); -1 when it names nothing.
struct VariableName {
    int32_t id = -1;
    bool builtin = false;
    bool perInstance = false; // a per-instance built-in
};

VariableName Lookup(const char* name, bool add)
{
    VariableName found;
    const int32_t slot = Variable_BuiltIn_Find(name);
    if (slot >= 0) {
        found.id = slot;
        found.builtin = true;
        found.perInstance = slot < g_BuiltinVariables.instanceMark;
        return found;
    }
    found.id = add ? Variable_FindOrAddInstanceName(name) : Variable_FindName(name);
    return found;
}

bool IsSet(const RValue& value)
{
    return value.Kind() != VALUE_UNSET;
}

void SetUndefined(RValue* result)
{
    RValue_Release(result);
}

// The object of an object value, or the first object a number designates.
QXObjectBase* TargetObject(const RValue& target, CInstance* self, CInstance* other)
{
    if (target.Kind() == VALUE_OBJECT) return target.pObj;
    return Target_FirstObject(QXGI32(&target, 0), Builtin_AsObject(self), Builtin_AsObject(other));
}

bool ThroughAccessors(QXObjectBase* object, const VariableName& name)
{
    return object == Global_GetObject() || name.perInstance;
}

// The access rule's read: false, result undefined, when nothing is there.
bool ReadVariable(QXObjectBase* object, const VariableName& name, RValue* result)
{
    SetUndefined(result);
    if (!object || name.id < 0) return false;
    if (ThroughAccessors(object, name)) {
        RValue value;
        if (!Variable_GetValue(object, name.id, ARRAY_INDEX_NONE, &value, false, false) || !IsSet(value)) return false;
        *result = value;
        return true;
    }
    const RValue* cell = object->GetSlotDirect(name.id);
    if (!cell && object->prototype) cell = object->prototype->GetSlotDirect(name.id);
    if (!cell || !IsSet(*cell)) return false;
    *result = *cell;
    return true;
}

void WriteVariable(QXObjectBase* object, const VariableName& name, const RValue& value)
{
    if (!object || name.id < 0) return;
    if (ThroughAccessors(object, name)) {
        Variable_SetValue(object, name.id, ARRAY_INDEX_NONE, &value);
        return;
    }
    // The write barrier records against the object.
    GCContext_Push(object);
    object->GetSlot(name.id)->AssignValue(value);
    GCContext_Pop(1);
}

// The struct rule: an instance has it when a read gives a set value; any
// other object when it or its direct prototype holds a set property.
bool ObjectHas(QXObjectBase* object, const VariableName& name)
{
    if (!object || name.id < 0) return false;
    if (object->kind == OBJECT_KIND_INSTANCE) {
        RValue value;
        return Variable_GetValue(object, name.id, ARRAY_INDEX_NONE, &value, false, false) && IsSet(value);
    }
    for (QXObjectBase* holder : {object, object->prototype}) {
        if (!holder) continue;
        const RValue* cell = holder->GetSlotDirect(name.id);
        if (cell && IsSet(*cell)) return true;
    }
    return false;
}

void Exists(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue_SetBool(result, false);
    if (!Arg_AtLeast(argc, 2)) return;
    const VariableName name = Lookup(QXGS(args, 1), false);
    if (args[0].Kind() == VALUE_OBJECT) {
        RValue_SetBool(result, ObjectHas(args[0].pObj, name));
        return;
    }
    InstanceIterator it;
    for (it.Init(QXGI32(args, 0), Builtin_AsObject(self), Builtin_AsObject(other), false); it.Current(); it.Next()) {
        const CInstance* instance = it.CurrentInstance();
        if (instance && (instance->instanceFlags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED))) continue;
        if (ObjectHas(it.Current(), name)) {
            RValue_SetBool(result, true);
            return;
        }
    }
}

void Get(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    SetUndefined(result);
    if (!Arg_AtLeast(argc, 2)) return;
    QXObjectBase* object = TargetObject(args[0], self, other);
    ReadVariable(object, Lookup(QXGS(args, 1), false), result);
}

// Writes args[2]; with old, the value before the write is read first.
void Set(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args, RValue* old)
{
    if (!Arg_AtLeast(argc, 3)) return;
    QXObjectBase* object = TargetObject(args[0], self, other);
    if (!object) return;
    const VariableName name = Lookup(QXGS(args, 1), true);
    if (old) ReadVariable(object, name, old);
    WriteVariable(object, name, args[2]);
}

void GetNames(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RefDynamicArrayOfRValue* array = Array_New();
    RValue_Release(result);
    result->pArray = array;
    result->kind = VALUE_ARRAY;
    if (!Arg_AtLeast(argc, 1)) return;
    const QXObjectBase* object = TargetObject(args[0], self, other);
    if (!object || !object->propertyMap) return;
    PropertyMap* map = object->propertyMap;
    Array_Grow(array, map->count);
    int index = 0;
    int32_t id = 0;
    int32_t k = 0;
    while (map->NextEntry(index, &id) && k < map->count) RValue_SetString(&array->items[k++], Variable_GetName(id));
}

void NamesCount(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_AtLeast(argc, 1)) return;
    const QXObjectBase* object = TargetObject(args[0], self, other);
    if (!object) return;
    RValue_SetReal(result, object->propertyMap ? object->propertyMap->count : 0);
}

} // namespace

void F_variable_global_exists(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetBool(result, false);
    if (!Arg_AtLeast(argc, 1)) return;
    QXObjectBase* global = Global_GetObject();
    const VariableName name = Lookup(QXGS(args, 0), false);
    if (!global || name.id < 0) return;
    RValue value;
    RValue_SetBool(result, Variable_GetValue(global, name.id, ARRAY_INDEX_NONE, &value, false, false) && IsSet(value));
}

void F_variable_global_get(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetUndefined(result);
    if (!Arg_AtLeast(argc, 1)) return;
    const VariableName name = Lookup(QXGS(args, 0), false);
    if (name.id < 0 || name.perInstance) return;
    RValue value;
    const bool read = name.builtin
                          ? Variable_GetValue(Global_GetObject(), name.id, ARRAY_INDEX_NONE, &value, false, false)
                          : Variable_Global_Get(name.id, ARRAY_INDEX_NONE, &value, false, false);
    if (read && IsSet(value)) *result = value;
}

void F_variable_global_set(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 2)) return;
    const VariableName name = Lookup(QXGS(args, 0), true);
    if (name.id < 0 || name.perInstance) return;
    if (name.builtin) {
        Variable_SetValue(Global_GetObject(), name.id, ARRAY_INDEX_NONE, &args[1]);
    } else {
        Variable_Global_Set(name.id, ARRAY_INDEX_NONE, &args[1]);
    }
}

void F_variable_instance_exists(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    Exists(r, s, o, c, a);
}

void F_variable_struct_exists(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    Exists(r, s, o, c, a);
}

void F_variable_instance_get(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    Get(r, s, o, c, a);
}

void F_variable_struct_get(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    Get(r, s, o, c, a);
}

void F_variable_instance_set(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    Set(r, s, o, c, a, nullptr);
}

void F_variable_struct_set(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    Set(r, s, o, c, a, nullptr);
}

void F_variable_instance_get_names(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    GetNames(r, s, o, c, a);
}

void F_variable_struct_get_names(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    GetNames(r, s, o, c, a);
}

void F_variable_instance_names_count(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    NamesCount(r, s, o, c, a);
}

void F_variable_struct_names_count(RValue* r, CInstance* s, CInstance* o, int32_t c, RValue* a)
{
    NamesCount(r, s, o, c, a);
}

void F_variable_struct_set_pre(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    Set(result, self, other, argc, args, nullptr);
    if (argc >= 3) *result = args[2];
}

void F_variable_struct_set_post(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue old;
    Set(result, self, other, argc, args, &old);
    *result = old;
}

void F_variable_struct_remove(RValue*, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 2)) return;
    QXObjectBase* object = TargetObject(args[0], self, other);
    const VariableName name = Lookup(QXGS(args, 1), false);
    if (!object || !object->propertyMap || name.id < 0) return;
    RValue** cell = object->propertyMap->Find(name.id);
    if (!cell) return;
    RValue* value = *cell;
    RValue_Release(value);
    object->propertyMap->Remove(name.id);
    PropertyCell_Recycle(value);
}
