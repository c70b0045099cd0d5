#include "engine/core/variable_names.h"

#include <algorithm>
#include <cstring>

#include "engine/core/builtin_variables.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/hash_map.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"

namespace {

constexpr int32_t kNameMapCapacity = 128;
constexpr int32_t kListGrowStep = 64;
constexpr int32_t kGlobalFlagCount = 10000;
constexpr int32_t kFirstInstanceListVersion = 15;
constexpr const char* kUnknownBuiltIn = "<unknown built-in variable>";
constexpr const char* kUnknownVariable = "<unknown variable>";

// A name list (the engine's cARRAY_CLASS of texts): position n holds an
// owned text or null; `used` is one past the highest position ever filled.
struct NameList {
    char** items = nullptr;
    int32_t length = 0;
    int32_t used = 0;
    int32_t firstFree = 0; // no null position lies below it (names are never removed)

    void Free()
    {
        for (int32_t i = 0; i < length; ++i) MemoryManager::Free(items[i]);
        MemoryManager::Free(items);
        *this = NameList();
    }

    void Reset(int32_t newLength)
    {
        Free();
        if (newLength <= 0) return;
        items = static_cast<char**>(MemoryManager::Alloc(size_t(newLength) * sizeof(char*), __FILE__, __LINE__, true));
        length = newLength;
    }

    // Grows (new positions null) so that position exists.
    void Cover(int32_t position)
    {
        if (position < length) return;
        const int32_t newLength = std::max(position + 1, length + kListGrowStep);
        const size_t bytes = size_t(newLength) * sizeof(char*);
        items = static_cast<char**>(MemoryManager::ReAlloc(items, bytes, __FILE__, __LINE__));
        length = newLength;
    }

    const char* Get(int32_t position) const
    {
        return position >= 0 && position < length ? items[position] : nullptr;
    }

    // Stores the owned text at position. A different text already there is
    // handed to retired: the name map may still key on it.
    void Set(int32_t position, char* text, NameList* retired)
    {
        Cover(position);
        if (items[position]) retired->Add(items[position]);
        items[position] = text;
        used = std::max(used, position + 1);
    }

    // The first null position below `used`, else `used`; answers it.
    int32_t Add(char* text)
    {
        int32_t position = firstFree;
        while (position < used && items[position]) ++position;
        firstFree = position + 1;
        Cover(position);
        items[position] = text;
        used = std::max(used, position + 1);
        return position;
    }

    int32_t Find(const char* text) const
    {
        for (int32_t i = 0; i < used; ++i) {
            if (items[i] && std::strcmp(items[i], text) == 0) return i;
        }
        return -1;
    }
};

} // namespace

struct VariableNameTables {
    NameList instanceNames;
    NameList globalNames;
    NameList recordNames;
    NameList retired; // replaced texts that map keys may still point to
    CStringHashMap* nameMap = nullptr;
    int32_t instanceCount = 0;
    int32_t bytecodeVersion = kFirstInstanceListVersion;
    uint8_t* globalFlags = nullptr;
    int32_t globalFlagCount = 0;
};

namespace {

VariableNameTables* NewTables()
{
    auto* tables = new VariableNameTables();
    tables->nameMap = new CStringHashMap(kNameMapCapacity);
    return tables;
}

// Never destroyed: the texts it hands out stay valid until process exit.
VariableNameTables* g_Tables = nullptr;

VariableNameTables& Tables()
{
    if (!g_Tables) g_Tables = NewTables();
    return *g_Tables;
}

const char* NonNull(const char* name) { return name ? name : ""; }

int32_t BuiltInFind(const char* name)
{
    return Variable_BuiltIn_Find(name);
}

const char* BuiltInName(int32_t slot)
{
    const BuiltinVariable* variable = Variable_BuiltIn_Get(slot);
    return variable && variable->name ? variable->name : kUnknownBuiltIn;
}

// Stores a copy of name at position of the instance list and maps it to id.
int32_t StoreAt(VariableNameTables& tables, const char* name, int32_t position, int32_t id)
{
    const char* existing = tables.instanceNames.Get(position);
    if (!existing || std::strcmp(existing, name) != 0) {
        tables.instanceNames.Set(position, String_Duplicate(name), &tables.retired);
    } else {
        tables.instanceNames.used = std::max(tables.instanceNames.used, position + 1);
    }
    tables.nameMap->Insert(tables.instanceNames.items[position], id);
    return id;
}

// The key of the last map entry (in entry order) whose id is id, or null.
const char* ScanMapForId(const CStringHashMap& map, int32_t id)
{
    for (int32_t i = map.capacity - 1; i >= 0; --i) {
        const CStringHashMap::Entry& entry = map.entries[i];
        if (entry.hash > 0 && entry.value == id) return entry.key;
    }
    return nullptr;
}

} // namespace

