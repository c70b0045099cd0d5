#include "engine/core/conversions.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/core/array.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/unicode_table.h"
#include "engine/core/utf8.h"
#include "engine/object/js_conversions.h"
#include "engine/object/object_base.h"
#include "engine/object/struct_text.h"

ToNumberRoutine g_ToNumberRoutine = JS_ToNumber;
ObjectToTextRoutine g_ObjectToTextRoutine = Object_ToText;

namespace {

constexpr const char* kRecursiveArray = "\"Warning: recursive array found\"";
constexpr const char* kRecursiveStruct = "\"Warning: recursive struct found\"";

// Parsing follows the "C" locale whatever the process locale is.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// The object's number through the seam, then read again by the caller.
RValue ObjectToNumber(const RValue& value)
{
    RValue number;
    g_ToNumberRoutine(&number, value, false);
    return number;
}

} // namespace

const char* RValue_TypeName(const RValue& value)
{
    static const char* const kNames[] = {"number", "string", "array", "ptr",   "vec3",  "undefined", "struct", "int32",
                                         "vec4",   "vec44",  "int64", "accessor", "null", "bool",      "iterator"};
    const uint32_t kind = value.Kind();
    if (kind == VALUE_OBJECT && value.pObj && value.pObj->kind == OBJECT_KIND_METHOD) return "method";
    return kind < std::size(kNames) ? kNames[kind] : "unknown";
}

int32_t Real_TruncateToInt32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return int32_t(value);
}

int64_t Real_TruncateToInt64(double value)
{
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return INT64_MIN;
    return int64_t(value);
}

const char* RValue_GetString(const RValue& value)
{
    if (value.Kind() != VALUE_STRING || !value.pRefString) return nullptr;
    return value.pRefString->text;
}

// --- Parsers -----------------------------------------------------------------

bool String_ParseReal(const char* text, double* out)
{
    bool failed = false;
    const double value = String_ToRealOrRaise(text, false, &failed);
    if (failed) return false;
    *out = value;
    return true;
}

bool String_ParseInt64(const char* text, int64_t* out)
{
    bool failed = false;
    const int64_t value = String_ToInt64OrRaise(text, false, &failed);
    if (failed) return false;
    *out = value;
    return true;
}

bool String_ParseInt32(const char* text, int32_t* out)
{
    int64_t wide = 0;
    if (!String_ParseInt64(text, &wide)) return false;
    *out = wide > INT32_MAX ? INT32_MAX : wide < INT32_MIN ? INT32_MIN : int32_t(wide);
    return true;
}

bool String_ParseBool(const char* text, bool* out)
{
    bool failed = false;
    const bool value = String_ToBoolOrRaise(text, false, &failed);
    if (failed) return false;
    *out = value;
    return true;
}

char* IntToString(int32_t value, char* buffer, int32_t radix)
{
    char* p = buffer;
    if (radix < 2 || radix > 36) {
        *p = '\0';
        return buffer;
    }
    uint32_t magnitude = uint32_t(value);
    if (radix == 10 && value < 0) {
        *p++ = '-';
        magnitude = 0u - magnitude;
    }
    char digits[33];
    int count = 0;
    do {
        const uint32_t digit = magnitude % uint32_t(radix);
        digits[count++] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        magnitude /= uint32_t(radix);
    } while (magnitude);
    while (count) *p++ = digits[--count];
    *p = '\0';
    return buffer;
}

// --- Conversions ---------------------------------------------------------------

bool RValue_ToBool(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return value.val > 0.5;
    case VALUE_STRING: {
        const char* text = RValue_GetString(value);
        if (!text) return false;
        bool result = false;
        if (String_ParseBool(text, &result)) return result;
        Error_Raise("unable to convert string \"%s\" to bool", text);
        return false;
    }
    case VALUE_ARRAY: Error_Raise("bool argument is array"); return false;
    case VALUE_PTR: Error_Raise("bool argument is ptr"); return false;
    case VALUE_UNDEFINED: return false;
    case VALUE_OBJECT: return value.pObj != nullptr;
    case VALUE_INT32: return value.v32 > 0;
    case VALUE_INT64: return value.v64 > 0;
    case VALUE_UNSET: Error_Raise("bool argument is unset"); return false;
    default: Error_Raise("bool argument incorrect type %d", int(value.Kind())); return false;
    }
}

