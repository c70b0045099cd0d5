// The Function prototype of the script object runtime: the function object
// (class "[[Function]]", a call routine that leaves the result alone) every
// function object inherits from, its methods "toString", "apply", "call"
// and "bind", and the "Function" constructor. apply, call and bind take
// argument 0 as the this-value: an object value's object, a primitive's
// wrapper object, else the global object. A bound function keeps its bound
// self and "[[BoundArgs]]" (an Array of the bound arguments, a bound
// target's first). Main thread only.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// Builds the prototype, its methods and the "Function" constructor once.
void Function_InitPrototype();

void F_JS_FunctionPrototype_toString(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// apply(this, list): list undefined or null gives no arguments; an object
// gives "length" (unsigned, at most 65,535, else the RangeError
// "NoMessage") elements read by index text.
void F_JS_FunctionPrototype_apply(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_FunctionPrototype_call(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_FunctionPrototype_bind(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
