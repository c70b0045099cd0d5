// The text forms of structs: Struct_ToText gives "{ " + the object's entries
// + for each object up the prototype chain ", " + its entries + " }";
// Struct_DefaultToString (the "toString" of the shared prototypes of
// structs, script statics and script exceptions) the object's own entries
// only. Entries are "name : value" in map order, unset cells skipped. A nested struct whose visit mark is not
// below the printed object's prints as the recursion warning instead, so a
// struct that holds itself cannot recurse. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class QXObjectBase;
struct RValue;

// result is released and becomes a new string.
void Struct_ToText(RValue* result, QXObjectBase* object);
// Built-in routine: result becomes "{ " + self's entries + " }".
void Struct_DefaultToString(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// The text form of any object: a method's text (Method_ToString); else the
// result of the object's "toString" (own or inherited) when that is a
// method, called with the object as self and no arguments; else the struct
// text. result is released first; a "toString" that answers anything but a
// string leaves it as it answered.
void Object_ToText(RValue* result, QXObjectBase* object);
