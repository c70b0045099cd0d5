#include "engine/object/js_conversions.h"

#include <cmath>
#include <cstring>

#include "engine/core/compiled_code.h"
#include "engine/core/console.h"
#include "engine/core/conversions.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/error.h"
#include "engine/object/js_calls.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/js_errors.h"
#include "engine/object/number_format.h"
#include "engine/object/object_base.h"
#include "engine/object/boolean_object.h"
#include "engine/object/number_object.h"
#include "engine/object/string_object.h"

namespace {

constexpr double kTwo32 = 4294967296.0;

const RValue* Arg(int32_t argc, const RValue* args, int32_t i)
{
    return i >= 0 && i < argc ? &args[i] : &g_UndefinedValue;
}

void SetReal(RValue* out, double value)
{
    RValue_Release(out);
    out->val = value;
    out->kind = VALUE_REAL;
}

void SetCopy(RValue* out, const RValue& value)
{
    if (out != &value) out->AssignValue(value);
}

bool IsNumberKind(uint32_t kind) { return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64; }

double NumberOf(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_INT32: return value.v32;
    case VALUE_INT64: return double(value.v64);
    default: return value.val;
    }
}

// The number of value by JS_ToNumber; *answer gets its answer.
double ToDouble(const RValue& value, int32_t* answer)
{
    RValue number;
    *answer = JS_ToNumber(&number, value, false);
    return number.Kind() == VALUE_INT64 ? double(number.v64) : number.val;
}

// The wrapper object of a number, text or bool; false when none is made.
bool Wrap(RValue* out, const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64: return Number_CreateWrapper(out, value);
    case VALUE_STRING: return String_CreateWrapper(out, value);
    case VALUE_BOOL: return Boolean_CreateWrapper(out, value);
    default: return false;
    }
}

} // namespace

int32_t F_JS_ToPrimitive(RValue* out, const RValue& value, int32_t hint)
{
    if (JS_IsPrimitive(value)) {
        SetCopy(out, value);
        return 0;
    }
    if (value.Kind() == VALUE_OBJECT) return value.pObj ? JS_Object_DefaultValue(value.pObj, out, hint) : 1;
    Error_Raise("unhandled type for F_JS_ToPrimitive (%d)", int(value.Kind()));
    return 1;
}

int32_t JS_Object_DefaultValue(QXObjectBase* object, RValue* out, int32_t hint)
{
    bool stringFirst = hint == JS_HINT_STRING;
    if (hint != JS_HINT_STRING && hint != 0 && hint != 7 && hint != 10) {
        stringFirst = object->className && std::strcmp(object->className, "Date") == 0;
    }
    const char* order[2] = {"toString", "valueOf"};
    if (!stringFirst) std::swap(order[0], order[1]);
    for (const char* name : order) {
        RValue method;
        JS_GetProperty(object, &method, name);
        if (!JS_IsCallable(method)) continue;
        RValue result;
        if (JS_CallFunctionValue(object, &result, method, 0, nullptr) == 2) return 2;
        if (JS_IsPrimitive(result)) {
            RValue_Release(out);
            *out = std::move(result);
            return 0;
        }
    }
    return 1;
}

int32_t F_JS_ToObject(RValue* out, const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_OBJECT: SetCopy(out, value); return 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL: return 1;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_STRING:
    case VALUE_BOOL: return Wrap(out, value) ? 0 : 1;
    default: Error_Raise("unhandled type (%d) for F_JS_ToObject", int(value.Kind())); return 1;
    }
}

int32_t JS_ToObjectForCall(RValue* out, CInstance*, CInstance*, int32_t, const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_OBJECT: SetCopy(out, value); return 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL: return 1;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_STRING:
    case VALUE_BOOL: return Wrap(out, value) ? 0 : 1;
    default: Error_Raise("Calling ToObject on an unhandled type %d", int(value.Kind())); return 1;
    }
}

int32_t JS_ToObjectNoWrap(RValue* out, const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_OBJECT: SetCopy(out, value); return 0;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
        g_OutputConsole.Output("should be converting this to a Boolean or Number but they don't exist yet\n");
        return 1;
    case VALUE_STRING:
        g_OutputConsole.Output("should be converting this to a String but they don't exist yet\n");
        return 1;
    case VALUE_UNDEFINED:
    case VALUE_NULL: return 1;
    default: Error_RaiseText("unhandled type for F_JS_ToObject"); return 1;
    }
}

bool JS_ToBoolean(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL: return !(value.val == 0 || std::isnan(value.val));
    case VALUE_INT32: return value.v32 != 0;
    case VALUE_INT64: return value.v64 != 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL: return false;
    case VALUE_STRING: {
        const char* text = RValue_GetString(value);
        return text && *text;
    }
    case VALUE_BOOL: return value.val != 0;
    case VALUE_OBJECT: return true;
    default: Error_Raise("unhandled type (%d) for JS_ToBoolean", int(value.Kind())); return false;
    }
}

