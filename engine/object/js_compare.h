// The comparisons of the script object runtime: == (abstract equality),
// === (strict equality) and < (relational comparison with the left-first
// flag), as the interpreter's comparison instructions and the Array methods
// use them. Real, int32, int64 and bool operands compare as numbers; two
// int64 operands compare exactly. Conversions may run script code: answers
// are 0 done, 1 a conversion failed (its TypeError is thrown), 2 an
// exception is pending. Results are reals 1 or 0 (undefined for an unordered
// <). Main thread only.
#pragma once

#include <cstdint>

struct RValue;

// out (released first) becomes 1 or 0.
int32_t JS_AbstractEquals(RValue* out, const RValue& x, const RValue& y);
bool JS_StrictEquals(const RValue& x, const RValue& y);
// x < y; out (released first) becomes 1, 0, or undefined when either side
// is NaN. leftFirst: x is converted to a primitive before y.
int32_t JS_RelationalCompare(RValue* out, const RValue& x, const RValue& y, bool leftFirst);
