#include "engine/world/target_access.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/core/global_scope.h"
#include "engine/core/with_iterator.h"
#include "engine/object/interpreter.h"
#include "engine/world/instance.h"
#include "engine/world/instance_iterator.h"
#include "engine/world/room.h"
#include "engine/world/instance_run_lists.h"

namespace {

bool g_instanceNotFound = false;

// A parent cycle in bad data must not hang an ancestor walk.
constexpr int32_t kMaxObjectDepth = 1024;

constexpr const char* kNoInstance = "Unable to find any instance for object index '%d'";
constexpr const char* kNoInstanceNamed = "Unable to find any instance for object index '%d' name '%s'";
constexpr const char* kUnknownObject = "<unknown_object>";

bool IsInstance(const QXObjectBase* object)
{
    return object && object->kind == OBJECT_KIND_INSTANCE;
}

// Walks over rooms and objects take neither destroyed nor deactivated ones.
bool Usable(const CInstance* instance)
{
    return !(instance->instanceFlags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED));
}

bool IsNumberKind(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

// The instance's object is t or descends from t.
bool IsOfObject(const CInstance* instance, int32_t t)
{
    if (instance->objectIndex == t) return true;
    const CObjectDef* def = instance->objectDef;
    for (int32_t depth = 0; def && depth < kMaxObjectDepth; ++depth) {
        if (def->parentIndex == t) return true;
        def = Object_GetDef(def->parentIndex);
    }
    return false;
}

bool Listed(const std::vector<CInstance*>& list, const CInstance* instance)
{
    return std::find(list.begin(), list.end(), instance) != list.end();
}

const std::vector<CInstance*>* RecursiveList(int32_t t)
{
    const CObjectDef* def = Object_GetDef(t);
    return def ? &def->recursiveInstances : nullptr;
}

CInstance* FirstUsable(const std::vector<CInstance*>* list)
{
    if (!list) return nullptr;
    for (CInstance* instance : *list) {
        if (Usable(instance)) return instance;
    }
    return nullptr;
}

// The first usable instance of a pending list that belongs to object t
// (with children when withChildren).
CInstance* FirstPending(const std::vector<CInstance*>& list, int32_t t, bool withChildren)
{
    for (CInstance* instance : list) {
        if (!Usable(instance)) continue;
        if (withChildren ? IsOfObject(instance, t) : instance->objectIndex == t) return instance;
    }
    return nullptr;
}

// The instance an object-index read uses: its list, then the pending lists.
CInstance* FirstOfObject(int32_t t, bool withChildren)
{
    if (CInstance* instance = FirstUsable(RecursiveList(t))) return instance;
    if (CInstance* instance = FirstPending(g_InstanceRunLists.objectChanged, t, withChildren)) return instance;
    return FirstPending(g_InstanceRunLists.activationChanged, t, withChildren);
}

CInstance* FirstActive()
{
    if (!g_RunRoom) return nullptr;
    for (CInstance* instance = g_RunRoom->activeInstances.head; instance; instance = instance->roomNext) {
        if (Usable(instance)) return instance;
    }
    return nullptr;
}

CInstance* LiveById(int32_t id)
{
    CInstance* instance = Instance_FindById(id);
    return instance && !(instance->instanceFlags & INSTFLAG_DESTROYED) ? instance : nullptr;
}

const char* ObjectNameOr(int32_t t, const char* missing)
{
    const CObjectDef* def = Object_GetDef(t);
    if (!def) return missing;
    return def->name ? def->name : Object_GetName(t);
}

// The instance's own slot for a user id, else its prototype's.
RValue* FindUserSlot(CInstance* instance, int32_t id, QXObjectBase** owner)
{
    *owner = instance;
    if (RValue* slot = instance->FindSlot(id)) return slot;
    if (QXObjectBase* prototype = instance->prototype) {
        *owner = prototype;
        return prototype->FindSlot(id);
    }
    return nullptr;
}

// The slot read through an instance id or object index: the instance's own
// or its prototype's; with write, a missing one is made an empty array.
bool ReadInstanceSlot(CInstance* instance, int32_t id, int32_t index, RValue* result, bool write, bool create)
{
    QXObjectBase* owner;
    RValue* slot = FindUserSlot(instance, id, &owner);
    if (!slot) {
        if (!write) return false;
        owner = instance;
        slot = Variable_AddEmptyArray(instance, id);
    }
    return Variable_ReadSlot(result, slot, owner, instance, index, write, create);
}

// Variable_GetSlotFromTarget without its messages.
bool GetSlotQuiet(int32_t t, int32_t id, int32_t index, RValue* result, bool write, bool create)
{
    if (t == TARGET_ALL) {
        if (!g_RunRoom) return false;
        bool had = false;
        bool readOk = false;
        bool anyInstance = false;
        for (CInstance* instance = g_RunRoom->activeInstances.head; instance; instance = instance->roomNext) {
            if (!Usable(instance)) continue;
            anyInstance = true;
            QXObjectBase* owner;
            RValue* slot = FindUserSlot(instance, id, &owner);
            if (!slot) continue;
            had = true;
            readOk = Variable_ReadSlot(result, slot, owner, instance, index, write, create);
        }
        if (!anyInstance) g_instanceNotFound = true;
        return had && readOk;
    }
    if (t == TARGET_NOONE) {
        result->v64 = 0;
        result->flags = 0;
        result->kind = VALUE_UNDEFINED;
        return true;
    }
    if (t >= TARGET_FIRST_INSTANCE_ID) return Variable_GetSlotFromInstanceId(t, id, index, result, write, create);
    if (t >= 0) return Variable_GetSlotFromObject(t, id, index, result, write, create);
    return false;
}

// The messages of a failed read, first match wins. byValue: the target
// value of a read by value, else null (a read by target number t).
void ReportFailedRead(int32_t t, const RValue* byValue, int32_t id, int32_t index)
{
    const bool throughObject = byValue && byValue->Kind() == VALUE_OBJECT;
    if (g_ArrayIndexError.set) {
        int32_t shown = t;
        if (throughObject) {
            const QXObjectBase* object = byValue->pObj;
            shown = IsInstance(object) ? static_cast<const CInstance*>(object)->objectIndex : -1;
        }
        Error_Raise("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", g_ArrayIndexError.index,
                    g_ArrayIndexError.length, shown, id, id, index);
        return;
    }
    if (g_instanceNotFound) {
        Error_Raise(kNoInstanceNamed, t, ObjectNameOr(t, Object_GetName(t)));
        return;
    }
    QXObjectBase* self = Interpreter_RunningSelf();
    if (byValue) {
        const void* object = throughObject ? static_cast<const void*>(byValue->pObj) : static_cast<const void*>(self);
        Error_Raise("Unable to get variable %s from object %p\n", Variable_GetName(id), object);
        return;
    }
    const int32_t shown = t == TARGET_SELF && IsInstance(self) ? static_cast<CInstance*>(self)->id : t;
    Error_Raise("Variable Get %d (%d, %d)", shown, id, index);
}

// The first object of a target, as an instance iterator gives it.
QXObjectBase* FirstObjectOf(int32_t t, QXObjectBase* self, QXObjectBase* other)
{
    switch (t) {
    case TARGET_SELF: return self;
    case TARGET_OTHER: return other;
    case TARGET_ALL: return FirstActive();
    case TARGET_GLOBAL: return Global_GetObject();
    default: break;
    }
    if (t >= TARGET_FIRST_INSTANCE_ID) {
        CInstance* instance = Instance_FindById(t);
        return instance && Usable(instance) ? instance : nullptr;
    }
    return t >= 0 ? FirstUsable(RecursiveList(t)) : nullptr;
}

int32_t SelfObjectIndex()
{
    QXObjectBase* self = Interpreter_RunningSelf();
    return IsInstance(self) ? static_cast<CInstance*>(self)->objectIndex : TARGET_SELF;
}

} // namespace

