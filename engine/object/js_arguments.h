// The "Arguments" object a script function receives: "length" (the argument
// count, attributes 6), an element store in internal slot 1 holding the
// arguments (attributes 7; slots beyond them undefined) and "callee".
// Digit names (the empty name meaning 0) read and write the store. Main
// thread only.
#pragma once

#include <cstdint>

class QXObjectBase;
struct RValue;

// out (released first) becomes a new Arguments object; the store has
// max(function's "length", argc) slots.
void JS_CreateArgumentsObject(RValue* out, QXObjectBase* function, int32_t argc, const RValue* args,
                              bool suppressCallee);
// The get hook: an index inside the store reads its slot (a borrowed view);
// anything else the own property.
void Arguments_GetOwnProperty(QXObjectBase* object, RValue* out, const char* name);
// Writes an index into the store (grown to hold it) with the value's flags;
// other names go through the define hook chain, throw flag clear.
void Arguments_PutProperty(QXObjectBase* object, const char* name, const RValue& value);
