// The typed operands of the interpreter's operators, shared by the
// arithmetic (vm_operators.cpp) and the conversions and comparisons
// (vm_conversions.cpp). An Operand owns the string it took off the stack.
// Double-to-integer conversions saturate (NaN gives 0). Main thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/rvalue.h"
#include "engine/object/vm_context.h"

namespace vm_operand {

constexpr int32_t kUndefinedMarker = 100; // set's classification of undefined

inline int64_t SaturateToInt64(double d)
{
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return int64_t(d);
}
inline int32_t SaturateToInt32(double d)
{
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(d);
}
inline int32_t Wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// A typed operand taken off the stack; it owns its string.
struct Operand {
    int32_t type = VMT_DOUBLE;
    double d = 0.0;
    int64_t l = 0;
    RefString* s = nullptr;
    bool array = false; // set: a .v array compared as its pointer
    ~Operand()
    {
        if (s) s->Release();
    }
    const char* Text() const { return s && s->Get() ? s->Get() : ""; }
};


// Takes the entry of type t at `at` into out; false after raising for kinds
// the operator (op) cannot use on side (1 right, 2 left).
bool LoadOperand(VMExecContext* ctx, int32_t op, int32_t side, int32_t t, const uint8_t* at, Operand* out);
double AsDouble(const Operand& o);
// Both entries of word as RValues (ownership taken); false after raising
// the ReferenceError for an unset one.
bool TakeValues(uint32_t word, uint8_t* sp, RValue* left, RValue* right, const char* leftText,
                const char* rightText);
// ToNumber / ToInt32 of the script object runtime; a failure throws failure as a TypeError.
double NumberOf(const RValue& v, const char* failure);
int32_t Int32Of(const RValue& v, const char* failure);
// Moves v into the 16 bytes at at; answers at.
uint8_t* StoreValue(uint8_t* at, RValue* v);

} // namespace vm_operand
