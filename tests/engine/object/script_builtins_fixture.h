// Fixture of the built-in script object tests: the script object fixture
// with an interpreter stand-in whose unwinder "finds a handler" (so a throw
// returns with the exception pending, as inside a try block) when Catch()
// asks for it, and helpers that read properties, call function objects and
// make and read Arrays.
#pragma once

#include <string>
#include <vector>

#include "engine/object/array_objects.h"
#include "engine/object/interpreter.h"
#include "engine/object/js_calls.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/script_ref.h"
#include "script_object_fixture.h"

class ScriptBuiltinsTest : public ScriptObjectTest {
protected:
    // A native function object value of routine, rooted.
    static RValue FunctionValue(BuiltinRoutine routine)
    {
        RValue function;
        function.pObj = JS_CreateNativeFunction(routine, 0, false);
        function.kind = VALUE_OBJECT;
        GC_RegisterRoot(function.pObj);
        return function;
    }
    // A routine that records its arguments (Recorded) and answers "#".
    static std::vector<RValue>& Recorded()
    {
        static std::vector<RValue> arguments;
        return arguments;
    }
    static void Recorder(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
    {
        Recorded().assign(args, args + argc);
        RValue_SetString(result, "#");
    }
    void TearDown() override
    {
        Interpreter_TestStandIn(InterpreterStandIn());
        Recorded().clear();
        ScriptObjectTest::TearDown();
    }

    // Throws return with the exception pending instead of raising.
    static void Catch()
    {
        InterpreterStandIn standIn;
        standIn.unwind = [] { JS_GetExceptionState().unwinding = true; };
        Interpreter_TestStandIn(standIn);
    }
    // The caught exception's text ("<name>: <message>"), and clears it.
    static std::string Caught()
    {
        JSExceptionState& state = JS_GetExceptionState();
        if (!state.pending) return "<nothing thrown>";
        // Converted once the state is clear: a call while unwinding stops.
        const RValue exception(state.value);
        RValue_Release(&state.value);
        state = JSExceptionState();
        return TextOf(exception);
    }

    static RValue Get(QXObjectBase* object, const char* name)
    {
        RValue out;
        JS_GetProperty(object, &out, name);
        return out;
    }
    static RValue Value(QXObjectBase* object)
    {
        RValue value;
        value.pObj = object;
        value.kind = VALUE_OBJECT;
        return value;
    }
    // Calls a routine with self; an object result is rooted.
    static RValue Call(BuiltinRoutine routine, QXObjectBase* self, std::vector<RValue> args = {})
    {
        RValue result;
        routine(&result, reinterpret_cast<CInstance*>(self), nullptr, int32_t(args.size()), args.data());
        if (result.Kind() == VALUE_OBJECT && result.pObj) GC_RegisterRoot(result.pObj);
        return result;
    }
    // Calls the function object stored as name on holder, with self.
    static RValue CallNamed(QXObjectBase* holder, const char* name, QXObjectBase* self, std::vector<RValue> args = {})
    {
        const RValue function = Get(holder, name);
        EXPECT_TRUE(JS_IsCallable(function)) << name;
        RValue result;
        if (!JS_IsCallable(function)) return result;
        JS_CallFunction(self, self, &result, function.pObj, int32_t(args.size()), args.data());
        if (result.Kind() == VALUE_OBJECT && result.pObj) GC_RegisterRoot(result.pObj);
        return result;
    }
    // An Array of the elements (an unset one is a hole).
    static RValue Array(const std::vector<RValue>& elements)
    {
        RValue array;
        JS_CreateArray(&array, int32_t(elements.size()));
        GC_RegisterRoot(array.pObj);
        QXObjectBase* store = Array_GetStore(array.pObj);
        for (size_t i = 0; i < elements.size(); ++i) JS_ArrayStoreElement(store, int64_t(i), elements[i]);
        return array;
    }
    // Each element's text; "<hole>" for a hole.
    static std::vector<std::string> Elements(const RValue& array)
    {
        std::vector<std::string> texts;
        QXObjectBase* store = Array_GetStore(array.pObj);
        for (uint32_t i = 0; store && i < store->slotCount; ++i) {
            if (store->slots[i].Kind() == VALUE_UNSET) {
                texts.push_back("<hole>");
                continue;
            }
            RValue text;
            JS_ToString(&text, store->slots[i]);
            texts.push_back(Text(text));
        }
        return texts;
    }
    static std::string TextOf(const RValue& value)
    {
        RValue text;
        JS_ToString(&text, value);
        return Text(text);
    }
};
