#include "engine/object/js_errors.h"

#include <cstring>
#include <string>

#include "engine/core/argument_checks.h"
#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/object/interpreter.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/property_hooks.h"
#include "engine/object/runtime_hooks.h"

namespace {

bool g_semantics = false;

// Attributes of an error's "constructor" link slot.
constexpr uint32_t kLinkSlotAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

template <JSErrorKind Kind>
void ErrorRoutine(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    JS_CreateError(kJSErrorNames[Kind], g_JSErrorPrototypes[Kind], result, self, other, argc, args);
}

void Throw(JSErrorKind kind, const char* message)
{
    RValue text;
    RValue_NewString(&text, message);
    RValue error;
    JS_CreateError(kJSErrorNames[kind], g_JSErrorPrototypes[kind], &error, nullptr, nullptr, 1, &text);
    JS_SetExceptionValue(error);
}

} // namespace

void JS_SetSemanticsOption(bool on) { g_semantics = on; }
bool JS_GetSemanticsOption() { return g_semantics; }

void JS_CreateError(const char* kindName, QXObjectBase* kindPrototype, RValue* result, CInstance*, CInstance*,
                    int32_t argc, RValue* args)
{
    // Read before result is replaced: result may be an argument's neighbour.
    RValue message;
    RValue_NewString(&message, argc > 0 ? QXGS(args, 0) : "");
    QXObjectBase* error = JS_CreateObject(result);
    error->prototype = kindPrototype;
    GC_WriteBarrier(error, kindPrototype);
    error->className = "Error";
    error->AddValue("message", message, 0);
    error->AddString("name", kindName, 0);
    error->AddString("callstack", "", 0);
    JS_AddConstructorLink(error, kLinkSlotAttributes);
}

BuiltinRoutine JS_ErrorRoutine(JSErrorKind kind)
{
    static const BuiltinRoutine routines[JS_ERROR_KIND_COUNT] = {
        ErrorRoutine<JS_ERROR>,           ErrorRoutine<JS_EVAL_ERROR>,   ErrorRoutine<JS_RANGE_ERROR>,
        ErrorRoutine<JS_REFERENCE_ERROR>, ErrorRoutine<JS_SYNTAX_ERROR>, ErrorRoutine<JS_TYPE_ERROR>,
        ErrorRoutine<JS_URI_ERROR>,
    };
    return kind >= 0 && kind < JS_ERROR_KIND_COUNT ? routines[kind] : nullptr;
}

void F_JS_ErrorPrototype_toString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    auto* object = reinterpret_cast<QXObjectBase*>(self);
    if (!object || !object->className || std::strcmp(object->className, "Error") != 0) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    std::string parts[2];
    const char* names[2] = {"name", "message"};
    for (int i = 0; i < 2; ++i) {
        RValue property;
        JS_GetProperty(object, &property, names[i]);
        if (property.Kind() == VALUE_UNSET) property = RValue();
        RValue text;
        const int32_t answer = JS_ToString(&text, property);
        if (answer == 2) return;
        const char* chars = RValue_GetString(text);
        parts[i] = chars ? chars : "";
    }
    const std::string& name = parts[0];
    const std::string& message = parts[1];
    const std::string joined = name.empty() ? message : message.empty() ? name : name + ": " + message;
    RValue_SetString(result, joined.c_str());
}

void JS_ThrowTypeError(const char* message)
{
    if (!g_semantics) {
        Error_RaiseText(message);
        return;
    }
    Throw(JS_TYPE_ERROR, message);
}

void JS_ThrowReferenceError(const char* message) { Throw(JS_REFERENCE_ERROR, message); }
void JS_ThrowRangeError(const char* message) { Throw(JS_RANGE_ERROR, message); }
void JS_ThrowSyntaxError(const char* message) { Throw(JS_SYNTAX_ERROR, message); }

void JS_SetExceptionValue(const RValue& value)
{
    JSExceptionState& state = JS_GetExceptionState();
    state.value.AssignValue(value);
    state.pending = true;
    JS_Unwind();
}

void JS_Unwind() { Interpreter_Unwind(); }

void JS_UnwindWithoutHandler()
{
    JSExceptionState& state = JS_GetExceptionState();
    state.unwinding = false;
    // Copies: the conversions may run script code that throws again.
    const RValue exception(state.value);
    TextWriterScope text(64);
    RValue scriptText;
    if (JS_ToString(&scriptText, exception) == 0 && RValue_GetString(scriptText)) {
        Text_Append(&text.writer, RValue_GetString(scriptText));
    } else if (exception.Kind() != VALUE_UNSET) {
        RValue_ToString(&text.writer, exception);
    }
    RValue callstack;
    if (exception.Kind() == VALUE_OBJECT && exception.pObj) {
        RValue raw;
        JS_GetPropertyRaw(exception.pObj, &raw, "callstack");
        if (raw.Kind() != VALUE_UNSET) callstack = raw;
        RValue_SetUnset(&raw);
    }
    const char* callstackText = RValue_GetString(callstack);
    Error_Raise("Unable to find a handler for exception %s\n%s\n", text.writer.start,
                callstackText ? callstackText : "NO CALLSTACK");
}
