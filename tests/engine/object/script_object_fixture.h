// Fixture of the script object runtime tests: the collector fixture (every
// object alive at the start is a root, the built-in prototypes included),
// a root container of the test's own, the JS-semantics option off, and the
// exception state and error flags cleared afterwards. Helpers make values
// and read what a call raised.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/conversions.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/error.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/js_errors.h"
#include "engine/object/runtime_hooks.h"
#include "engine/run/engine_modules.h"
#include "gc_test_support.h"

class ScriptObjectTest : public GcCollectorTest {
protected:
    void SetUp() override
    {
        GcCollectorTest::SetUp();
        GC_SetRootContainer(new GCObjectContainer());
        m_hooks = g_EngineHooks;
        EngineModules_InstallKernelHooks();
        JS_SetSemanticsOption(false);
    }
    void TearDown() override
    {
        JS_SetSemanticsOption(false);
        JSExceptionState& state = JS_GetExceptionState();
        RValue_Release(&state.value);
        state = JSExceptionState();
        g_ErrorState = ErrorState();
        g_EngineHooks = m_hooks;
        GcCollectorTest::TearDown();
    }

    static RValue Str(const char* text)
    {
        RValue value;
        RValue_NewString(&value, text);
        return value;
    }
    static RValue Real(double number)
    {
        RValue value;
        value.val = number;
        value.kind = VALUE_REAL;
        return value;
    }
    static RValue OfKind(uint32_t kind, int64_t payload = 0)
    {
        RValue value;
        value.v64 = payload;
        value.kind = kind;
        return value;
    }
    static RValue Unset()
    {
        RValue value;
        RValue_SetUnset(&value);
        return value;
    }
    static std::string Text(const RValue& value)
    {
        const char* text = RValue_GetString(value);
        return value.Kind() == VALUE_STRING ? (text ? text : "") : "<not text>";
    }
    // The "message" of the runtime error body raised, or a marker.
    template <class Body>
    static std::string Raised(Body body)
    {
        try {
            body();
        } catch (const QXDKLException& exception) {
            QXObjectBase* object = exception.value.Kind() == VALUE_OBJECT ? exception.value.pObj : nullptr;
            const RValue* message = object ? object->FindSlotByName("message") : nullptr;
            return message ? Text(*message) : "<no message>";
        }
        return "<nothing raised>";
    }

    EngineHooks m_hooks;
};
