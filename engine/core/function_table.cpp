#include "engine/core/function_table.h"

#include <cstring>

#include "platform/system/assert.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/memory_manager.h"
#include "engine/core/script.h"

BuiltinFunctionTable g_FunctionTable;

void Function_Add(const char* name, BuiltinRoutine routine, int32_t argumentCount, bool flag)
{
    if (!name) name = "";
    BuiltinFunctionTable& table = g_FunctionTable;
    if (table.count == table.capacity) {
        table.capacity += BUILTIN_TABLE_STEP;
        table.entries = static_cast<BuiltinFunction*>(MemoryManager::ReAlloc(
            table.entries, size_t(table.capacity) * sizeof(BuiltinFunction), __FILE__, __LINE__));
    }
    BuiltinFunction& entry = table.entries[table.count++];
    const size_t length = std::strlen(name);
    ENGINE_ASSERT(length < size_t(BUILTIN_NAME_SIZE));
    const size_t kept = length < size_t(BUILTIN_NAME_SIZE) ? length : size_t(BUILTIN_NAME_SIZE - 1);
    std::memcpy(entry.name, name, kept);
    entry.name[kept] = '\0';
    entry.routine = routine;
    entry.argumentCount = argumentCount;
    entry.reserved = -1;
}

namespace {

int32_t FindBuiltin(const char* name)
{
    for (int32_t i = 0; i < g_FunctionTable.count; ++i) {
        if (std::strcmp(g_FunctionTable.entries[i].name, name) == 0) return i;
    }
    return -1;
}

} // namespace

void Function_AddTable(const BuiltinTableRow* rows, size_t count)
{
    for (size_t k = 0; k < count; ++k) Function_Add(rows[k].name, rows[k].routine, rows[k].argumentCount, true);
}

void Function_Replace(const char* name, BuiltinRoutine routine)
{
    if (!name) return;
    const int32_t index = FindBuiltin(name);
    if (index >= 0) g_FunctionTable.entries[index].routine = routine;
}

bool Function_FindByName(const char* name, int32_t* outId)
{
    int32_t id = -1;
    if (name && *name) {
        if (const int32_t script = Script_FindByName(name); script >= 0) {
            id = FUNCTION_ID_SCRIPT_BASE + script;
        } else if (int32_t extension = -1; g_EngineHooks.kernel.extensionFindFunction(name, &extension)) {
            id = FUNCTION_ID_EXTENSION_BASE + extension;
        } else {
            id = FindBuiltin(name);
        }
    }
    if (outId) *outId = id;
    return id >= 0;
}

bool Function_GetInfo(int32_t index, const char** outName, BuiltinRoutine* outRoutine, int32_t* outArgumentCount)
{
    if (index < 0 || index >= g_FunctionTable.count) return false;
    const BuiltinFunction& entry = g_FunctionTable.entries[index];
    if (outName) *outName = entry.name;
    if (outRoutine) *outRoutine = entry.routine;
    if (outArgumentCount) *outArgumentCount = entry.argumentCount;
    return true;
}
