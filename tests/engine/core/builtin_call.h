// Test support: calls a built-in already in the function table by name, as
// the dispatcher does (its name scope set, no self or other), and returns
// the result, or the message it raised. An unregistered name is a test
// failure and gives undefined. The caller registers the group first.
// Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "tests/engine/core/object_cleanup.h"

namespace builtin_call {

// The result starts as `result` (undefined unless given).
inline RValue Call(const char* name, std::vector<RValue> args = {}, RValue result = RValue())
{
    int32_t index = -1;
    const char* registered = nullptr;
    BuiltinRoutine routine = nullptr;
    int32_t count = 0;
    if (!Function_FindByName(name, &index) || !Function_GetInfo(index, &registered, &routine, &count)) {
        ADD_FAILURE() << name << " is not registered";
        return RValue();
    }
    BuiltinNameScope scope(name);
    routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    return result;
}

// The message the call raised, or "<nothing raised>".
inline std::string Raised(const char* name, std::vector<RValue> args = {})
{
    return object_cleanup::RaisedBy([&] { Call(name, std::move(args)); });
}

} // namespace builtin_call
