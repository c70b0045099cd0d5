// Test support: calls a built-in by name as the dispatcher does (its name
// scope set), registering its group first when the name is not in the table
// yet, and captures the result, standard output (both consoles write there)
// and any raised error; value makers and the wrong-argument-count table
// check shared by the built-in tests.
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

// A real argument (RValue's only number constructor takes an int).
inline RValue R(double value)
{
    RValue v;
    v.val = value;
    v.kind = VALUE_REAL;
    return v;
}

inline RValue Text(const char* text)
{
    RValue v;
    RValue_SetString(&v, text);
    return v;
}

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

// A call with a wrong argument count: the raised text, and the result the
// routine leaves when errors are silenced.
struct ArgCountCase {
    const char* name;
    int32_t argc;
    const char* message;
    double firstResult;
};

// Runs each case with argc real zeros through run (a fixture's Run), loud
// then silenced.
template <size_t N, typename RunFn>
void ExpectArgCountErrors(const ArgCountCase (&cases)[N], RunFn run)
{
    for (const ArgCountCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RValue> args(size_t(c.argc), R(0));
        EXPECT_EQ(run(c.name, args).error, c.message);
        // Silenced, the routine returns with its first result.
        g_ErrorState.silenced = true;
        EXPECT_EQ(run(c.name, args).result.val, c.firstResult);
        g_ErrorState.silenced = false;
    }
}

} // namespace world_test