bool RValue_TryToInt32(const RValue& value, int32_t* out)
{
    *out = 0;
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: *out = Real_TruncateToInt32(value.val); return true;
    case VALUE_STRING: {
        const char* text = RValue_GetString(value);
        if (!text || String_ParseInt32(text, out)) return true;
        Error_Raise("unable to convert string \"%s\" to integer", text);
        return false;
    }
    case VALUE_ARRAY: Error_Raise("I32 argument is array"); return false;
    case VALUE_PTR: *out = int32_t(uint32_t(reinterpret_cast<uintptr_t>(value.ptr))); return true;
    case VALUE_UNDEFINED: Error_Raise("I32 argument is undefined"); return false;
    case VALUE_OBJECT: return RValue_TryToInt32(ObjectToNumber(value), out);
    case VALUE_INT32: *out = value.v32; return true;
    case VALUE_INT64: *out = int32_t(uint32_t(uint64_t(value.v64))); return true;
    case VALUE_UNSET: Error_Raise("I32 argument is unset"); return false;
    default: Error_Raise("I32 argument incorrect type %d", int(value.Kind())); return false;
    }
}

bool RValue_TryToInt64(const RValue& value, int64_t* out)
{
    *out = 0;
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: *out = Real_TruncateToInt64(value.val); return true;
    case VALUE_STRING: {
        const char* text = RValue_GetString(value);
        if (!text || String_ParseInt64(text, out)) return true;
        Error_Raise("unable to convert string \"%s\" to int64", text);
        return false;
    }
    case VALUE_ARRAY: Error_Raise("INT64 argument is array"); return false;
    case VALUE_PTR: *out = int32_t(uint32_t(reinterpret_cast<uintptr_t>(value.ptr))); return true;
    case VALUE_UNDEFINED: Error_Raise("I64 argument is undefined"); return false;
    case VALUE_OBJECT: return RValue_TryToInt64(ObjectToNumber(value), out);
    case VALUE_INT32: *out = value.v32; return true;
    case VALUE_INT64: *out = value.v64; return true;
    case VALUE_UNSET: Error_Raise("I64 argument is unset"); return false;
    default: Error_Raise("I64 argument incorrect type %d", int(value.Kind())); return false;
    }
}

bool RValue_TryToReal(const RValue& value, double* out)
{
    *out = 0.0;
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: *out = value.val; return true;
    case VALUE_STRING: {
        const char* text = RValue_GetString(value);
        if (!text || String_ParseReal(text, out)) return true;
        Error_Raise("unable to convert string \"%s\" to number", text);
        return false;
    }
    case VALUE_ARRAY: Error_Raise("REAL argument is array"); return false;
    case VALUE_PTR: *out = int32_t(uint32_t(reinterpret_cast<uintptr_t>(value.ptr))); return true;
    case VALUE_UNDEFINED: Error_Raise("REAL argument is undefined"); return false;
    case VALUE_OBJECT: return RValue_TryToReal(ObjectToNumber(value), out);
    case VALUE_INT32: *out = value.v32; return true;
    case VALUE_INT64: *out = double(value.v64); return true;
    case VALUE_UNSET: Error_Raise("REAL argument is unset"); return false;
    default: Error_Raise("REAL argument incorrect type %d", int(value.Kind())); return false;
    }
}

int32_t RValue_ToInt32(const RValue& value)
{
    int32_t result;
    RValue_TryToInt32(value, &result);
    return result;
}

int64_t RValue_ToInt64(const RValue& value)
{
    int64_t result;
    RValue_TryToInt64(value, &result);
    return result;
}

