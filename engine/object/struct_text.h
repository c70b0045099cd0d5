// The text form of structs: "{ " + the object's entries + for each object up
// the prototype chain ", " + its entries + " }", entries "name : value" in
// map order, unset cells skipped. A nested struct whose visit mark is not
// below the printed object's prints as the recursion warning instead, so a
// struct that holds itself cannot recurse. Main thread only.
#pragma once

class QXObjectBase;
struct RValue;

// result is released and becomes a new string.
void Struct_ToText(RValue* result, QXObjectBase* object);
