#include "engine/core/global_scope.h"

#include <algorithm>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/compiled_code.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/core/script.h"
#include "engine/core/variable_access.h"
#include "engine/core/variable_names.h"
#include "engine/object/gc.h"
#include "engine/object/gc_collector.h"
#include "engine/object/gc_generation.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/object_base.h"
#include "engine/object/js_calls.h"
#include "engine/object/script_ref.h"

namespace {

// The oldest generation: the global object lives as long as the run.
constexpr int32_t kGlobalGeneration = GC_GENERATION_COUNT - 1;

QXObjectBase* g_globalObject = nullptr;
// The head (the global object) first; empty without a global object.
std::vector<QXObjectBase*> g_scopeChain;

bool HasRoom(const QXObjectBase* scope)
{
    return scope && scope->slotCount > 0;
}

bool IsUnset(const RValue& value)
{
    return value.Kind() == VALUE_UNSET;
}

bool HoldsAccessor(const RValue& value)
{
    return value.Kind() == VALUE_OBJECT && value.pObj && value.pObj->kind == OBJECT_KIND_ACCESSOR;
}

// Only the three attribute bits are the slot's own: the owned-pointer bit
// belongs to the value now stored.
void SetAttributes(RValue* slot, uint32_t attributes)
{
    slot->flags = (slot->flags & ~GLOBAL_ATTRIBUTES_NEW) | (attributes & GLOBAL_ATTRIBUTES_NEW);
}

// Array_SetValue into slot of owner, then the attribute rule of globals.
void AssignGlobalSlot(QXObjectBase* owner, RValue* slot, const RValue* value, int32_t index)
{
    const uint32_t remembered = slot->flags;
    const bool wasUnset = IsUnset(*slot);
    {
        GCContextScope scope(owner);
        Array_SetValue(slot, value, owner, index);
    }
    SetAttributes(slot, wasUnset ? GLOBAL_ATTRIBUTES_NEW : remembered);
}

// A never-assigned global named like a built-in function or a script reads
// as a new unbound method value calling it. Extension functions give none.
bool ReadAsFunction(int32_t id, RValue* result)
{
    int32_t functionId = -1;
    if (!Function_FindByName(Variable_GetName(id), &functionId) || functionId < 0) return false;
    if (functionId < FUNCTION_ID_SCRIPT_BASE) {
        BuiltinRoutine routine = nullptr;
        if (!Function_GetInfo(functionId, nullptr, &routine, nullptr)) return false;
        Method_CreateNative(result, routine);
        return true;
    }
    if (functionId >= FUNCTION_ID_EXTENSION_BASE) return false;
    CScript* script = Script_Get(functionId - FUNCTION_ID_SCRIPT_BASE);
    if (!script) return false;
    if (script->compiled && script->compiled->function) {
        Method_Create(result, script->compiled->function, nullptr);
    } else {
        Method_CreateUnbound(result);
        static_cast<CScriptRef*>(result->pObj)->script = script;
    }
    return true;
}

} // namespace

// ---- The global object ---------------------------------------------------------

QXObjectBase* Global_GetObject()
{
    return g_globalObject;
}

QXObjectBase* Global_CreateObject(int32_t slotCount)
{
    Global_Free();
    const int32_t generation = GC_GetCurrentGeneration();
    GC_SetCurrentGeneration(kGlobalGeneration);
    QXObjectBase* object = QXObjectBase_Alloc(std::max(slotCount, 0), VALUE_UNSET, OBJECT_KIND_PLAIN, false);
    GC_SetCurrentGeneration(generation);
    GC_RememberInGeneration(GC_GetGeneration(kGlobalGeneration), object);
    GC_RegisterRoot(object);
    g_globalObject = object;
    g_scopeChain.assign(1, object);
    g_ArrayFallbackContainer = object;
    return object;
}

void Global_CreateForLoad()
{
    if (!GC_GetRootContainer()) GC_SetRootContainer(new GCObjectContainer());
    Global_CreateObject(std::max(Variable_GetGlobalNameCount(), Variable_GetInstanceCount()));
}

void Global_Free()
{
    QXObjectBase* object = g_globalObject;
    g_scopeChain.clear();
    if (!object) return;
    g_globalObject = nullptr;
    GC_UnregisterRoot(object);
    GC_ForgetInGeneration(GC_GetGeneration(kGlobalGeneration), object);
    if (g_ArrayFallbackContainer == object) g_ArrayFallbackContainer = nullptr;
}

