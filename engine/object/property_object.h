// Property objects: a native getter and setter bound to a holder, stored as
// an object value so that a variable read or write can run them. The object
// (kind 4, class "Property") keeps {holder, getter, setter} as pointer values
// under the internal keys 0, 1 and 2; it does not own the holder. Only
// creation exists here; the get and set paths come with the array access
// routines. Main thread only.
#pragma once

#include "engine/core/rvalue.h"

// Called as (holder, holder, result, argument count, argument pointers).
using PropertyRoutine = RValue* (*)(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc,
                                    RValue** args);

// A new, registered property object; holder may be null (the routines then
// run on the self they are called with); setter may be null.
QXObjectBase* Property_Create(QXObjectBase* holder, PropertyRoutine getter, PropertyRoutine setter);
