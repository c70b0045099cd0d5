// Variable access by target number and the instances a target designates:
// -3 all (the running room's active instances), -4 noone, 100000+ an
// instance id, else an object index with its children (its recursive list,
// then the step's pending lists). Walks skip destroyed and deactivated
// instances; an id skips only destroyed ones. Found instances are read and
// written through the kernel's access by object; the kernel reaches the
// walks through g_EngineHooks.kernel (Target_ routines). Main thread only;
// the instance-not-found flag lives until the next read.
#pragma once

#include <cstdint>

#include "engine/core/variable_access.h"

class CInstance;
class QXObjectBase;
struct RValue;
struct WithTargetList;

// ---- By target ---------------------------------------------------------------

// Reads through Variable_GetValue on the target's first instance; no message.
bool Variable_GetFromTarget(int32_t target, int32_t id, int32_t index, RValue* result, bool write, bool create);
// Reads variable id of target into result; a failed read is raised as an
// out-of-range index, a missing instance or "Variable Get". Answers found.
bool Variable_GetFromTargetChecked(int32_t target, int32_t id, int32_t index, RValue* result);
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

// ---- The kernel's target hooks -----------------------------------------------

// with blocks: appends the running room's usable instances, first to last
// (target -3), or, each once and in this order, the usable instances of the
// object and its children, then those of exactly that object in the step's
// pending lists; nothing for an index that names no object.
void Target_CollectInstances(int32_t target, WithTargetList* list);
// The instance with that id, or null when missing, destroyed or deactivated.
QXObjectBase* Target_FindInstance(int32_t id);
// The first object that target designates for this self and other, as the
// instance iterator yields it: -1 self, -2 other, -3 all, -5 global, 100000
// and up an instance id, else an object index. Null when none.
QXObjectBase* Target_FirstObject(int32_t target, QXObjectBase* self, QXObjectBase* other);
// The id of an instance (kind OBJECT_KIND_INSTANCE).
int32_t Target_InstanceId(QXObjectBase* instance);