int32_t JS_ToNumber(RValue* out, const RValue& value, bool int64Wanted)
{
    if (value.Kind() != VALUE_OBJECT) {
        // Kinds without a number leave out as it was.
        RValue result;
        Conversion_ToNumberPlain(&result, value, int64Wanted);
        if (result.Kind() == VALUE_REAL || result.Kind() == VALUE_INT64) {
            RValue_Release(out);
            *out = std::move(result);
        }
        return 0;
    }
    QXObjectBase* object = value.pObj;
    if (!object) {
        SetReal(out, std::nan(""));
        return 0;
    }
    if (object->kind == OBJECT_KIND_INSTANCE) {
        SetReal(out, g_EngineHooks.kernel.instanceId(object));
        return 0;
    }
    RValue primitive;
    const int32_t answer = F_JS_ToPrimitive(&primitive, value, JS_HINT_NUMBER);
    if (answer != 0) return answer;
    return JS_ToNumber(out, primitive, int64Wanted);
}

double JS_ToInteger(const RValue& value)
{
    int32_t answer = 0;
    const double x = ToDouble(value, &answer);
    if (std::isnan(x)) return 0;
    if (std::isinf(x) || x == 0) return x == 0 ? 0 : x;
    return x < 0 ? -std::floor(-x) : std::floor(x);
}

namespace {

// The number of value for the integer conversions: false when out is set
// already (0 for NaN, infinities and 0) or the conversion answered *answer.
bool FiniteNumber(RValue* out, const RValue& value, double* x, int32_t* answer)
{
    *x = ToDouble(value, answer);
    if (*answer != 0) return false;
    if (std::isnan(*x) || std::isinf(*x) || *x == 0) {
        SetReal(out, 0);
        return false;
    }
    return true;
}

} // namespace

int32_t JS_ToInt32(RValue* out, const RValue& value)
{
    int32_t answer = 0;
    double x = 0;
    if (!FiniteNumber(out, value, &x, &answer)) return answer;
    const double whole = x < 0 ? -std::floor(-x) : std::floor(x);
    // Exact: fmod of a double by a power of two has no rounding.
    double u = std::fmod(whole, kTwo32);
    if (u < 0) u += kTwo32;
    SetReal(out, u >= kTwo32 / 2 ? u - kTwo32 : u);
    return 0;
}

int32_t JS_ToUint32(RValue* out, const RValue& value)
{
    int32_t answer = 0;
    double x = 0;
    if (!FiniteNumber(out, value, &x, &answer)) return answer;
    // Saturated at the int64 range instead of the undefined conversion.
    const double bound = 9223372036854775807.0;
    const double truncated = std::trunc(x);
    SetReal(out, truncated >= bound ? double(INT64_MAX) : truncated <= -bound ? double(INT64_MIN) : truncated);
    return 0;
}

int32_t JS_ToString(RValue* out, const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64: {
        const double x = NumberOf(value);
        if (std::isnan(x)) {
            RValue_SetString(out, "NaN");
        } else if (std::isinf(x)) {
            RValue_SetString(out, x > 0 ? "Infinity" : "-Infinity");
        } else if (x == 0) {
            RValue_SetString(out, "0");
        } else {
            char buffer[256];
            RValue_SetString(out, Number_Format(buffer, x, 0, sizeof buffer) ? buffer : "NaN");
        }
        return 0;
    }
    case VALUE_STRING: SetCopy(out, value); return 0;
    case VALUE_UNDEFINED: RValue_SetString(out, "undefined"); return 0;
    case VALUE_NULL: RValue_SetString(out, "null"); return 0;
    case VALUE_BOOL: RValue_SetString(out, value.val != 0 ? "true" : "false"); return 0;
    case VALUE_OBJECT: {
        RValue primitive;
        const int32_t answer = F_JS_ToPrimitive(&primitive, value, JS_HINT_STRING);
        if (answer != 0) return answer;
        return JS_ToString(out, primitive);
    }
    default: RValue_SetString(out, "[[unknown]]"); return 0;
    }
}

bool JS_IsPrimitive(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL: return true;
    default: return false;
    }
}

int32_t JS_KindsDiffer(uint32_t a, uint32_t b)
{
    if (a == b) return 0;
    const auto numeric = [](uint32_t k) { return IsNumberKind(k) || k == VALUE_BOOL; };
    return numeric(a) && numeric(b) ? 0 : 1;
}

void F_JS_IsNaN(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t answer = 0;
    RValue_SetBool(result, std::isnan(ToDouble(*Arg(argc, args, 0), &answer)));
}

void F_JS_IsFinite(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    int32_t answer = 0;
    RValue_SetBool(result, std::isfinite(ToDouble(*Arg(argc, args, 0), &answer)));
}

void F_JS_BooleanCall(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetBool(result, argc > 0 && JS_ToBoolean(args[0]));
}

void F_JS_StringCall(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1 || args[0].Kind() == VALUE_UNSET) {
        RValue_SetString(result, "");
        return;
    }
    if (JS_ToString(result, args[0]) == 1) JS_ThrowTypeError("NoMessage");
}
