#include "engine/object/script_objects.h"

#include "engine/core/compiled_code.h"
#include "engine/core/error.h"
#include "engine/core/not_built.h"
#include "engine/core/rvalue.h"

namespace {

constexpr const char* kModule = "the script object runtime";
constexpr const char* kUnimplemented = "unimplemented function";

#if defined(ENGINE_TESTING_HOOKS)
ScriptObjectsStandIn g_standIn;
#define STAND_IN(member, ...) \
    if (g_standIn.member) return g_standIn.member(__VA_ARGS__)
#else
#define STAND_IN(member, ...)
#endif

} // namespace

void JS_ThrowTypeError(const char* message)
{
    NotBuilt_Report(kModule, "JS_ThrowTypeError");
    Error_RaiseText(message);
}

void JS_ThrowReferenceError(const char* message)
{
    NotBuilt_Report(kModule, "JS_ThrowReferenceError");
    Error_RaiseText(message);
}

int32_t JS_ToObject(RValue* out, const RValue& value)
{
    STAND_IN(toObject, out, value);
    NotBuilt_Report(kModule, "JS_ToObject");
    if (value.Kind() != VALUE_OBJECT) return 1;
    *out = value;
    return 0;
}

bool JS_CreateArray(RValue*, int32_t)
{
    NotBuilt_Report(kModule, "JS_CreateArray");
    Error_RaiseText(kUnimplemented);
    return false;
}

bool JS_CreateScriptFunction(RValue*, int32_t)
{
    NotBuilt_Report(kModule, "JS_CreateScriptFunction");
    Error_RaiseText(kUnimplemented);
    return false;
}

void JS_CallGetter(QXObjectBase* self, RValue* out, const RValue& accessor)
{
    STAND_IN(callGetter, self, out, accessor);
    NotBuilt_Report(kModule, "JS_CallGetter");
    *out = accessor;
}

void JS_CallSetter(QXObjectBase* self, const RValue& value, const RValue& accessor)
{
    STAND_IN(callSetter, self, value, accessor);
    NotBuilt_Report(kModule, "JS_CallSetter");
}

void JS_InitBuiltinObjects()
{
    NotBuilt_Report(kModule, "JS_InitBuiltinObjects");
}

void JS_RegExpFree(void*)
{
    NotBuilt_Report(kModule, "JS_RegExpFree");
}

#if defined(ENGINE_TESTING_HOOKS)
ScriptObjectsStandIn ScriptObjects_TestStandIn(const ScriptObjectsStandIn& standIn)
{
    const ScriptObjectsStandIn previous = g_standIn;
    g_standIn = standIn;
    return previous;
}
#endif