void Variable_InitNameTables(int32_t globalCount, int32_t instanceCount)
{
    VariableNameTables& tables = Tables();
    delete tables.nameMap;
    tables.nameMap = new CStringHashMap(kNameMapCapacity);
    tables.instanceNames.Reset(instanceCount);
    tables.globalNames.Reset(globalCount);
    // The record list numbers through the instance list, so it starts over too.
    tables.recordNames.Reset(0);
    tables.retired.Reset(0);
    tables.instanceCount = std::max(instanceCount, 0);
}

int32_t Variable_GetInstanceCount() { return Tables().instanceCount; }

void Variable_SetBytecodeVersion(int32_t version) { Tables().bytecodeVersion = version; }

int32_t Variable_FindName(const char* name)
{
    const int32_t* id = Tables().nameMap->Find(NonNull(name));
    return id ? *id : -1;
}

int32_t Variable_FindInstanceName(const char* name) { return Variable_FindName(name); }

int32_t Variable_FindOrAddInstanceName(const char* name)
{
    name = NonNull(name);
    VariableNameTables& tables = Tables();
    const int32_t* found = tables.nameMap->Find(name);
    if (found && *found >= 0) return *found;
    char* copy = String_Duplicate(name);
    const int32_t id = VARIABLE_USER_BASE + tables.instanceNames.Add(copy);
    tables.nameMap->Insert(copy, id);
    return id;
}

int32_t Variable_AddName(const char* name, int32_t kind, int32_t recordNumber)
{
    name = NonNull(name);
    VariableNameTables& tables = Tables();
    // An id is its range's base plus the record number; a number that is
    // negative or would carry the id past int32 names nothing.
    const auto inRange = [recordNumber](int32_t base) {
        return recordNumber >= 0 && recordNumber <= INT32_MAX - base;
    };
    switch (kind) {
    case VARIABLE_KIND_SELF:
    case VARIABLE_KIND_GLOBAL:
    case VARIABLE_KIND_STATIC:
        if (!inRange(VARIABLE_USER_BASE)) return -1;
        return StoreAt(tables, name, recordNumber, VARIABLE_USER_BASE + recordNumber);
    case VARIABLE_KIND_BUILTIN: {
        // The map and the built-in table answer whatever the record number.
        const int32_t* found = tables.nameMap->Find(name);
        if (found && *found >= 0) return *found;
        const int32_t slot = BuiltInFind(name);
        if (slot >= 0) return slot;
        if (!inRange(VARIABLE_RECORD_BASE)) return -1;
        return StoreAt(tables, name, recordNumber, VARIABLE_RECORD_BASE + recordNumber);
    }
    default:
        if (!inRange(VARIABLE_USER_BASE)) return -1;
        return VARIABLE_USER_BASE + recordNumber;
    }
}