// ---- Targets of with blocks -----------------------------------------------------

namespace {

bool InTargetList(const WithTargetList* list, const QXObjectBase* target)
{
    return std::find(list->items, list->items + list->count, target) != list->items + list->count;
}

void WithCollectAll(WithTargetList* list)
{
    if (!g_RunRoom) return;
    for (CInstance* instance = g_RunRoom->activeInstances.head; instance; instance = instance->roomNext) {
        if (Usable(instance)) WithTargetList_Add(list, instance);
    }
}

// The object's recursive list, then the instances of exactly that object in
// the step's pending lists; each instance once.
void WithCollectObject(int32_t t, WithTargetList* list)
{
    const std::vector<CInstance*>* recursive = RecursiveList(t);
    if (!recursive) return;
    for (CInstance* instance : *recursive) {
        if (Usable(instance)) WithTargetList_Add(list, instance);
    }
    for (const std::vector<CInstance*>* pending : {&g_InstanceRunLists.objectChanged, &g_InstanceRunLists.activationChanged}) {
        for (CInstance* instance : *pending) {
            if (Usable(instance) && instance->objectIndex == t && !InTargetList(list, instance)) {
                WithTargetList_Add(list, instance);
            }
        }
    }
}

} // namespace


bool Variable_InstanceNotFound()
{
    return g_instanceNotFound;
}

