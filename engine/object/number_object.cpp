#include "engine/object/number_object.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/c_locale.h"
#include "engine/core/compiled_code.h"
#include "engine/object/gc.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/js_errors.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/number_format.h"
#include "engine/object/object_base.h"
#include "engine/object/script_ref.h"

namespace {

constexpr int32_t kMethodAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
constexpr const char* kPrimitive = "[[PrimitiveValue]]";

const JSMethodRow kMethods[] = {
    {"toString", F_JS_NumberPrototype_toString, 0},
    {"toLocaleString", F_JS_NumberPrototype_toLocaleString, 0},
    {"valueOf", F_JS_NumberPrototype_valueOf, 0},
    {"toFixed", F_JS_NumberPrototype_toFixed, 1},
    {"toExponential", F_JS_NumberPrototype_toExponential, 1},
    {"toPrecision", F_JS_NumberPrototype_toPrecision, 1},
};

QXObjectBase* ObjectOf(CInstance* self) { return reinterpret_cast<QXObjectBase*>(self); }

bool IsNumberObject(QXObjectBase* object)
{
    return object && object->className && std::strcmp(object->className, "Number") == 0;
}

double NumberOf(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_INT32: return value.v32;
    case VALUE_INT64: return double(value.v64);
    default: return value.val;
    }
}

// Self's "[[PrimitiveValue]]" (along the chain) as a number; NaN for a self
// without one.
double PrimitiveNumber(CInstance* self)
{
    QXObjectBase* object = ObjectOf(self);
    if (!object) return std::numeric_limits<double>::quiet_NaN();
    RValue primitive;
    JS_GetProperty(object, &primitive, kPrimitive);
    if (primitive.Kind() == VALUE_UNSET) return std::numeric_limits<double>::quiet_NaN();
    RValue number;
    JS_ToNumber(&number, primitive, false);
    return NumberOf(number);
}

void SetNumberText(RValue* result, double value)
{
    RValue number;
    RValue_SetReal(&number, value);
    JS_ToString(result, number);
}

// Argument 0 by JS_ToInteger within 0..20 (absent: fallback); false after
// the RangeError message.
bool DigitsArgument(int32_t argc, RValue* args, double fallback, const char* message, double* digits)
{
    *digits = argc > 0 && args[0].Kind() != VALUE_UNDEFINED ? JS_ToInteger(args[0]) : fallback;
    if (*digits < 0 || *digits > 20) {
        JS_ThrowRangeError(message);
        return false;
    }
    return true;
}

} // namespace

void Number_InitPrototype()
{
    if (g_JSNumberPrototype) return;
    QXObjectBase* prototype = JS_NewPrototype("Number", g_JSObjectPrototype);
    prototype->AddReal(kPrimitive, 0, 0);
    JS_AddMethods(prototype, kMethods, kMethodAttributes);
    g_JSNumberPrototype = prototype;
    CScriptRef* constructor =
        JS_CreateConstructor(F_JS_NumberCall, F_JS_NumberConstruct, 0, prototype, kMethodAttributes, 0);
    constructor->AddReal("MAX_VALUE", std::numeric_limits<double>::max(), 0);
    constructor->AddReal("MIN_VALUE", std::numeric_limits<double>::denorm_min(), 0);
    double nan = 0;
    const uint64_t nanBits = 0x7FFFFFFFFFFFFFFFull;
    std::memcpy(&nan, &nanBits, sizeof nan);
    constructor->AddReal("NaN", nan, 0);
    constructor->AddReal("NEGATIVE_INFINITY", -std::numeric_limits<double>::infinity(), 0);
    constructor->AddReal("POSITIVE_INFINITY", std::numeric_limits<double>::infinity(), 0);
    JS_AddGlobal("Number", constructor);
}

bool Number_CreateWrapper(RValue* out, const RValue& value)
{
    RValue argument(value);
    F_JS_NumberConstruct(out, nullptr, nullptr, 1, &argument);
    return out->Kind() == VALUE_OBJECT;
}

void F_JS_NumberCall(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) {
        RValue_SetReal(result, 0);
        return;
    }
    RValue number;
    const int32_t answer = JS_ToNumber(&number, args[0], false);
    if (answer == 1) JS_ThrowTypeError("Could not convert to a number");
    if (answer != 0) return;
    RValue_Release(result);
    *result = std::move(number);
}

