// The built-in function table: every engine routine that scripts may call by
// name, one BuiltinFunction entry each. Entries are appended during start-up
// and never removed or moved between indices, so an index the loader binds
// from a name stays valid for the whole run; calls go by index (CallBuiltin
// bounds every index by the count). Name lookups are linear and meant for
// load time. The table owns its entry block. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class CInstance;
class QXObjectBase;
struct RValue;

constexpr int32_t BUILTIN_NAME_SIZE = 64;
constexpr int32_t BUILTIN_TABLE_STEP = 500;

// Function ids: a built-in's table index, a script's index + 100000, an
// extension function's index + 500000; -1 names nothing.
constexpr int32_t FUNCTION_ID_SCRIPT_BASE = 100000;
constexpr int32_t FUNCTION_ID_EXTENSION_BASE = 500000;

// A built-in reads its count arguments from one contiguous array and writes
// result. self and other may be any collected object (a struct as well as
// an instance); a built-in that needs an instance checks the object kind.
using BuiltinRoutine = void (*)(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Declares or defines the built-in routine F_name (modules export the
// routines that a group's registration table lists).
#define ENGINE_BUILTIN(name) \
    void F_##name(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)

// A routine's self or other as the collected object it is (a struct as well
// as an instance).
inline QXObjectBase* Builtin_AsObject(CInstance* instance)
{
    return reinterpret_cast<QXObjectBase*>(instance);
}

struct BuiltinFunction {
    char name[BUILTIN_NAME_SIZE]; // zero-terminated
    BuiltinRoutine routine;
    int32_t argumentCount; // -1: any number
    int32_t reserved;      // always -1
};
static_assert(sizeof(BuiltinFunction) == 80, "64-byte name, 8-byte pointer, two int32");

struct BuiltinFunctionTable {
    BuiltinFunction* entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0; // grows in steps of BUILTIN_TABLE_STEP
};
extern BuiltinFunctionTable g_FunctionTable;

// Appends an entry; flag is accepted and ignored. Names longer than 63 bytes
// are a programmer mistake (asserted, then cut).
void Function_Add(const char* name, BuiltinRoutine routine, int32_t argumentCount, bool flag);
// One row of a registration table: name, routine, argument count (-1: any).
struct BuiltinTableRow {
    const char* name;
    BuiltinRoutine routine;
    int32_t argumentCount;
};
// Function_Add of every row, in order.
void Function_AddTable(const BuiltinTableRow* rows, size_t count);
template <size_t Count>
void Function_AddTable(const BuiltinTableRow (&rows)[Count])
{
    Function_AddTable(rows, Count);
}
// The first entry named exactly name gets routine; none: nothing changes.
void Function_Replace(const char* name, BuiltinRoutine routine);
// A script of that name (100000 + index), else an extension function
// (500000 + index), else the first built-in entry of that name (its index);
// else -1 and false. A null or empty name finds nothing.
bool Function_FindByName(const char* name, int32_t* outId);
// Name, routine and argument count of a valid built-in index; for any
// other index nothing is written and the answer is false.
bool Function_GetInfo(int32_t index, const char** outName, BuiltinRoutine* outRoutine, int32_t* outArgumentCount);