// ---- By target ---------------------------------------------------------------

bool Variable_GetFromTarget(int32_t t, int32_t id, int32_t index, RValue* result, bool write, bool create)
{
    g_instanceNotFound = false;
    CInstance* instance = nullptr;
    if (t == TARGET_ALL) {
        instance = FirstActive();
    } else if (t >= TARGET_FIRST_INSTANCE_ID) {
        instance = LiveById(t);
    } else if (t >= 0) {
        instance = FirstOfObject(t, true);
    }
    if (!instance) {
        g_instanceNotFound = true;
        return false;
    }
    return Variable_GetValue(instance, id, index, result, write, create);
}

bool Variable_GetFromTargetChecked(int32_t target, int32_t id, int32_t index, RValue* result)
{
    // A record left by an earlier access must not be blamed on this read.
    Array_ClearIndexError();
    if (Variable_GetFromTarget(target, id, index, result, false, false)) return true;
    if (g_ArrayIndexError.set) {
        Error_Raise("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", g_ArrayIndexError.index,
                    g_ArrayIndexError.length, target, id, id, index);
    } else if (g_instanceNotFound) {
        Error_Raise("Unable to find any instance for object index '%d' name '%s'", target, Object_GetName(target));
    } else {
        const int32_t shown = target == TARGET_SELF ? SelfObjectIndex() : target;
        Error_Raise("Variable Get %d (%d, %d)", shown, id, index);
    }
    return false;
}

bool Variable_GetSlotFromTarget(int32_t t, int32_t id, int32_t index, RValue* result, bool write, bool create)
{
    // A record or flag left by an earlier access must not be blamed on this read.
    Array_ClearIndexError();
    g_instanceNotFound = false;
    if (t == TARGET_ALL && !g_RunRoom) return false;
    if (GetSlotQuiet(t, id, index, result, write, create)) return true;
    ReportFailedRead(t, nullptr, id, index);
    return false;
}

bool Variable_GetSlotFromInstanceId(int32_t t, int32_t id, int32_t index, RValue* result, bool write, bool create)
{
    CInstance* instance = LiveById(t);
    if (!instance) {
        g_instanceNotFound = true;
        return false;
    }
    return ReadInstanceSlot(instance, id, index, result, write, create);
}

bool Variable_GetSlotFromObject(int32_t t, int32_t id, int32_t index, RValue* result, bool write, bool create)
{
    CInstance* instance = FirstOfObject(t, false);
    if (!instance) {
        g_instanceNotFound = true;
        return false;
    }
    return ReadInstanceSlot(instance, id, index, result, write, create);
}

