// The Array prototype's methods that take no callback: toString,
// toLocaleString, concat, join, pop, push, reverse, shift, slice, splice,
// unshift, indexOf and lastIndexOf. "Generic" methods work on any self
// through "length" and index-text properties ([[Get]], [[Put]] with the
// throw flag clear, the standard delete); "store" methods work on an
// Array's element store and throw the TypeError "NoMessage" for a self
// without one. Array_AddMethods also registers the iteration methods and
// sort (array_iteration.h) in the prototype's order. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class QXObjectBase;
struct RValue;

// Stores every Array method on prototype (attributes 6), in table order.
void Array_AddMethods(QXObjectBase* prototype);

#define JS_ARRAY_ROUTINE(name) void name(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
JS_ARRAY_ROUTINE(F_JS_Array_toString);
JS_ARRAY_ROUTINE(F_JS_Array_toLocaleString);
JS_ARRAY_ROUTINE(F_JS_Array_concat);
JS_ARRAY_ROUTINE(F_JS_Array_join);
JS_ARRAY_ROUTINE(F_JS_Array_pop);
JS_ARRAY_ROUTINE(F_JS_Array_push);
JS_ARRAY_ROUTINE(F_JS_Array_reverse);
JS_ARRAY_ROUTINE(F_JS_Array_shift);
JS_ARRAY_ROUTINE(F_JS_Array_slice);
JS_ARRAY_ROUTINE(F_JS_Array_splice);
JS_ARRAY_ROUTINE(F_JS_Array_unshift);
JS_ARRAY_ROUTINE(F_JS_Array_indexOf);
JS_ARRAY_ROUTINE(F_JS_Array_lastIndexOf);
#undef JS_ARRAY_ROUTINE
