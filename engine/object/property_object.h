// Property objects: a native getter and setter bound to a holder, stored as
// an object value so that a variable read or write can run them. The object
// (kind 4, class "Property") keeps {holder, getter, setter} as pointer values
// under the internal keys 0, 1 and 2; it does not own the holder. A holder of
// null binds the routines to the self of each call. Property_Get and
// Property_Set are the read and write of any value cell: they run the routines
// for a property object and copy plainly otherwise. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/rvalue.h"

// Called as (holder, holder, result, argument count, argument pointers).
using PropertyRoutine = RValue* (*)(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc,
                                    RValue** args);

// A new, registered property object; holder may be null (the routines then
// run on the self they are called with); setter may be null.
QXObjectBase* Property_Create(QXObjectBase* holder, PropertyRoutine getter, PropertyRoutine setter);

// Writes newValue through target. A property object's setter is called with
// argument count 1 and the arguments {newValue, int64 index}; errors "Unable
// to set property" (no setter) and "Dynamically bound property called with
// NULL self" (no holder, no self). Any other target is assigned newValue.
void Property_Set(RValue* target, const RValue* newValue, QXObjectBase* self, int32_t index);
// Reads source into result. A property object's getter is called with
// argument count 1 and the argument {int64 index}, and writes result; errors
// "Unable to get property" and "Dynamically bound property called with NULL
// self". Any other source: result becomes a copy of it.
void Property_Get(RValue* result, const RValue* source, QXObjectBase* self, int32_t index);
