#include "engine/object/date_object.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "engine/core/argument_checks.h"
#include "engine/core/compiled_code.h"
#include "engine/object/date_arithmetic.h"
#include "engine/object/gc.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/js_errors.h"
#include "engine/object/js_predicates.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/runtime_hooks.h"
#include "engine/object/script_ref.h"

namespace {

constexpr int32_t kMethodAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
constexpr const char* kPrimitive = "[[PrimitiveValue]]";

// Every Date method in registration order; all but "toISOString" are
// unimplemented.
constexpr const char* kMethodNames[] = {
    "toString", "toDateString", "toTimeString", "toLocaleString", "toLocaleDateString", "toLocaleTimeString",
    "valueOf", "getTime", "getFullYear", "getUTCFullYear", "getMonth", "getUTCMonth", "getDate", "getUTCDate",
    "getDay", "getUTCDay", "getHours", "getUTCHours", "getMinutes", "getUTCMinutes", "getSeconds",
    "getUTCSeconds", "getMilliseconds", "getUTCMilliseconds", "getTimezoneOffset", "setTime", "setMilliseconds",
    "setUTCMilliseconds", "setSeconds", "setUTCSeconds", "setMinutes", "setUTCMinutes", "setHours",
    "setUTCHours", "setDate", "setUTCDate", "setMonth", "setUTCMonth", "setFullYear", "setUTCFullYear",
    "toUTCString", "toISOString", "toJSON",
};

const JSMethodRow kConstructorFunctions[] = {
    {"now", F_JS_Date_now, 0},
    {"UTC", F_JS_Date_UTC, 7},
    {"parse", F_JS_Date_parse, 0},
};

// Years 0..99 stand for 1900..1999.
double YearRule(double year) { return !std::isnan(year) && year >= 0 && year <= 99 ? year + 1900 : year; }

// Argument i as a number (QXGR), or fallback when absent.
double Component(int32_t argc, RValue* args, int32_t i, double fallback)
{
    return i < argc ? QXGR(args, i) : fallback;
}

// The time value of two or more constructor or "UTC" components, before
// clipping; NaN when a component is not finite.
double TimeOfComponents(int32_t argc, RValue* args, double yearFallback, double monthFallback)
{
    const double year = YearRule(Component(argc, args, 0, yearFallback));
    const double month = Component(argc, args, 1, monthFallback);
    const double date = Component(argc, args, 2, 1);
    const double hours = Component(argc, args, 3, 0);
    const double minutes = Component(argc, args, 4, 0);
    const double seconds = Component(argc, args, 5, 0);
    const double ms = Component(argc, args, 6, 0);
    return Date_MakeDate(Date_MakeDay(year, month, date), Date_MakeTime(hours, minutes, seconds, ms));
}

void NewDate(RValue* result, double time)
{
    QXObjectBase* object = JS_CreateObject(result);
    object->className = "Date";
    object->prototype = g_JSDatePrototype;
    GC_WriteBarrier(object, g_JSDatePrototype);
    object->AddReal(kPrimitive, time, 0);
}

double ConstructedTime(int32_t argc, RValue* args)
{
    if (argc == 0) return Date_Now();
    if (argc == 1) {
        if (args[0].Kind() == VALUE_STRING) return Date_Parse(QXGS(args, 0));
        return QXGR(args, 0);
    }
    const double time = TimeOfComponents(argc, args, 0, 0);
    // A conversion that threw leaves its exception pending.
    if (JS_GetExceptionState().unwinding) return 0;
    return Date_TimeClip(time);
}

// Reads count digits at *cursor into *value and moves past them; false
// (cursor unmoved) unless all are decimal digits. The terminator is no
// digit, so nothing past it is read.
bool ReadDigits(const char** cursor, int32_t count, double* value)
{
    double number = 0;
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>((*cursor)[i]);
        if (!std::isdigit(c)) return false;
        number = number * 10 + (c - '0');
    }
    *cursor += count;
    *value = number;
    return true;
}

// A part "<mark><count digits>" at *cursor: false when the mark is absent
// or the digits are not all digits (the part then keeps its default).
bool ReadPart(const char** cursor, char mark, int32_t count, double* value)
{
    if (**cursor != mark) return false;
    const char* after = *cursor + 1;
    if (!ReadDigits(&after, count, value)) return false;
    *cursor = after;
    return true;
}

} // namespace