// ---- The scope chain -------------------------------------------------------------

void GlobalScope_Link(QXObjectBase* scope)
{
    if (!scope || g_scopeChain.empty()) return;
    if (std::find(g_scopeChain.begin(), g_scopeChain.end(), scope) == g_scopeChain.end()) {
        g_scopeChain.push_back(scope);
    }
}

void GlobalScope_Unlink(QXObjectBase* scope)
{
    // The head stays while the global object exists.
    if (g_scopeChain.empty() || scope == g_scopeChain.front()) return;
    g_scopeChain.erase(std::remove(g_scopeChain.begin(), g_scopeChain.end(), scope), g_scopeChain.end());
}

// ---- Entry points ----------------------------------------------------------------

bool Variable_Global_Get(int32_t id, int32_t index, RValue* result, bool write, bool create)
{
    QXObjectBase* global = g_globalObject;
    if (!HasRoom(global)) return false;
    RValue* slot = global->FindOrAddSlot(id);
    if (write && slot->Kind() != VALUE_ARRAY) {
        RValue_Release(slot);
        RefDynamicArrayOfRValue* array = Array_New();
        slot->pArray = array;
        slot->kind = VALUE_ARRAY;
        GC_WriteBarrier(global, array);
    }
    bool found;
    {
        GCContextScope scope(global);
        found = Variable_GetArrayElement(result, slot, global, index, write, create);
    }
    // A missing global reads as an unset value, which is not found.
    if (!IsUnset(*result)) return found;
    return ReadAsFunction(id, result);
}

void Variable_Global_Set(int32_t id, int32_t index, const RValue* value)
{
    QXObjectBase* global = g_globalObject;
    if (!HasRoom(global)) return;
    AssignGlobalSlot(global, global->FindOrAddSlot(id), value, index);
}

bool Variable_Scope_Get(int32_t id, int32_t index, RValue* result)
{
    RValue_SetUnset(result);
    QXObjectBase* searched = nullptr;
    // Indexed: a getter may link or unlink scopes.
    for (size_t k = 0; k < g_scopeChain.size(); ++k) {
        QXObjectBase* scope = g_scopeChain[k];
        if (!HasRoom(scope)) continue;
        searched = scope;
        GCContextScope owner(scope);
        Variable_GetArrayElement(result, scope->FindOrAddSlot(id), scope, index, false, false);
        if (!IsUnset(*result)) break;
    }
    if (IsUnset(*result)) return false;
    if (HoldsAccessor(*result)) {
        RValue accessor(std::move(*result));
        RValue_SetUnset(result);
        JS_CallGetter(searched, result, accessor);
    }
    return true;
}

void Variable_Scope_Set(int32_t id, int32_t index, const RValue* value)
{
    QXObjectBase* target = nullptr;
    RValue* slot = nullptr;
    for (QXObjectBase* scope : g_scopeChain) {
        if (!HasRoom(scope)) continue;
        RValue* candidate = scope->FindSlot(id);
        if (candidate && !IsUnset(*candidate)) {
            target = scope;
            slot = candidate;
            break;
        }
    }
    if (!slot) {
        target = g_scopeChain.empty() ? nullptr : g_scopeChain.front();
        if (!HasRoom(target)) return;
        slot = target->FindOrAddSlot(id);
    }
    if (HoldsAccessor(*slot)) {
        // The setter may run code that replaces the slot's value.
        RValue accessor(*slot);
        JS_CallSetter(target, *value, accessor);
        return;
    }
    AssignGlobalSlot(target, slot, value, index);
}

bool Variable_Scope_Delete(int32_t id, int32_t index)
{
    for (size_t k = 0; k < g_scopeChain.size(); ++k) {
        QXObjectBase* scope = g_scopeChain[k];
        if (!HasRoom(scope)) continue;
        RValue* slot = scope->FindOrAddSlot(id);
        RValue probe;
        RValue_SetUnset(&probe);
        {
            GCContextScope owner(scope);
            Variable_GetArrayElement(&probe, slot, scope, index, false, false);
        }
        if (IsUnset(probe)) continue;
        if (!(slot->flags & RVFLAG_CONFIGURABLE)) return false;
        RValue unset;
        RValue_SetUnset(&unset);
        GCContextScope owner(scope);
        Array_SetValue(slot, &unset, scope, index);
        return true;
    }
    return true;
}
