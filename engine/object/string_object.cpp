#include "engine/object/string_object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/string_builder.h"
#include "engine/core/unicode_table.h"
#include "engine/object/gc.h"
#include "engine/object/js_conversions.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/js_errors.h"
#include "engine/object/js_predicates.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/native_functions.h"
#include "engine/object/object_base.h"
#include "engine/object/property_hooks.h"
#include "engine/object/script_ref.h"
#include "engine/object/string_patterns.h"
#include "engine/object/utf16_string.h"

namespace {

constexpr int32_t kMethodAttributes = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
constexpr uint32_t kIndexAttributes = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
constexpr const char* kPrimitive = "[[PrimitiveValue]]";
constexpr const char* kUTF16 = "[[PrimitiveValue_UTF16]]";

const JSMethodRow kMethods[] = {
    {"toString", F_JS_StringPrototype_toString, 0},
    {"valueOf", F_JS_StringPrototype_toString, 0},
    {"charAt", F_JS_StringPrototype_charAt, 1},
    {"charCodeAt", F_JS_StringPrototype_charCodeAt, 1},
    {"concat", F_JS_StringPrototype_concat, 1},
    {"indexOf", F_JS_StringPrototype_indexOf, 1},
    {"lastIndexOf", F_JS_StringPrototype_lastIndexOf, 1},
    {"localeCompare", F_JS_StringPrototype_localeCompare, 1},
    {"match", F_JS_StringPrototype_match, 1},
    {"replace", F_JS_StringPrototype_replace, 2},
    {"search", F_JS_StringPrototype_search, 1},
    {"slice", F_JS_StringPrototype_slice, 2},
    {"split", F_JS_StringPrototype_split, 2},
    {"substring", F_JS_StringPrototype_substring, 2},
    {"toLowerCase", F_JS_StringPrototype_toLowerCase, 0},
    {"toLocaleLowerCase", JS_Unimplemented, 0},
    {"toUpperCase", F_JS_StringPrototype_toUpperCase, 0},
    {"toLocaleUpperCase", JS_Unimplemented, 0},
    {"trim", F_JS_StringPrototype_trim, 0},
};

const RValue& Arg(int32_t argc, const RValue* args, int32_t i) { return i < argc ? args[i] : g_UndefinedValue; }

bool IsHighSurrogate(int32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(int32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The text of code units: a high surrogate followed by a low one is one
// code point; followed by anything else it is dropped and the next unit
// stands alone; a lone surrogate is written as its own three bytes; a 0
// unit ends the text.
void AppendCodeUnits(StringBuilder& text, const uint16_t* units, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        int32_t c = units[i];
        if (IsHighSurrogate(c) && i + 1 < count) {
            const int32_t next = units[++i];
            c = IsLowSurrogate(next) ? 0x10000 + (c - 0xD800) * 1024 + (next - 0xDC00) : next;
        }
        if (c == 0) return;
        UTF8_AppendCodePoint(text, c);
    }
}

// The one-unit text of unit (empty for 0), made on first use and kept for
// the process, so views of it never dangle. Pages of 256 units.
const RValue& UnitText(uint16_t unit)
{
    static RValue* pages[256] = {};
    RValue*& page = pages[unit >> 8];
    if (!page) page = new RValue[256]();
    RValue& text = page[unit & 0xFF];
    if (text.Kind() != VALUE_STRING) {
        StringBuilder built;
        AppendCodeUnits(built, &unit, 1);
        RValue_NewString(&text, built.Text());
    }
    return text;
}

// A position from JS_ToInteger as an index: negative stays -1, beyond any
// text saturates.
int64_t IndexOf(double position)
{
    if (position < 0) return -1;
    return position >= 9.0e15 ? int64_t(9e15) : int64_t(position);
}

// max(0, min(v, n)) as a code-unit position.
int32_t Clamp(double v, int32_t n) { return int32_t(std::max(0.0, std::min(v, double(n)))); }

const C_UTF16String* UTF16Of(QXObjectBase* object)
{
    const RValue* cell = object->FindSlotByName(kUTF16);
    return cell && cell->Kind() == VALUE_PTR ? static_cast<const C_UTF16String*>(cell->ptr) : nullptr;
}

void NewStringObject(RValue* result, const RValue& text)
{
    QXObjectBase* object = JS_CreateObject(result);
    GCContextScope keep(object);
    object->className = "String";
    object->prototype = g_JSStringPrototype;
    GC_WriteBarrier(object, g_JSStringPrototype);
    object->getOwnPropertyHook = String_GetOwnProperty;
    object->AddValue(kPrimitive, text, 0);
    auto* utf16 = new C_UTF16String(RValue_GetString(text));
    // A named add never owns its pointer; this one is deleted with the object.
    RValue* cell = object->GetSlotByName(kUTF16);
    RValue_Release(cell);
    cell->ptr = utf16;
    cell->kind = VALUE_PTR;
    cell->flags = RVFLAG_OWNED;
    char name[16];
    for (int32_t i = 0; i < utf16->length; ++i) {
        std::snprintf(name, sizeof name, "%d", int(i));
        object->AddValue(name, g_UndefinedValue, int32_t(kIndexAttributes));
    }
    object->AddReal("length", utf16->length, 0);
}

// The text of each code point of S mapped through map.
template <typename Map>
void MapCodePoints(RValue* result, const char* text, Map map)
{
    StringBuilder mapped;
    for (const char* p = text;;) {
        const int32_t c = UTF8_DecodeStep(&p);
        if (c == 0) break;
        UTF8_AppendCodePoint(mapped, map(c));
    }
    RValue_SetString(result, mapped.Text());
}

bool IsTrimSpace(int32_t c)
{
    return c == 9 || c == 10 || c == 12 || c == 13 || c == 32 || c == 0xA0 || c == 0x2028 || c == 0x2029;
}

// Self converted to text; Text() reads a string with no text as "".
struct SelfUnits {
    RValue text;
    const char* Text() const { return RValue_GetString(text) ? RValue_GetString(text) : ""; }
};

} // namespace

void String_InitPrototype()
{
    if (g_JSStringPrototype) return;
    QXObjectBase* prototype = JS_NewPrototype("[[String]]", g_JSObjectPrototype);
    prototype->AddReal("length", 0, 0);
    JS_AddMethods(prototype, kMethods, kMethodAttributes);
    g_JSStringPrototype = prototype;
    CScriptRef* constructor = JS_CreateConstructor(F_JS_StringCall, String_Construct, 1, prototype, 0, 0);
    constructor->AddObject("fromCharCode", JS_CreateNativeFunction(F_JS_String_fromCharCode, 1, false), 0);
    JS_AddGlobal("String", constructor);
}

void String_Construct(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue text;
    RValue_NewString(&text, "");
    if (argc > 0) {
        const int32_t answer = JS_ToString(&text, args[0]);
        if (answer == 2) return;
        if (answer == 1) {
            JS_ThrowTypeError("Could not convert argument to a string in new String");
            return;
        }
    }
    NewStringObject(result, text);
}

bool String_CreateWrapper(RValue* out, const RValue& value)
{
    RValue argument(value);
    String_Construct(out, nullptr, nullptr, 1, &argument);
    return out->Kind() == VALUE_OBJECT;
}

void String_GetOwnProperty(QXObjectBase* object, RValue* out, const char* name)
{
    JS_StdGetOwnProperty(object, out, name);
    if (out->Kind() != VALUE_UNSET && out->Kind() != VALUE_UNDEFINED) return;
    RValue_SetUnset(out);
    // An index is a name that ToInteger reads back to the same decimal text:
    // digits only, no leading zero.
    int64_t index = 0;
    if (!Name_IsIndex(name, false, &index) || (name[0] == '0' && name[1] != 0)) return;
    const C_UTF16String* utf16 = UTF16Of(object);
    if (utf16 && index < utf16->length) {
        std::memcpy(static_cast<void*>(out), static_cast<const void*>(&UnitText(utf16->units[index])),
                    sizeof(RValue));
        out->flags = RVFLAG_ENUMERABLE;
    } else {
        out->kind = VALUE_UNDEFINED;
    }
}

bool String_ArgumentText(const RValue& value, RValue* out)
{
    const int32_t answer = JS_ToString(out, value);
    if (answer == 1) JS_ThrowTypeError("NoMessage");
    return answer == 0;
}

bool String_SelfText(CInstance* self, RValue* out)
{
    QXObjectBase* selfObject = Builtin_AsObject(self);
    if (!selfObject) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    RValue object;
    object.pObj = selfObject;
    object.kind = VALUE_OBJECT;
    return String_ArgumentText(object, out);
}

void F_JS_String_fromCharCode(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    std::vector<uint16_t> units;
    units.reserve(size_t(std::max(argc, 0)));
    for (int32_t i = 0; i < argc; ++i) {
        RValue number;
        if (JS_ToNumber(&number, args[i], false) == 2) return;
        const double x = number.Kind() == VALUE_INT64 ? double(number.v64) : number.val;
        double unit = 0;
        if (std::isfinite(x) && x != 0) {
            unit = std::fmod(std::trunc(x), 65536.0);
            if (unit < 0) unit += 65536.0;
        }
        units.push_back(uint16_t(unit));
    }
    StringBuilder text;
    AppendCodeUnits(text, units.data(), int32_t(units.size()));
    RValue_SetString(result, text.Text());
}

void F_JS_StringPrototype_toString(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    QXObjectBase* object = Builtin_AsObject(self);
    if (!object || !object->className || std::strcmp(object->className, "String") != 0) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    RValue primitive;
    JS_GetProperty(object, &primitive, kPrimitive);
    RValue_SetString(result, primitive.Kind() == VALUE_STRING ? RValue_GetString(primitive) : "");
}

void F_JS_StringPrototype_charAt(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SelfUnits s;
    if (!String_SelfText(self, &s.text)) return;
    const uint16_t unit = UTF8_CodeUnitAt(s.text, IndexOf(JS_ToInteger(Arg(argc, args, 0))));
    result->AssignValue(UnitText(unit));
}

void F_JS_StringPrototype_charCodeAt(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SelfUnits s;
    if (!String_SelfText(self, &s.text)) return;
    RValue_SetReal(result, UTF8_CodeUnitAt(s.text, IndexOf(JS_ToInteger(Arg(argc, args, 0)))));
}

void F_JS_StringPrototype_concat(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SelfUnits s;
    if (!String_SelfText(self, &s.text)) return;
    StringBuilder joined;
    joined.Append(s.Text());
    for (int32_t i = 0; i < argc; ++i) {
        RValue text;
        if (!String_ArgumentText(args[i], &text)) return;
        joined.Append(RValue_GetString(text));
    }
    RValue_SetString(result, joined.Text());
}

void F_JS_StringPrototype_indexOf(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SelfUnits s;
    RValue search;
    if (!String_SelfText(self, &s.text) || !String_ArgumentText(Arg(argc, args, 0), &search)) return;
    const C_UTF16String text(s.Text());
    const C_UTF16String needle(RValue_GetString(search));
    const int32_t start = Clamp(JS_ToInteger(Arg(argc, args, 1)), text.length);
    RValue_SetReal(result, text.IndexOf(needle, start));
}

void F_JS_StringPrototype_lastIndexOf(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SelfUnits s;
    RValue search;
    if (!String_SelfText(self, &s.text) || !String_ArgumentText(Arg(argc, args, 0), &search)) return;
    const C_UTF16String text(s.Text());
    const C_UTF16String needle(RValue_GetString(search));
    const RValue& position = Arg(argc, args, 1);
    const double start = position.Kind() == VALUE_UNDEFINED ? text.length : JS_ToInteger(position);
    if (needle.length == 0) {
        RValue_SetReal(result, std::min(start, double(text.length)));
        return;
    }
    const double k = std::min(start, double(text.length - needle.length));
    for (int32_t at = k < 0 ? -1 : int32_t(k); at >= 0; --at) {
        if (std::equal(needle.units, needle.units + needle.length, text.units + at)) {
            RValue_SetReal(result, at);
            return;
        }
    }
    RValue_SetReal(result, -1);
}

void F_JS_StringPrototype_localeCompare(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SelfUnits s;
    RValue that;
    if (!String_SelfText(self, &s.text) || !String_ArgumentText(Arg(argc, args, 0), &that)) return;
    const char* other = RValue_GetString(that);
    const int order = std::strcmp(s.Text(), other ? other : "");
    RValue_SetReal(result, order < 0 ? -1 : order > 0 ? 1 : 0);
}

void F_JS_StringPrototype_slice(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SelfUnits s;
    if (!String_SelfText(self, &s.text)) return;
    const C_UTF16String text(s.Text());
    const double n = text.length;
    const auto bound = [n](double v) { return v < 0 ? std::max(n + v, 0.0) : std::min(v, n); };
    const RValue& endArgument = Arg(argc, args, 1);
    const double start = bound(JS_ToInteger(Arg(argc, args, 0)));
    const double end = endArgument.Kind() == VALUE_UNDEFINED ? n : bound(JS_ToInteger(endArgument));
    text.SubstringToUTF8(result, int32_t(start), end > start ? int32_t(end - start) : 0);
}

void F_JS_StringPrototype_substring(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    SelfUnits s;
    if (!String_SelfText(self, &s.text)) return;
    const C_UTF16String text(s.Text());
    const RValue& endArgument = Arg(argc, args, 1);
    const int32_t a = Clamp(JS_ToInteger(Arg(argc, args, 0)), text.length);
    const int32_t b =
        endArgument.Kind() == VALUE_UNDEFINED ? text.length : Clamp(JS_ToInteger(endArgument), text.length);
    text.SubstringToUTF8(result, std::min(a, b), std::abs(a - b));
}

void F_JS_StringPrototype_toLowerCase(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    SelfUnits s;
    if (String_SelfText(self, &s.text)) MapCodePoints(result, s.Text(), Unicode_ToLower);
}

void F_JS_StringPrototype_toUpperCase(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    SelfUnits s;
    if (String_SelfText(self, &s.text)) MapCodePoints(result, s.Text(), Unicode_ToUpper);
}

void F_JS_StringPrototype_trim(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    SelfUnits s;
    if (!String_SelfText(self, &s.text)) return;
    const char* text = s.Text();
    const char* first = nullptr; // start of the first code point kept
    const char* end = text;      // end of the last code point kept
    for (const char* p = text;;) {
        const char* at = p;
        const int32_t c = UTF8_DecodeStep(&p);
        if (c == 0) break;
        if (IsTrimSpace(c)) continue;
        if (!first) first = at;
        end = p;
    }
    StringBuilder trimmed;
    if (first) trimmed.AppendBytes(first, int32_t(end - first));
    RValue_SetString(result, trimmed.Text());
}
