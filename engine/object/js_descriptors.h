// Property descriptors of the script object runtime: the accessor-aware
// read of a named property, the descriptor objects scripts see ("value",
// "writable", "enumerable", "configurable" or "get", "set", ...) made from a
// stored property value, and the property value made from a descriptor
// object. Attributes are the stored value's flags bits (enumerable 1,
// configurable 2, writable 4). Main thread only.
#pragma once

#include <cstdint>

class QXObjectBase;
struct RValue;

// [[Get]]: out (released first) becomes a counted copy of the property found
// along the prototype chain, or the getter's result for an accessor (a
// getter-less accessor gives undefined); unset when nothing has the name.
void JS_GetProperty(QXObjectBase* object, RValue* out, const char* name);
// [[Put]] of a named property: a put JS_CanPut denies answers false (with
// throwFlag the TypeError "NoMessage" is thrown); an accessor found on the
// object or its chain runs its setter; a missing property becomes an own
// data property (attributes 7); an own data property keeps its attributes
// and is redefined through the Array, Arguments or define-hook path.
bool JS_PutProperty(QXObjectBase* object, const RValue& value, const char* name, bool throwFlag);
// out (released first) becomes undefined for an undefined or unset property,
// else a new plain "Object" describing it (properties with attributes 7).
void FromPropertyDescriptor(RValue* out, const RValue& property);
// out (released first) becomes the property value a descriptor object
// describes: a copy of "value", or a new accessor object of "get" and "set",
// with the attribute bits. 1 for a value that is not an object, a "get" or
// "set" neither callable nor undefined, or accessor fields beside "value" or
// "writable"; else 0.
int32_t ToPropertyDescriptor(RValue* out, const RValue& descriptor);
