// Test support: calls a built-in routine directly (no table, no self or
// other) with arguments made from numbers and texts, releases them, and
// returns the result. Main thread only.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"

namespace direct_call {

inline RValue Number(double n)
{
    RValue v{};
    RValue_SetReal(&v, n);
    return v;
}

inline RValue Text(const char* text)
{
    RValue v{};
    RValue_SetString(&v, text);
    return v;
}

// The text of a string value, else "<not a text>".
inline std::string TextOf(const RValue& v)
{
    return v.Kind() == VALUE_STRING && v.pRefString ? v.pRefString->Get() : "<not a text>";
}

inline RValue Call(BuiltinRoutine routine, std::vector<RValue> args = {})
{
    RValue result{};
    routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    for (RValue& arg : args) RValue_Release(&arg);
    return result;
}

inline RValue Call(BuiltinRoutine routine, std::initializer_list<double> numbers)
{
    std::vector<RValue> args;
    for (double n : numbers) args.push_back(Number(n));
    return Call(routine, std::move(args));
}

} // namespace direct_call
