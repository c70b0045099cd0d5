// Variable names and ids: 0..9999 a built-in variable's slot, 100000 + n the
// user variable (instance variable, struct member or global) at position n of
// the instance-variable name list, 1000000 + k a data-file record of the
// built-in kind that names no built-in, -1 a compiled record not yet bound.
// Invariant: every user id, at load or at run time, comes from that one list,
// so no two names ever share an id and ids are never reused. The tables own
// copies of the names, valid until the next Variable_InitNameTables. Main
// thread only; nothing is locked.
#pragma once

#include <cstdint>

constexpr int32_t VARIABLE_USER_BASE = 100000;
constexpr int32_t VARIABLE_RECORD_BASE = 1000000;

// Registration kinds of Variable_AddName.
constexpr int32_t VARIABLE_KIND_SELF = -1;
constexpr int32_t VARIABLE_KIND_GLOBAL = -5;
constexpr int32_t VARIABLE_KIND_BUILTIN = -6;
constexpr int32_t VARIABLE_KIND_LOCAL = -7;
constexpr int32_t VARIABLE_KIND_STATIC = -16;

// Debugger scope kinds of Variable_FindForDebugger.
constexpr int32_t VARIABLE_SCOPE_GLOBAL = 0;
constexpr int32_t VARIABLE_SCOPE_INSTANCE = 1;
constexpr int32_t VARIABLE_SCOPE_LOCAL = 2;
constexpr int32_t VARIABLE_SCOPE_ANY = 4;

// Resets both name lists to these lengths (nothing registered), empties the
// record name list and makes a new, empty name map of capacity 128.
void Variable_InitNameTables(int32_t globalCount, int32_t instanceCount);
// The instance count of the last Variable_InitNameTables: the slot count of
// new structs.
int32_t Variable_GetInstanceCount();

// Data files of bytecode version 15 and later name ids through the
// instance-variable list, older ones through the record name list.
void Variable_SetBytecodeVersion(int32_t version);

// The id the name map holds for name, or -1.
int32_t Variable_FindName(const char* name);
int32_t Variable_FindInstanceName(const char* name);
// The mapped id when it is 0 or more; else the name takes the first free
// position p of the instance-variable list and gets 100000 + p.
int32_t Variable_FindOrAddInstanceName(const char* name);
// Registers one variable record of the data file (see the kinds above) and
// answers its id. The list grows to cover position recordNumber first. The
// built-in kind answers the name map's id or the built-in slot whatever the
// record number; otherwise a negative record number, or one that would carry
// the id past int32, gives -1. The caller bounds the number by what the data
// can back (the list grows to it).
int32_t Variable_AddName(const char* name, int32_t kind, int32_t recordNumber);
// Built-in names give their slot; a name of the record name list at
// position p gives 100000 + p; a new name gets its id from the
// instance-variable list and is stored at that position of the record list.
int32_t Variable_FindOrAddGlobalName(const char* name);
// Appends a copy of name to the global-variable name list.
void Variable_AddGlobalName(const char* name);
int32_t Variable_GetGlobalNameCount();
const char* Variable_GetGlobalName(int32_t position); // null outside the list

// The name of id for messages and the debugger; never null:
// "<unknown built-in variable>" below 100000, "<unknown variable>" for an
// id nothing was registered under.
const char* Variable_GetName(int32_t id);
// First hit of: built-in slot; the name map (scopes global, instance,
// any); the string table (scopes local, any); else -1.
int32_t Variable_FindForDebugger(const char* name, int32_t scopeKind);

// Global flag bytes, one per user id: 1 means an unspecified variable
// reference of the interpreter is the global variable.
void Variable_Global_InitFlags();
uint8_t Variable_Global_GetFlag(int32_t id); // 0 outside the array
// The saved-game restore replaces the bytes (count may be 0).
void Variable_Global_ReplaceFlags(const uint8_t* bytes, int32_t count);

#if defined(ENGINE_TESTING_HOOKS)
// Test builds: puts another set of tables in place and answers the current
// one (null swaps in a fresh set), so a test may reset the tables and give
// back the ones other tests hold names in.
struct VariableNameTables;
VariableNameTables* Variable_TestSwapTables(VariableNameTables* tables);
void Variable_TestFreeTables(VariableNameTables* tables);
#endif
