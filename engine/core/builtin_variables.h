// The built-in variable table: one BuiltinVariable per engine-defined
// variable, pairing its name with a getter and (when writable) a setter.
// Compiled code names a variable by its slot, so the kernel owns the one
// ordered list of every name and Variable_BuiltIn_Init lays it out the same
// way each run; the modules that own the data attach their accessors to
// their names afterwards (the composition root calls them in install
// order). A slot nobody attached reports once on the error console when it
// is read or written and gives nothing, so a missing module never fails
// silently. Slots below the instance mark are per-instance variables run
// only on instances; the engine-wide group from the mark on runs for any
// object. The table owns copies of the names; it is filled at start-up
// before any script runs and then left alone until Variable_BuiltIn_Free.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/hash_map.h"

class QXObjectBase;
struct RValue;

constexpr int32_t BUILTIN_VARIABLE_MAX = 500;
// Ids 0 to 9,999 are built-in slots; only slots below the count exist.
constexpr int32_t BUILTIN_SLOT_LIMIT = 10000;
// The per-instance group (slots 0..88, then the instance mark) and the
// engine-wide group after it.
constexpr int32_t INSTANCE_VARIABLE_COUNT = 89;
constexpr int32_t ENGINE_VARIABLE_COUNT = 118;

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
    // The module expected to attach the accessors (static text; null for a
    // slot added beyond the list), named in the report of a slot read or
    // written before anything attached.
    const char* owner;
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

// Fresh name map (capacity 128), all entries cleared (names of an earlier
// table freed), then every built-in name in slot order with the instance
// mark after the per-instance group. Until its owner attaches, a slot holds
// a settable pair that reports once (NotBuilt_Report, naming the owner),
// reads nothing and refuses the write.
void Variable_BuiltIn_Init();

// One accessor pair for Variable_BuiltIn_AttachTable.
struct BuiltinVariableRow {
    const char* name;
    BuiltinGetter getter;
    BuiltinSetter setter; // null: read-only
};
// Gives the slot named name its owner's accessors, replacing whatever it had.
// A name with no slot, or a null getter, is a programmer mistake (asserted).
void Variable_BuiltIn_Attach(const char* name, BuiltinGetter getter, BuiltinSetter setter);
void Variable_BuiltIn_AttachTable(const BuiltinVariableRow* rows, size_t count);
template <size_t Count>
void Variable_BuiltIn_AttachTable(const BuiltinVariableRow (&rows)[Count])
{
    Variable_BuiltIn_AttachTable(rows, Count);
}

// Registers the next slot beyond the list. flag is not used. Beyond 500
// entries the message box says "INTERNAL ERROR: Adding too many variables"
// and nothing changes.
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
