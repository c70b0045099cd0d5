// Shared support of the engine-wide built-in variable accessors, which the
// modules owning their data define in every layer from the kernel up:
// result writers and the value conversions every setter uses (a real
// unchanged, any other kind through the real conversion; halves to even
// where a value is rounded). Only accessor sources include it.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/conversions.h"
#include "engine/core/rvalue.h"

namespace engine_variables {

// Getters release what result held (the contract lets it hold nothing, or
// a value the argument family and constants must release) and overwrite it.
inline bool Real(RValue* result, double value)
{
    RValue_Release(result);
    result->val = value;
    result->kind = VALUE_REAL;
    return true;
}

inline bool Undefined(RValue* result)
{
    RValue_Release(result);
    return true;
}

inline bool Text(RValue* result, const char* text)
{
    RValue_SetString(result, text ? text : "");
    return true;
}

// A string value holding a new reference of s; null gives "".
inline bool Shared(RValue* result, RefString* s)
{
    if (!s) return Text(result, "");
    RValue_Release(result);
    s->Inc();
    result->pRefString = s;
    result->kind = VALUE_STRING;
    return true;
}

// A real unchanged; any other kind through the real conversion, whose error
// (when silenced) refuses the value.
inline bool TakeReal(const RValue* value, double* out)
{
    if (value->Kind() == VALUE_REAL) {
        *out = value->val;
        return true;
    }
    return RValue_TryToReal(*value, out);
}

inline int32_t Rounded(double value)
{
    return Real_TruncateToInt32(std::nearbyint(value));
}

inline bool RoundedAboveHalf(double value)
{
    return std::nearbyint(value) > 0.5;
}

} // namespace engine_variables