int32_t Variable_FindOrAddGlobalName(const char* name)
{
    name = NonNull(name);
    const int32_t slot = BuiltInFind(name);
    if (slot >= 0) return slot;
    VariableNameTables& tables = Tables();
    const int32_t position = tables.recordNames.Find(name);
    if (position >= 0) return VARIABLE_USER_BASE + position;

    // A new record name takes its id from the instance list, so no name
    // added there later can receive the same id.
    const int32_t id = Variable_FindOrAddInstanceName(name);
    const int32_t listPosition = id - VARIABLE_USER_BASE;
    const char* listed = tables.instanceNames.Get(listPosition);
    if (listed && std::strcmp(listed, name) == 0) {
        tables.recordNames.Set(listPosition, String_Duplicate(name), &tables.retired);
    }
    return id;
}

void Variable_AddGlobalName(const char* name) { Tables().globalNames.Add(String_Duplicate(NonNull(name))); }

int32_t Variable_GetGlobalNameCount() { return Tables().globalNames.used; }

const char* Variable_GetGlobalName(int32_t position)
{
    const NameList& list = Tables().globalNames;
    return position < list.used ? list.Get(position) : nullptr;
}

const char* Variable_GetName(int32_t id)
{
    if (id < VARIABLE_USER_BASE) return BuiltInName(id);
    const VariableNameTables& tables = Tables();
    const int32_t position = id - VARIABLE_USER_BASE;
    if (tables.bytecodeVersion < kFirstInstanceListVersion) {
        const char* name = tables.recordNames.Get(position);
        return name ? name : kUnknownVariable;
    }
    if (position < tables.instanceNames.used) {
        if (const char* name = tables.instanceNames.Get(position)) return name;
    }
    // Ids only the map holds (the 1000000 range) or that nothing names.
    const char* key = ScanMapForId(*tables.nameMap, id);
    return key ? key : kUnknownVariable;
}

int32_t Variable_FindForDebugger(const char* name, int32_t scopeKind)
{
    name = NonNull(name);
    const int32_t slot = BuiltInFind(name);
    if (slot >= 0) return slot;
    const bool global = scopeKind == VARIABLE_SCOPE_GLOBAL || scopeKind == VARIABLE_SCOPE_ANY;
    const bool instance = scopeKind == VARIABLE_SCOPE_INSTANCE || scopeKind == VARIABLE_SCOPE_ANY;
    if (global || instance) {
        const int32_t* id = Tables().nameMap->Find(name);
        if (id) return *id;
    }
    const bool local = scopeKind == VARIABLE_SCOPE_LOCAL || scopeKind == VARIABLE_SCOPE_ANY;
    int32_t id = -1;
    if (local && g_EngineHooks.kernel.stringTableFind(name, &id)) return id;
    return -1;
}

void Variable_Global_InitFlags()
{
    Variable_Global_ReplaceFlags(nullptr, kGlobalFlagCount);
}

uint8_t Variable_Global_GetFlag(int32_t id)
{
    const VariableNameTables& tables = Tables();
    const int64_t index = int64_t(id) - VARIABLE_USER_BASE;
    return index >= 0 && index < tables.globalFlagCount ? tables.globalFlags[index] : 0;
}

void Variable_Global_ReplaceFlags(const uint8_t* bytes, int32_t count)
{
    VariableNameTables& tables = Tables();
    MemoryManager::Free(tables.globalFlags);
    tables.globalFlags = nullptr;
    tables.globalFlagCount = std::max(count, 0);
    if (tables.globalFlagCount == 0) return;
    tables.globalFlags = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(count), __FILE__, __LINE__, true));
    if (bytes) std::memcpy(tables.globalFlags, bytes, size_t(count));
}

#if defined(ENGINE_TESTING_HOOKS)
VariableNameTables* Variable_TestSwapTables(VariableNameTables* tables)
{
    VariableNameTables* previous = g_Tables;
    g_Tables = tables ? tables : NewTables();
    return previous;
}

void Variable_TestFreeTables(VariableNameTables* tables)
{
    if (!tables) return;
    // The map keys point into the lists: the map goes first.
    delete tables->nameMap;
    tables->instanceNames.Free();
    tables->globalNames.Free();
    tables->recordNames.Free();
    tables->retired.Free();
    MemoryManager::Free(tables->globalFlags);
    delete tables;
}
#endif