double RValue_ToReal(const RValue& value)
{
    double result;
    RValue_TryToReal(value, &result);
    return result;
}

void* RValue_ToPointer(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return reinterpret_cast<void*>(intptr_t(Real_TruncateToInt64(value.val)));
    case VALUE_STRING: {
        // Read as hexadecimal; no error for a text that is no number.
        const char* text = RValue_GetString(value);
        if (!text) return nullptr;
        return reinterpret_cast<void*>(uintptr_t(strtoull_l(text, nullptr, 16, CLocale())));
    }
    case VALUE_ARRAY: Error_Raise("PTR argument is array"); return nullptr;
    case VALUE_PTR:
    case VALUE_OBJECT: return value.ptr;
    case VALUE_UNDEFINED: Error_Raise("PTR argument is undefined"); return nullptr;
    case VALUE_INT32: return reinterpret_cast<void*>(intptr_t(value.v32));
    case VALUE_INT64: return reinterpret_cast<void*>(intptr_t(value.v64));
    case VALUE_UNSET: Error_Raise("PTR argument is unset"); return nullptr;
    default: Error_Raise("PTR argument incorrect type %d", int(value.Kind())); return nullptr;
    }
}

// --- Number seam -----------------------------------------------------------------

namespace {

const char* SkipWhiteSpace(const char* p)
{
    for (;;) {
        const char* next = p;
        const int c = UTF8_Decode(&next);
        if (c == 0 || !JS_IsWhiteSpace(c)) return p;
        p = next;
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// End of a decimal number (sign, digits, point, exponent) at p, or null when
// it has no digit. An exponent without digits is not part of it.
const char* ScanDecimal(const char* p)
{
    const char* s = p;
    if (*s == '+' || *s == '-') ++s;
    bool digits = false;
    for (; IsDigit(*s); ++s) digits = true;
    if (*s == '.') {
        for (++s; IsDigit(*s); ++s) digits = true;
    }
    if (!digits) return nullptr;
    if (*s == 'e' || *s == 'E') {
        const char* e = s + 1;
        if (*e == '+' || *e == '-') ++e;
        if (IsDigit(*e)) {
            while (IsDigit(*e)) ++e;
            s = e;
        }
    }
    return s;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void SetReal(RValue* out, double value)
{
    out->val = value;
    out->flags = 0;
    out->kind = VALUE_REAL;
}

void TextToNumber(RValue* out, const char* text, bool int64Wanted)
{
    const double nan = std::nan("");
    const char* p = SkipWhiteSpace(text ? text : "");
    if (*p == '\0') {
        SetReal(out, 0.0);
        return;
    }
    const char* end = nullptr;
    double value = nan;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        uint64_t bits = 0;
        const char* s = p + 2;
        for (int d; (d = HexDigit(*s)) >= 0; ++s) bits = bits * 16 + uint64_t(d);
        if (s == p + 2) {
            SetReal(out, nan);
            return;
        }
        if (*SkipWhiteSpace(s) != '\0') {
            SetReal(out, nan);
            return;
        }
        const int64_t whole = int64_t(bits);
        if (!int64Wanted && whole >= INT32_MIN && whole <= INT32_MAX) {
            SetReal(out, double(whole));
        } else {
            out->v64 = whole;
            out->flags = 0;
            out->kind = VALUE_INT64;
        }
        return;
    }
    if (std::strncmp(p, "+Infinity", 9) == 0) {
        value = INFINITY;
        end = p + 9;
    } else if (std::strncmp(p, "-Infinity", 9) == 0) {
        value = -INFINITY;
        end = p + 9;
    } else if (std::strncmp(p, "Infinity", 8) == 0) {
        value = INFINITY;
        end = p + 8;
    } else if (*p == '+' || *p == '-' || *p == '.' || IsDigit(*p)) {
        end = ScanDecimal(p);
        if (end) value = strtod_l(std::string(p, end).c_str(), nullptr, CLocale());
    }
    if (!end || *SkipWhiteSpace(end) != '\0') value = nan;
    SetReal(out, value);
}

} // namespace

int32_t Conversion_ToNumberPlain(RValue* out, const RValue& value, bool int64Wanted)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: SetReal(out, value.val); break;
    case VALUE_INT32: SetReal(out, value.v32); break;
    case VALUE_INT64: SetReal(out, double(value.v64)); break;
    case VALUE_NULL: SetReal(out, 0.0); break;
    case VALUE_UNDEFINED:
    case VALUE_OBJECT: SetReal(out, std::nan("")); break;
    case VALUE_STRING: TextToNumber(out, RValue_GetString(value), int64Wanted); break;
    default: break;
    }
    return 0;
}