double Date_Now() { return double(std::time(nullptr)) * 1000.0; }

double Date_Parse(const char* text)
{
    const char* p = text ? text : "";
    double year = 0;
    if (!ReadDigits(&p, 4, &year)) return 0;
    double month = 1, day = 1, hours = 0, minutes = 0, seconds = 0, ms = 0;
    double offset = 0;
    // Each part only when the one before it was read; the offset only after
    // the milliseconds.
    if (ReadPart(&p, '-', 2, &month) && ReadPart(&p, '-', 2, &day) && ReadPart(&p, 'T', 2, &hours) &&
        ReadPart(&p, ':', 2, &minutes) && ReadPart(&p, ':', 2, &seconds) && ReadPart(&p, '.', 3, &ms)) {
        const char sign = *p;
        double offsetHours = 0, offsetMinutes = 0;
        if (sign == '+' || sign == '-') {
            ++p;
            if (ReadDigits(&p, 2, &offsetHours)) {
                ReadPart(&p, ':', 2, &offsetMinutes);
                offset = offsetHours * 3600000 + offsetMinutes * 60000;
                if (sign == '+') offset = -offset;
            }
        }
    }
    return Date_MakeDate(Date_MakeDay(year, month - 1, day), Date_MakeTime(hours, minutes, seconds, ms)) + offset;
}

void Date_InitPrototype()
{
    if (g_JSDatePrototype) return;
    QXObjectBase* prototype = JS_NewPrototype("Date", g_JSObjectPrototype);
    for (const char* name : kMethodNames) {
        const bool iso = std::string_view(name) == "toISOString";
        prototype->AddObject(
            name, JS_CreateNativeFunction(iso ? F_JS_DatePrototype_toISOString : JS_Unimplemented, 0, false),
            kMethodAttributes);
    }
    g_JSDatePrototype = prototype;
    CScriptRef* constructor = JS_CreateConstructor(Date_Call, Date_Construct, 7, prototype, kMethodAttributes, 0);
    JS_AddMethods(constructor, kConstructorFunctions, 0);
    JS_AddGlobal("Date", constructor);
}

void Date_Construct(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    NewDate(result, ConstructedTime(argc, args));
}

void Date_Call(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue date;
    NewDate(&date, ConstructedTime(argc, args));
    if (JS_ToString(result, date) == 1) JS_ThrowTypeError("NoMessage");
}

void F_JS_Date_now(RValue* result, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(result, Date_Now()); }

void F_JS_Date_UTC(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const double t = TimeOfComponents(argc, args, 0, 0);
    RValue_SetReal(result, std::isfinite(t) && std::fabs(t) <= DATE_TIME_LIMIT ? std::floor(t) : DATE_NAN);
}

void F_JS_Date_parse(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, Date_Parse(argc > 0 ? QXGS(args, 0) : "undefined"));
}

void F_JS_DatePrototype_toISOString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    QXObjectBase* object = Builtin_AsObject(self);
    RValue primitive;
    if (object) JS_GetProperty(object, &primitive, kPrimitive);
    const uint32_t kind = primitive.Kind();
    const bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
    const double t = kind == VALUE_INT32 ? primitive.v32 : kind == VALUE_INT64 ? double(primitive.v64) : primitive.val;
    // No text is defined for NaN, infinities or times beyond the clip limit.
    if (!object || !number || !std::isfinite(t) || std::fabs(t) > DATE_TIME_LIMIT) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    const auto positive = [](double value, double modulus) {
        const double r = std::fmod(value, modulus);
        return r < 0 ? r + modulus : r;
    };
    char text[1024];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", int32_t(Date_YearFromTime(t)),
                  Date_MonthFromTime(t) + 1, int32_t(Date_DateFromTime(t)),
                  int32_t(positive(std::floor(t / 3600000), 24)), int32_t(positive(std::floor(t / 60000), 60)),
                  int32_t(positive(std::floor(t / 1000), 60)), int32_t(positive(t, 1000)));
    RValue_SetString(result, text);
}
