// Variable access by id on an object or a target number (-3 all, -4 noone,
// 100000+ an instance id, else an object index with its children). Built-in
// ids go to the built-in table (per-instance slots only on instances; a
// struct keeps such names as members), user ids to own properties, then the
// direct prototype. Walks skip destroyed and deactivated instances; an id
// skips only destroyed ones. Each access pushes the slot's owner on the GC
// context stack, so write barriers name it. Main thread only; the one piece
// of state, the instance-not-found flag, lives until the next read.
#pragma once

#include <cstdint>

class CInstance;
class QXObjectBase;
struct RValue;

constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr int32_t TARGET_NOONE = -4;
constexpr int32_t TARGET_GLOBAL = -5;
constexpr int32_t TARGET_FIRST_INSTANCE_ID = 100000;

// What the access needs of the code runner. Unset hooks answer null.
struct VariableAccessHooks {
    // The self of the running code (messages only).
    QXObjectBase* (*runningSelf)() = nullptr;
    // While the interpreter runs code: the static object of its code entry.
    QXObjectBase* (*interpreterStatic)() = nullptr;
    // The global struct, target -5 of Target_GetTypeName.
    QXObjectBase* (*globalObject)() = nullptr;
};
extern VariableAccessHooks g_VariableAccessHooks;

// Gives the array module's checked target read its hooks (read by target,
// the instance-not-found flag, self's object index).
void VariableAccess_Init();

// ---- By object ---------------------------------------------------------------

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

// ---- By target ---------------------------------------------------------------

// Reads through Variable_GetValue on the target's first instance; no message.
bool Variable_GetFromTarget(int32_t target, int32_t id, int32_t index, RValue* result, bool write, bool create);
// Reads a user variable's slot on the target's instances (-3: the last
// instance that has it wins; -4: undefined, found); raises on failure.
bool Variable_GetSlotFromTarget(int32_t target, int32_t id, int32_t index, RValue* result, bool write,
                                bool create);
// The two halves of Variable_GetSlotFromTarget, without messages.
bool Variable_GetSlotFromInstanceId(int32_t target, int32_t id, int32_t index, RValue* result, bool write,
                                    bool create);
bool Variable_GetSlotFromObject(int32_t target, int32_t id, int32_t index, RValue* result, bool write, bool create);
// Writes through Variable_SetValue on every instance of the target; raises
// "Unable to find any instance for object index '%d'" (all, instance id) or
// "... name '%s'" (object index) when there is none.
bool Variable_SetOnTargetChecked(int32_t target, int32_t id, int32_t index, const RValue* value);
// Writes a user variable's slot on every instance of the target; no message.
bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t index, const RValue* value);
// The instance a read of the target would use, or null after raising.
CInstance* Instance_FindFirst(int32_t target);
// The type name of the target's first object: its object's name, "struct",
// "function", "accessor", a class name, or "<unknown_object>".
const char* Target_GetTypeName(int32_t target, QXObjectBase* self, QXObjectBase* other);
// The last read by target found no instance.
bool Variable_InstanceNotFound();

// ---- By target value (a number or an object) ---------------------------------

bool Variable_GetFromValue(const RValue& target, int32_t id, int32_t index, RValue* result);
// As above, raising on failure.
bool Variable_GetFromValueChecked(const RValue& target, int32_t id, int32_t index, RValue* result, bool write,
                                  bool create);
bool Variable_SetOnValueChecked(const RValue& target, int32_t id, int32_t index, const RValue* value);
bool Variable_SetOnValue(const RValue& target, int32_t id, int32_t index, const RValue* value);
