// The standard property hooks that plain script objects carry: get own
// property, define own property (also the put path) and delete. This is the
// least form the object model needs: the get hook is complete; define adds
// or overwrites a data property subject only to the extensible bit, and
// delete removes a configurable property; the attribute rules for existing
// properties and the Array element forms are not here. Main thread only.
#pragma once

#include <cstdint>

class QXObjectBase;
struct RValue;

// out: a borrowed 16-byte view of the own property, or unset.
void JS_StdGetOwnProperty(QXObjectBase* object, RValue* out, const char* name);
// 1 done; 0 rejected (2 with throwFlag): a new property on a closed object.
int32_t JS_StdDefineOwnProperty(QXObjectBase* object, const char* name, RValue* value, bool throwFlag);
// out: bool, whether the property is gone.
void JS_StdDeleteProperty(QXObjectBase* object, RValue* out, const char* name, bool throwFlag);
