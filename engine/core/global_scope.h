// The global object and the global scope chain. Globals are properties of one
// collected plain object keyed by user variable id (100000 + n); compiled code
// uses its slot operations, the interpreter and variable built-ins come here
// for the rules of globals: attributes 7 on a slot's first write, unassigned
// function names read as methods, deletion honouring the configurable bit,
// and the saved-game stream. The loader's Variables stage makes the object, a
// registered collector root and the chain's head. This module holds pointers;
// the collector owns the objects. Main thread only.
#pragma once

#include <cstdint>

class IBuffer;
class QXObjectBase;
struct RValue;

// The attribute flags a global slot gets on its first write.
constexpr uint32_t GLOBAL_ATTRIBUTES_NEW = 7;

// ---- The global object ---------------------------------------------------------

// Null until the loader makes it.
QXObjectBase* Global_GetObject();
// Drops any earlier global object, then makes a plain object (no prototype,
// no slot array, new properties unset) with room for slotCount variables,
// in generation 4 and remembered there, registered as a collector root. It
// becomes the head of the scope chain, the target -5 of variable access and
// the fallback container of array barriers.
QXObjectBase* Global_CreateObject(int32_t slotCount);
// The loader's Variables stage: makes the root container when there is none
// yet, then the global object with room for the larger of the global and
// instance variable counts.
void Global_CreateForLoad();
// Forgets the global object (root unregistered, out of the remembered set)
// and empties the scope chain; the collector frees it.
void Global_Free();

// ---- The scope chain -------------------------------------------------------------

// Appends scope after the last one (the head is the global object). The
// caller keeps scope reachable while it is linked.
void GlobalScope_Link(QXObjectBase* scope);
void GlobalScope_Unlink(QXObjectBase* scope);

// ---- Entry points ----------------------------------------------------------------

// Reads global id (element index of it) into result, which must hold nothing
// to release. A missing global becomes an unset slot. write: a slot that
// holds no array becomes a new empty array first (see
// Variable_GetArrayElement for write and create). A read that leaves result
// unset gives a new unbound method value when the id's name is a built-in
// function (calling its routine) or a script (calling that script); an
// extension function gives none. False without a global object with room
// for variables, and for a read that finds nothing.
bool Variable_Global_Get(int32_t id, int32_t index, RValue* result, bool write, bool create);
// Writes value (not consumed) to global id or its element index; a slot
// written for the first time gets attributes 7, any other keeps its own.
void Variable_Global_Set(int32_t id, int32_t index, const RValue* value);

// Marks result unset and searches the chain from the head; the first scope
// whose read leaves it set answers true. An accessor object runs its getter
// with that scope as self (JS_CallGetter).
bool Variable_Scope_Get(int32_t id, int32_t index, RValue* result);
// Writes the first scope that holds id set, else the head (attributes as in
// Variable_Global_Set); a slot holding an accessor object runs its setter.
void Variable_Scope_Set(int32_t id, int32_t index, const RValue* value);
// The first scope that holds the variable decides: configurable (bit 1) -
// the slot becomes unset, true; otherwise false and nothing changes. No
// scope holds it: true.
bool Variable_Scope_Delete(int32_t id, int32_t index);

// ---- The saved-game stream (globals_save.cpp) ------------------------------------

// Writes, each number as "buffer_s32": the global count G; for n = 0..G-1
// the id 100000 + n and the global's value; the flag count G; one flag
// byte per global. Answers true.
bool Variable_Global_Serialize(IBuffer* buffer);
// Reads a stream written by Variable_Global_Serialize. Every count and id is
// checked against the running game before anything is stored; a mismatch
// raises "Save game format has changed", stores nothing and answers false.
// Restored values keep a set slot's attributes; a slot that was unset gets
// 7 when the stored value is set.
bool Variable_Global_Deserialize(IBuffer* buffer);
