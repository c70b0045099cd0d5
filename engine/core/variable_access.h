// Variable access by id on an object: built-in ids go to the built-in table
// (per-instance slots only on instances; a struct keeps such names as
// members), user ids to own properties, then the direct prototype, then the
// static object of the running code entry. Each access pushes the slot's
// owner on the GC context stack, so write barriers name it. Access by target
// number (instances of the running room) is the world's
// (engine/world/target_access.h). Main thread only; no state.
#pragma once

#include <cstdint>

class QXObjectBase;
struct RValue;

constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr int32_t TARGET_NOONE = -4;
constexpr int32_t TARGET_GLOBAL = -5;
constexpr int32_t TARGET_FIRST_INSTANCE_ID = 100000;

// Marks result unset (nothing released) and reads variable id of object, or
// element index of it. write: a missing user variable is created as an empty
// array, and the element read is handed back for a nested write (see
// Variable_GetArrayElement); create: the array grows to cover index.
// Answers found.
bool Variable_GetValue(QXObjectBase* object, int32_t id, int32_t index, RValue* result, bool write, bool create);
// Writes value (not consumed) to variable id, or its element index. A
// built-in without a setter raises "unable to set built in variable %s\n".
// Answers whether the value was taken.
bool Variable_SetValue(QXObjectBase* object, int32_t id, int32_t index, const RValue* value);

// The two steps every slot access shares. Reads slot (held by owner) into
// result for self, with owner named to write barriers.
bool Variable_ReadSlot(RValue* result, RValue* slot, QXObjectBase* owner, QXObjectBase* self, int32_t index,
                       bool write, bool create);
// A missing variable read for a write: slot id of object becomes a new empty
// array.
RValue* Variable_AddEmptyArray(QXObjectBase* object, int32_t id);
