// The built-in variable table: one BuiltinVariable per engine-defined
// variable, pairing its name with a getter and (when writable) a setter.
// Compiled code names a variable by its slot, so each access is one bounds
// test and one indirect call. Slots below the instance mark are per-instance
// variables run only on instances; the engine-wide group from the mark on
// runs for any object. The table owns copies of the names; it is filled at
// start-up before any script runs and then left alone until
// Variable_BuiltIn_Free. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/hash_map.h"

class QXObjectBase;
struct RValue;

constexpr int32_t BUILTIN_VARIABLE_MAX = 500;
// Ids 0 to 9,999 are built-in slots; only slots below the count exist.
constexpr int32_t BUILTIN_SLOT_LIMIT = 10000;

// A getter fills result (which holds nothing to release) and answers true.
// A setter answers whether the value was taken; it does not consume it.
// index is ARRAY_INDEX_NONE when no index was written.
using BuiltinGetter = bool (*)(QXObjectBase* object, int32_t index, RValue* result);
using BuiltinSetter = bool (*)(QXObjectBase* object, int32_t index, const RValue* value);

struct BuiltinVariable {
    char* name; // owned copy
    BuiltinGetter getter;
    BuiltinSetter setter; // null: read-only
    uint8_t settable;     // 1 exactly when setter is set
};

struct BuiltinVariableTable {
    BuiltinVariable entries[BUILTIN_VARIABLE_MAX];
    int32_t count;
    // The count when the engine-wide group started; slots below it are the
    // per-instance group.
    int32_t instanceMark;
    CStringHashMap* nameMap; // name -> slot; keys point at the entries' names
};
extern BuiltinVariableTable g_BuiltinVariables;

// The engine-wide group's registration, run by Variable_BuiltIn_Init after
// the mark is recorded. Unset: the table holds the instance group only.
extern void (*g_BuiltInRegisterGlobal)();

// Fresh name map (capacity 128), all entries cleared (names of an earlier
// table freed), the instance group, the mark, then the engine-wide group.
void Variable_BuiltIn_Init();
// Registers the next slot. flag is not used. Beyond 500 entries the message
// box says "INTERNAL ERROR: Adding too many variables" and nothing changes.
void Variable_BuiltIn_Add(const char* name, BuiltinGetter getter, BuiltinSetter setter, bool flag);
// The slot whose name equals name exactly, or -1.
int32_t Variable_BuiltIn_Find(const char* name);
// "<unknown built-in variable>" for a slot outside 0..count-1.
const char* Variable_BuiltIn_GetName(int32_t slot);
// The variable of an existing slot, or null.
const BuiltinVariable* Variable_BuiltIn_Get(int32_t slot);
// Marks result unset, then reads slot id through its getter. False, with
// result unset, for an id that is no existing slot and for a per-instance
// slot read through an object that is not an instance.
bool Variable_GetBuiltIn(QXObjectBase* object, int32_t id, int32_t index, RValue* result);
// Shutdown: frees the names, the map and the global flag bytes; clears the
// table and the count and removes the name tables' look-ups.
void Variable_BuiltIn_Free();
