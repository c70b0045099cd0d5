// Test support: calls a built-in by name as the dispatcher does (its name
// scope set), registering its group first when the name is not in the table
// yet, and captures the result, standard output (both consoles write there)
// and any raised error.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "tests/engine/world/world_test_support.h"

namespace world_test {

struct BuiltinOutcome {
    RValue result;
    std::string console;
    std::string error; // the raised message, "" when none
};

// The newest entry of that name, null when none.
inline const BuiltinFunction* FindBuiltin(const char* name)
{
    for (int32_t i = g_FunctionTable.count - 1; i >= 0; --i) {
        if (std::strcmp(g_FunctionTable.entries[i].name, name) == 0) return &g_FunctionTable.entries[i];
    }
    return nullptr;
}

inline BuiltinOutcome RunBuiltin(const char* name, std::vector<RValue> args, void (*registerGroup)())
{
    const BuiltinFunction* entry = FindBuiltin(name);
    if (!entry) {
        registerGroup();
        entry = FindBuiltin(name);
    }
    BuiltinOutcome out;
    EXPECT_NE(entry, nullptr) << name;
    if (!entry) return out;
    testing::internal::CaptureStdout();
    try {
        BuiltinNameScope scope(entry->name);
        entry->routine(&out.result, nullptr, nullptr, int32_t(args.size()), args.data());
    } catch (const QXDKLException& e) {
        out.error = RaisedMessage(e);
    }
    out.console = testing::internal::GetCapturedStdout();
    return out;
}

} // namespace world_test