// --- Text form -----------------------------------------------------------------

TextWriter TextWriter_Make(int32_t capacity)
{
    TextWriter writer;
    writer.start = static_cast<char*>(MemoryManager::Alloc(size_t(capacity), __FILE__, __LINE__, false));
    writer.start[0] = '\0';
    writer.position = writer.start;
    writer.capacity = capacity;
    return writer;
}

void TextWriter_Free(TextWriter* writer)
{
    MemoryManager::Free(writer->start);
    writer->start = writer->position = nullptr;
    writer->capacity = 0;
}

void Text_Append(TextWriter* writer, const char* text)
{
    const int32_t length = int32_t(std::strlen(text));
    const int32_t used = int32_t(writer->position - writer->start);
    if (writer->capacity < used + length + 1) {
        const int32_t grown = std::max(used + length + 2, writer->capacity * 2);
        writer->start = static_cast<char*>(MemoryManager::ReAlloc(writer->start, size_t(grown), __FILE__, __LINE__));
        writer->position = writer->start + used;
        writer->capacity = grown;
    }
    std::memcpy(writer->position, text, size_t(length) + 1);
    writer->position += length;
}

namespace {

// Depth of arrays and structs being converted; strings inside are quoted.
int32_t s_textDepth = 0;
// Visit marks come from this counter. Marks of the conversions running now
// are at least s_passStart; a finished conversion restores the old mark, so
// only the arrays and structs on the way down count as recursion.
uint32_t s_visitCounter = 0;
uint32_t s_passStart = 1;

class NestScope {
public:
    explicit NestScope(uint32_t* visitMark) : mark(visitMark), saved(*visitMark)
    {
        if (s_textDepth++ == 0) s_passStart = s_visitCounter + 1;
        *mark = ++s_visitCounter;
    }
    ~NestScope()
    {
        *mark = saved;
        --s_textDepth;
    }
    NestScope(const NestScope&) = delete;
    NestScope& operator=(const NestScope&) = delete;

private:
    uint32_t* mark;
    uint32_t saved;
};

bool InConversion(uint32_t visitMark) { return s_textDepth > 0 && visitMark >= s_passStart; }

void AppendReal(TextWriter* writer, double value)
{
    if (std::isnan(value)) {
        Text_Append(writer, "NaN");
        return;
    }
    char buffer[400]; // "%.2f" of the largest double is 313 characters
    const int64_t whole = Real_TruncateToInt64(value);
    if (double(whole) == value) {
        std::snprintf(buffer, sizeof buffer, "%" PRId64, whole);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.2f", value);
    }
    Text_Append(writer, buffer);
}

void AppendArray(TextWriter* writer, const RValue& value)
{
    RefDynamicArrayOfRValue* array = value.pArray;
    if (!array) {
        Text_Append(writer, "[  ]");
        return;
    }
    if (InConversion(array->arrayVisitMark)) {
        Text_Append(writer, kRecursiveArray);
        return;
    }
    NestScope scope(&array->arrayVisitMark);
    Text_Append(writer, "[ ");
    RValue* holder = const_cast<RValue*>(&value); // read only: no write, no create
    for (int32_t i = 0; i < Array_GetLength(array); ++i) {
        if (i > 0) Text_Append(writer, ",");
        RValue element;
        Variable_GetArrayElement(&element, holder, nullptr, i, false, false);
        RValue_ToString(writer, element);
    }
    Text_Append(writer, " ]");
}

void AppendObject(TextWriter* writer, QXObjectBase* object)
{
    if (!object) {
        Text_Append(writer, "null");
        return;
    }
    if (InConversion(object->visitMark)) {
        Text_Append(writer, kRecursiveStruct);
        return;
    }
    NestScope scope(&object->visitMark);
    RValue text;
    g_ObjectToTextRoutine(&text, object);
    if (const char* chars = RValue_GetString(text)) Text_Append(writer, chars);
}

} // namespace

