// Test support of the data-structure built-in tests: a fixture that
// registers the whole ds group once, starts and ends every test with no
// structure alive (DS_FreeAll), and restores the globals the built-ins
// change (precision, release mode, the secure map's stand-ins); and a short
// text form of a result. Main thread only.
#pragma once

#include <cstdio>
#include <string>

#include "engine/core/value_fixture.h"
#include "engine/ds/ds_builtins.h"
#include "engine/ds/ds_grid_builtins.h"
#include "engine/ds/ds_tables.h"
#include "engine/ds/ds_value.h"
#include "engine/ds/secure_map.h"

namespace ds_test {

class BuiltinTest : public value_test::ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        static const bool registered = [] {
            DS_InitFunctions();
            return true;
        }();
        (void)registered;
        DS_FreeAll();
    }
    void TearDown() override
    {
        DS_SetReleaseMode(true);
        DS_FreeAll();
        SecureMap_TestSetSeam(nullptr);
        g_DSPrecision = DS_PRECISION_DEFAULT;
        ValueTest::TearDown();
    }
};

// "'text'", "undefined", "%g" of a real, "true"/"false", "int64 n", else
// "kind n".
inline std::string Text(const RValue& v)
{
    switch (v.Kind()) {
    case VALUE_STRING: return std::string("'") + (v.pRefString && v.pRefString->text ? v.pRefString->text : "") + "'";
    case VALUE_UNDEFINED: return "undefined";
    case VALUE_REAL: {
        char number[32];
        std::snprintf(number, sizeof number, "%g", v.val);
        return number;
    }
    case VALUE_BOOL: return v.val != 0.0 ? "true" : "false";
    case VALUE_INT64: return "int64 " + std::to_string(v.v64);
    default: return "kind " + std::to_string(v.kind);
    }
}

} // namespace ds_test