bool Variable_SetOnTargetChecked(int32_t t, int32_t id, int32_t index, const RValue* value)
{
    if (t == TARGET_ALL) {
        if (!g_RunRoom) return false;
        bool any = false;
        bool result = false;
        for (CInstance* instance = g_RunRoom->activeInstances.head; instance;) {
            // A write may run code that moves the instance in the list.
            CInstance* next = instance->roomNext;
            if (Usable(instance)) {
                any = true;
                result = Variable_SetValue(instance, id, index, value);
            }
            instance = next;
        }
        if (!any) Error_Raise(kNoInstance, t);
        return result;
    }
    if (t >= TARGET_FIRST_INSTANCE_ID) {
        CInstance* instance = Instance_FindById(t);
        if (!instance) {
            Error_Raise(kNoInstance, t);
            return false;
        }
        if (instance->instanceFlags & INSTFLAG_DESTROYED) return false;
        return Variable_SetValue(instance, id, index, value);
    }
    if (t < 0) return false;
    bool any = false;
    bool result = false;
    const std::vector<CInstance*>* list = RecursiveList(t);
    // Indexed: a write may run code that changes the list.
    for (size_t k = 0; list && k < list->size(); ++k) {
        CInstance* instance = (*list)[k];
        if (!Usable(instance)) continue;
        any = true;
        result = Variable_SetValue(instance, id, index, value);
    }
    for (const std::vector<CInstance*>* pending : {&g_InstanceRunLists.objectChanged, &g_InstanceRunLists.activationChanged}) {
        for (size_t k = 0; k < pending->size(); ++k) {
            CInstance* instance = (*pending)[k];
            // Each instance is written once, also when listed twice.
            if (!Usable(instance) || !IsOfObject(instance, t) || (list && Listed(*list, instance))) continue;
            any = true;
            result = Variable_SetValue(instance, id, index, value);
        }
    }
    if (!any) Error_Raise(kNoInstanceNamed, t, ObjectNameOr(t, "(null)"));
    return result;
}

namespace {

void SetSlotOn(CInstance* instance, int32_t id, int32_t index, const RValue* value)
{
    GCContextScope scope(instance);
    Array_SetValue(instance->GetSlot(id), value, instance, index);
}

} // namespace

bool Variable_SetOnTarget(int32_t t, int32_t id, int32_t index, const RValue* value)
{
    if (t == TARGET_ALL) {
        if (!g_RunRoom) return true;
        for (CInstance* instance = g_RunRoom->activeInstances.head; instance; instance = instance->roomNext) {
            if (Usable(instance)) SetSlotOn(instance, id, index, value);
        }
        return true;
    }
    if (t >= TARGET_FIRST_INSTANCE_ID) {
        if (CInstance* instance = LiveById(t)) SetSlotOn(instance, id, index, value);
        return true;
    }
    if (t < 0) return false;
    const std::vector<CInstance*>* list = RecursiveList(t);
    for (size_t k = 0; list && k < list->size(); ++k) {
        if (Usable((*list)[k])) SetSlotOn((*list)[k], id, index, value);
    }
    const std::vector<CInstance*>& changed = g_InstanceRunLists.objectChanged;
    for (size_t k = 0; k < changed.size(); ++k) {
        CInstance* instance = changed[k];
        if (!Usable(instance) || instance->objectIndex != t || (list && Listed(*list, instance))) continue;
        SetSlotOn(instance, id, index, value);
    }
    return true;
}

CInstance* Instance_FindFirst(int32_t t)
{
    if (t < TARGET_FIRST_INSTANCE_ID && Object_Exists(t)) {
        if (CInstance* found = FirstUsable(RecursiveList(t))) {
            // An instance of the step's pending lists takes its place.
            if (CInstance* changed = FirstPending(g_InstanceRunLists.objectChanged, t, true)) found = changed;
            if (CInstance* activated = FirstPending(g_InstanceRunLists.activationChanged, t, true)) found = activated;
            return found;
        }
    }
    if (t >= 0) {
        if (CInstance* instance = Instance_FindById(t)) return instance;
    }
    Error_Raise(kNoInstanceNamed, t, ObjectNameOr(t, "(null)"));
    return nullptr;
}