void RValue_ToString(TextWriter* writer, const RValue& value)
{
    char buffer[32];
    switch (value.Kind()) {
    case VALUE_REAL: AppendReal(writer, value.val); break;
    case VALUE_STRING: {
        const char* text = RValue_GetString(value);
        if (!text) break;
        if (s_textDepth > 0) Text_Append(writer, "\"");
        Text_Append(writer, text);
        if (s_textDepth > 0) Text_Append(writer, "\"");
        break;
    }
    case VALUE_ARRAY: AppendArray(writer, value); break;
    case VALUE_PTR:
        if (!value.ptr) {
            Text_Append(writer, "null");
        } else {
            std::snprintf(buffer, sizeof buffer, "%p", value.ptr);
            Text_Append(writer, buffer);
        }
        break;
    case VALUE_UNDEFINED: Text_Append(writer, "undefined"); break;
    case VALUE_OBJECT: AppendObject(writer, value.pObj); break;
    case VALUE_INT32:
        std::snprintf(buffer, sizeof buffer, "%d", value.v32);
        Text_Append(writer, buffer);
        break;
    case VALUE_INT64:
        std::snprintf(buffer, sizeof buffer, "%" PRId64, value.v64);
        Text_Append(writer, buffer);
        break;
    case VALUE_BOOL: Text_Append(writer, value.val == 0.0 ? "0" : "1"); break;
    case VALUE_UNSET: Error_Raise("STRING argument is unset"); break;
    default: break; // vec3, vec4, vec44, accessor, null, iterator
    }
}

// --- Interpreter stack ---------------------------------------------------------

const uint8_t* VM_ValueFromStack(RValue* value, int32_t type, const uint8_t* slot)
{
    switch (type) {
    case VM_TYPE_DOUBLE: {
        double d;
        std::memcpy(&d, slot, sizeof d);
        SetReal(value, d);
        return slot + 8;
    }
    case VM_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, slot, sizeof f);
        SetReal(value, f);
        return slot + 4;
    }
    case VM_TYPE_INT32: {
        int32_t i;
        std::memcpy(&i, slot, sizeof i);
        SetReal(value, i);
        return slot + 4;
    }
    case VM_TYPE_INT64: {
        int64_t i;
        std::memcpy(&i, slot, sizeof i);
        SetReal(value, double(i));
        return slot + 8;
    }
    case VM_TYPE_BOOL: {
        int32_t b;
        std::memcpy(&b, slot, sizeof b);
        SetReal(value, b != 0 ? 1.0 : 0.0);
        value->kind = VALUE_BOOL;
        return slot + 4;
    }
    case VM_TYPE_VALUE:
        std::memcpy(static_cast<void*>(value), slot, sizeof(RValue));
        return slot + sizeof(RValue);
    case VM_TYPE_STRING:
        std::memcpy(&value->pRefString, slot, sizeof(RefString*));
        value->flags = 0;
        value->kind = VALUE_STRING;
        return slot + sizeof(RefString*);
    case VM_TYPE_UNDEFINED:
        value->v64 = 0;
        value->flags = 0;
        value->kind = VALUE_UNDEFINED;
        return slot;
    default: return slot;
    }
}
