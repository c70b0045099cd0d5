// Fixture of the interpreter tests: the script object fixture plus an
// assembled program per test, run through the interpreter, with helpers that
// answer a program's result as text or the message it raised.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/conversions.h"
#include "engine/object/vm_context.h"
#include "script_object_fixture.h"
#include "tools/bytecode/bytecode_assembler.h"

class VmTest : public ScriptObjectTest {
protected:
    void TearDown() override
    {
        m_program.reset();
        g_DebugSwitches.ignoreBadCallTargets = false;
        ScriptObjectTest::TearDown();
    }

    // Assembles and installs text (replacing any earlier program).
    BytecodeProgram& Load(const std::string& text)
    {
        m_program.reset();
        m_program = std::make_unique<BytecodeProgram>(text);
        EXPECT_TRUE(m_program->Result().ok) << m_program->Result().error;
        return *m_program;
    }

    // Runs the first code of text; the result or the raised message.
    std::string Outcome(const std::string& text, QXObjectBase* self = nullptr, std::vector<RValue> args = {})
    {
        BytecodeProgram& program = Load(text);
        RValue result;
        std::string raised = Raised([&]() { program.Run(&result, "", self, self, args); });
        if (raised != "<nothing raised>") return "raised: " + raised;
        return Show(result);
    }

    static std::string Show(const RValue& value)
    {
        char buffer[64];
        switch (value.Kind()) {
        case VALUE_REAL: std::snprintf(buffer, sizeof buffer, "real %.17g", value.val); return buffer;
        case VALUE_INT32: std::snprintf(buffer, sizeof buffer, "int32 %d", value.v32); return buffer;
        case VALUE_INT64: std::snprintf(buffer, sizeof buffer, "int64 %lld", static_cast<long long>(value.v64)); return buffer;
        case VALUE_BOOL: return value.val != 0.0 ? "bool 1" : "bool 0";
        case VALUE_STRING: return "string " + Text(value);
        case VALUE_UNDEFINED: return "undefined";
        default: return "kind " + std::to_string(value.Kind());
        }
    }

    std::unique_ptr<BytecodeProgram> m_program;
};