const char* Target_GetTypeName(int32_t t, QXObjectBase* self, QXObjectBase* other)
{
    QXObjectBase* object = FirstObjectOf(t, self, other);
    if (!object) {
        g_instanceNotFound = true;
        return kUnknownObject;
    }
    switch (object->kind) {
    case OBJECT_KIND_INSTANCE: {
        const CInstance* instance = static_cast<const CInstance*>(object);
        if (!instance->objectDef) {
            g_instanceNotFound = true;
            return kUnknownObject;
        }
        return instance->objectDef->name ? instance->objectDef->name : Object_GetName(instance->objectIndex);
    }
    case OBJECT_KIND_ACCESSOR: return "accessor";
    case OBJECT_KIND_METHOD: return "function";
    default: break;
    }
    const char* name = object->className;
    if (!name) {
        g_instanceNotFound = true;
        return kUnknownObject;
    }
    if (std::strncmp(name, "dkl_Script", 10) == 0) name += std::min<size_t>(11, std::strlen(name));
    if (std::strncmp(name, "___struct___", 12) == 0) return "struct";
    return name;
}

// ---- By target value ---------------------------------------------------------

bool Variable_GetFromValue(const RValue& target, int32_t id, int32_t index, RValue* result)
{
    const uint32_t kind = target.Kind();
    if (kind == VALUE_OBJECT) return Variable_GetValue(target.pObj, id, index, result, false, false);
    if (!IsNumberKind(kind)) return false;
    int32_t t;
    if (!RValue_TryToInt32(target, &t)) return false;
    return Variable_GetFromTargetChecked(t, id, index, result);
}

bool Variable_GetFromValueChecked(const RValue& target, int32_t id, int32_t index, RValue* result, bool write,
                                  bool create)
{
    Array_ClearIndexError();
    g_instanceNotFound = false;
    int32_t t = 0;
    bool found = false;
    if (target.Kind() == VALUE_OBJECT) {
        found = Variable_GetValue(target.pObj, id, index, result, write, create);
    } else {
        if (!RValue_TryToInt32(target, &t)) return false;
        found = GetSlotQuiet(t, id, index, result, write, create);
    }
    if (!found) ReportFailedRead(t, &target, id, index);
    return found;
}

bool Variable_SetOnValueChecked(const RValue& target, int32_t id, int32_t index, const RValue* value)
{
    const uint32_t kind = target.Kind();
    if (kind == VALUE_OBJECT) return Variable_SetValue(target.pObj, id, index, value);
    if (!IsNumberKind(kind)) return false;
    int32_t t;
    if (!RValue_TryToInt32(target, &t)) return false;
    return Variable_SetOnTargetChecked(t, id, index, value);
}

bool Variable_SetOnValue(const RValue& target, int32_t id, int32_t index, const RValue* value)
{
    if (target.Kind() == VALUE_OBJECT) return Variable_SetValue(target.pObj, id, index, value);
    int32_t t;
    if (!RValue_TryToInt32(target, &t)) return false;
    return Variable_SetOnTarget(t, id, index, value);
}

// ---- The kernel's target hooks -----------------------------------------------

void Target_CollectInstances(int32_t target, WithTargetList* list)
{
    if (target == TARGET_ALL) {
        WithCollectAll(list);
    } else {
        WithCollectObject(target, list);
    }
}

QXObjectBase* Target_FindInstance(int32_t id)
{
    CInstance* instance = Instance_FindById(id);
    return instance && Usable(instance) ? instance : nullptr;
}

QXObjectBase* Target_FirstObject(int32_t target, QXObjectBase* self, QXObjectBase* other)
{
    InstanceIterator iterator;
    iterator.Init(target, self, other, false);
    return iterator.Current();
}

int32_t Target_InstanceId(QXObjectBase* instance)
{
    return static_cast<CInstance*>(instance)->id;
}
