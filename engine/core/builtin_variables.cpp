#include "engine/core/builtin_variables.h"

#include <cstring>

#include "engine/core/console.h"
#include "engine/world/instance_variables.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/core/variable_access.h"
#include "engine/core/variable_names.h"
#include "engine/object/object_base.h"
#include "platform/system/message_box.h"

BuiltinVariableTable g_BuiltinVariables = {};
void (*g_BuiltInRegisterGlobal)() = nullptr;

namespace {

constexpr int32_t kNameMapCapacity = 128;
constexpr const char* kUnknownBuiltIn = "<unknown built-in variable>";
constexpr const char* kTooManyVariables = "INTERNAL ERROR: Adding too many variables";

// The name tables want null for a slot that does not exist.
const char* NameOrNull(int32_t slot)
{
    const BuiltinVariable* variable = Variable_BuiltIn_Get(slot);
    return variable ? variable->name : nullptr;
}

void ShowMessage(const char* text)
{
    Platform_ShowMessage(text, "");
}

// Frees every name and the map; the entries are left cleared.
void ClearTable()
{
    BuiltinVariableTable& table = g_BuiltinVariables;
    // The map's keys point at the names: it goes first.
    delete table.nameMap;
    table.nameMap = nullptr;
    for (BuiltinVariable& entry : table.entries) {
        MemoryManager::Free(entry.name);
        entry = BuiltinVariable{};
    }
    table.count = 0;
    table.instanceMark = 0;
}

} // namespace

void Variable_BuiltIn_Init()
{
    ClearTable();
    g_BuiltinVariables.nameMap = new CStringHashMap(kNameMapCapacity);
    Variable_BuiltIn_RegisterInstance();
    g_BuiltinVariables.instanceMark = g_BuiltinVariables.count;
    if (g_BuiltInRegisterGlobal) g_BuiltInRegisterGlobal();
}

void Variable_BuiltIn_Add(const char* name, BuiltinGetter getter, BuiltinSetter setter, bool /*flag*/)
{
    BuiltinVariableTable& table = g_BuiltinVariables;
    if (table.count >= BUILTIN_VARIABLE_MAX) {
        ShowMessage(kTooManyVariables);
        return;
    }
    if (!table.nameMap) table.nameMap = new CStringHashMap(kNameMapCapacity);
    BuiltinVariable& entry = table.entries[table.count];
    MemoryManager::Free(entry.name);
    entry.name = String_Duplicate(name);
    entry.getter = getter;
    entry.setter = setter;
    entry.settable = setter ? 1 : 0;
    table.nameMap->Insert(entry.name, table.count);
    ++table.count;
}

int32_t Variable_BuiltIn_Find(const char* name)
{
    if (!name || !g_BuiltinVariables.nameMap) return -1;
    const int32_t* slot = g_BuiltinVariables.nameMap->Find(name);
    return slot ? *slot : -1;
}

const char* Variable_BuiltIn_GetName(int32_t slot)
{
    const char* name = NameOrNull(slot);
    return name ? name : kUnknownBuiltIn;
}

const BuiltinVariable* Variable_BuiltIn_Get(int32_t slot)
{
    if (slot < 0 || slot >= g_BuiltinVariables.count) return nullptr;
    return &g_BuiltinVariables.entries[slot];
}

bool Variable_GetBuiltIn(QXObjectBase* object, int32_t id, int32_t index, RValue* result)
{
    RValue_SetUnset(result);
    const BuiltinVariable* variable = Variable_BuiltIn_Get(id);
    if (!variable || !variable->getter) return false;
    if (id < g_BuiltinVariables.instanceMark && (!object || object->kind != OBJECT_KIND_INSTANCE)) return false;
    return variable->getter(object, index, result);
}

void Variable_BuiltIn_Free()
{
    ClearTable();
    Variable_Global_ReplaceFlags(nullptr, 0);
}