void F_JS_NumberConstruct(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue number;
    RValue_SetReal(&number, 0);
    if (argc > 0 && JS_ToNumber(&number, args[0], false) == 2) return;
    QXObjectBase* object = JS_CreateObject(result);
    GCContextScope keep(object);
    object->prototype = g_JSNumberPrototype;
    GC_WriteBarrier(object, g_JSNumberPrototype);
    object->className = "Number";
    object->AddValue(kPrimitive, number, 0);
}

void F_JS_NumberPrototype_valueOf(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    if (!IsNumberObject(ObjectOf(self))) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    RValue primitive;
    JS_GetProperty(ObjectOf(self), &primitive, kPrimitive);
    result->AssignValue(primitive);
}

void F_JS_NumberPrototype_toLocaleString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    if (!IsNumberObject(ObjectOf(self))) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    RValue primitive;
    JS_GetProperty(ObjectOf(self), &primitive, kPrimitive);
    JS_ToString(result, primitive);
}

void F_JS_NumberPrototype_toString(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    if (!IsNumberObject(ObjectOf(self))) {
        JS_ThrowTypeError("Cannot use Number.prototype.toString on an object which is not of type Number.");
        return;
    }
    const double x = PrimitiveNumber(self);
    if (argc == 1 && args[0].Kind() != VALUE_UNDEFINED) {
        const double radix = std::trunc(JS_ToInteger(args[0]));
        if (radix != 10) {
            if (!(radix >= 2 && radix <= 36)) {
                JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
                return;
            }
            if (std::isnan(x)) {
                RValue_SetString(result, "NaN");
                return;
            }
            if (std::isfinite(x)) {
                std::string text = x < 0 ? "-" : "";
                const double magnitude = std::fabs(x);
                const double integral = std::floor(magnitude);
                Number_RadixIntegerDigits(integral, int(radix), &text);
                if (magnitude > integral) {
                    text.push_back('.');
                    Number_RadixFractionDigits(magnitude - integral, int(radix), &text);
                }
                RValue_SetString(result, text.c_str());
                return;
            }
        }
    }
    SetNumberText(result, x);
}

void F_JS_NumberPrototype_toFixed(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    double digits = 0;
    if (!DigitsArgument(argc, args, 0, "Number.prototype.toFixed fraction digits should be >= 1 and <= 20", &digits)) {
        return;
    }
    const double x = PrimitiveNumber(self);
    if (std::isnan(x)) {
        RValue_SetString(result, "NaN");
    } else if (std::fabs(x) >= 1e21) {
        SetNumberText(result, x);
    } else {
        RValue_SetString(result, CLocale_Format("%.*f", int(digits), x).c_str());
    }
}

void F_JS_NumberPrototype_toExponential(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    double digits = 0;
    if (!DigitsArgument(argc, args, 5, "Number.prototype.toExponential fraction digits should be >= 1 and <= 20",
                        &digits)) {
        return;
    }
    const double x = PrimitiveNumber(self);
    RValue_SetString(result, std::isnan(x) ? "NaN" : CLocale_Format("%.*e", int(digits), x).c_str());
}

void F_JS_NumberPrototype_toPrecision(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    const bool given = argc > 0 && args[0].Kind() != VALUE_UNDEFINED;
    const double precision = given ? JS_ToInteger(args[0]) : 0;
    if (given && (precision < 1 || precision > 20)) {
        JS_ThrowRangeError("Number.prototype.toPrecision fraction digits should be > 1 and <= 20");
        return;
    }
    const double x = PrimitiveNumber(self);
    if (std::isnan(x)) {
        RValue_SetString(result, "NaN");
        return;
    }
    if (!given) {
        SetNumberText(result, x);
        return;
    }
    const int p = int(precision);
    std::string text = CLocale_Format("%.*g", p, x);
    if (p > int(text.size()) && text.find('.') == std::string::npos) {
        text = CLocale_Format("%.*f", p - int(text.size()), x);
    }
    RValue_SetString(result, text.c_str());
}
