#include "engine/core/string_builtins.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>
#include <locale.h>
#include <new>
#include <string>
#include <vector>
#include <wctype.h>

#include "engine/core/argument_checks.h"
#include "platform/system/assert.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/core/utf8.h"

namespace {

// Built-ins read a fixed number of arguments. A call with fewer (a method
// value or the interpreter may make one) reads the missing ones as the shared
// undefined value, which the argument checks refuse, instead of reading past
// the argument block. Raw copies: no reference counts change.
class ArgList {
public:
    static constexpr int32_t kMax = 3;

    ArgList(RValue* args, int32_t argc, int32_t wanted)
    {
        if (argc >= wanted) {
            m_args = args;
            return;
        }
        for (int32_t i = 0; i < wanted && i < kMax; ++i) {
            std::memcpy(m_raw[i], i < argc ? &args[i] : &g_UndefinedValue, sizeof(RValue));
        }
        m_args = std::launder(reinterpret_cast<const RValue*>(m_raw));
    }
    operator const RValue*() const { return m_args; }
    const RValue& operator[](int32_t i) const { return m_args[i]; }

private:
    const RValue* m_args;
    alignas(RValue) unsigned char m_raw[kMax][sizeof(RValue)];
};

void SetText(RValue* result, const char* text)
{
    RValue_SetString(result, text);
}

void SetText(RValue* result, const char* begin, const char* end)
{
    SetText(result, std::string(begin, end).c_str());
}

// False after raising when a result of bytes would not fit a shared string.
bool CheckResultSize(const char* name, uint64_t bytes)
{
    if (bytes <= uint64_t(STRING_RESULT_LIMIT)) return true;
    Error_Raise("%s : result is too long (%llu bytes)", name, static_cast<unsigned long long>(bytes));
    return false;
}

// Start of the code point after p; the terminator stays where it is.
const char* NextCodePoint(const char* p)
{
    if (*p != 0) UTF8_Decode(&p);
    return p;
}

// Start of code point count (0-based) of text, or its terminator.
const char* SkipCodePoints(const char* text, int64_t count)
{
    const char* p = text;
    for (int64_t i = 0; i < count && *p != 0; ++i) p = NextCodePoint(p);
    return p;
}

// Number of code points from begin up to end (a code point start in it).
int32_t CountCodePoints(const char* begin, const char* end)
{
    int32_t count = 0;
    for (const char* p = begin; p < end && *p != 0; p = NextCodePoint(p)) ++count;
    return count;
}

// Start of every code point of text, then its terminator.
std::vector<const char*> CodePointStarts(const char* text)
{
    std::vector<const char*> starts;
    const char* p = text;
    for (; *p != 0; p = NextCodePoint(p)) starts.push_back(p);
    starts.push_back(p);
    return starts;
}

bool MatchesAt(const char* at, const char* sub, int32_t subLength)
{
    return UTF8_CompareN(at, sub, subLength) == 0;
}

int EncodedLength(uint32_t codePoint)
{
    if (codePoint < 0x80) return 1;
    if (codePoint < 0x800) return 2;
    if (codePoint < 0x10000) return 3;
    return 4;
}

// Case tables: the C library's Unicode tables, through a locale object of
// our own so that the process locale never changes. Without that locale only
// ASCII letters map.
locale_t CaseLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return locale;
}

uint32_t MapCase(uint32_t codePoint, bool upper)
{
    // Only the basic multilingual plane maps, as with 16-bit wide characters.
    if (codePoint > 0xFFFF) return codePoint;
    if (locale_t locale = CaseLocale()) {
        const wint_t c = wint_t(codePoint);
        if (upper) return iswlower_l(c, locale) ? uint32_t(towupper_l(c, locale)) : codePoint;
        return iswupper_l(c, locale) ? uint32_t(towlower_l(c, locale)) : codePoint;
    }
    if (upper) return codePoint >= 'a' && codePoint <= 'z' ? codePoint - 32 : codePoint;
    return codePoint >= 'A' && codePoint <= 'Z' ? codePoint + 32 : codePoint;
}

void MapCaseBuiltin(RValue* result, const RValue* args, bool upper, const char* name)
{
    const char* text = QXGS(args, 0);
    // First pass: the mapped text's size, which may differ from the input's.
    uint64_t bytes = 0;
    for (const char* p = text; *p != 0;) bytes += EncodedLength(MapCase(uint32_t(UTF8_Decode(&p)), upper));
    if (!CheckResultSize(name, bytes)) return;
    std::string out(size_t(bytes), '\0');
    char* cursor = out.data();
    for (const char* p = text; *p != 0;) UTF8_Encode(&cursor, int(MapCase(uint32_t(UTF8_Decode(&p)), upper)));
    SetText(result, out.c_str());
}

enum KeepClass : unsigned { KEEP_LETTERS = 1, KEEP_DIGITS = 2 };

void FilterBuiltin(RValue* result, const RValue* args, unsigned keep)
{
    const char* text = QXGS(args, 0);
    std::string out;
    for (const char* p = text; *p != 0;) {
        const int c = UTF8_Decode(&p);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (((keep & KEEP_LETTERS) && letter) || ((keep & KEEP_DIGITS) && digit)) out.push_back(char(c));
    }
    SetText(result, out.c_str());
}

// One replacing scan of s. Without out it only measures: the answer is the
// result's size in bytes, so the caller can bound it before building.
uint64_t ReplaceScan(const char* s, const char* sub, const char* replacement, bool all, std::string* out)
{
    const size_t subBytes = std::strlen(sub);
    const size_t replacementBytes = std::strlen(replacement);
    uint64_t bytes = 0;
    const char* p = s;
    while (*p != 0) {
        // strncmp stops at s's terminator, so a short tail never matches.
        if (std::strncmp(p, sub, subBytes) == 0) {
            bytes += replacementBytes;
            if (out) out->append(replacement, replacementBytes);
            p += subBytes;
            if (!all) {
                const size_t rest = std::strlen(p);
                bytes += rest;
                if (out) out->append(p, rest);
                break;
            }
            continue;
        }
        const char* next = NextCodePoint(p);
        bytes += uint64_t(next - p);
        if (out) out->append(p, size_t(next - p));
        p = next;
    }
    return bytes;
}

void ReplaceBuiltin(RValue* result, const RValue* args, bool all, const char* name)
{
    const char* s = QXGS(args, 0);
    const char* sub = QXGS(args, 1);
    const char* replacement = QXGS(args, 2);
    if (*sub == 0) {
        SetText(result, s);
        return;
    }
    const uint64_t bytes = ReplaceScan(s, sub, replacement, all, nullptr);
    if (!CheckResultSize(name, bytes)) return;
    std::string out;
    out.reserve(size_t(bytes));
    ReplaceScan(s, sub, replacement, all, &out);
    SetText(result, out.c_str());
}

// A position below 1 counts as 1; 64-bit so that position - 1 cannot wrap.
int64_t ClampPosition(int32_t position)
{
    return std::max<int64_t>(position, 1);
}

} // namespace

const char* UTF8_Find(const char* text, const char* sub)
{
    if (!text || *text == 0) return nullptr;
    if (!sub) sub = "";
    const int32_t subLength = UTF8_Length(sub);
    for (const char* p = text; *p != 0; p = NextCodePoint(p)) {
        if (MatchesAt(p, sub, subLength)) return p;
    }
    return nullptr;
}

void F_qxAsm(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    (void)QXGS(a, 0);
}

void F_string(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    TextWriterScope scope(16);
    RValue_ToString(&scope.writer, a[0]);
    SetText(result, scope.writer.start);
}

void F_real(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    if (a[0].Kind() == VALUE_REAL) {
        RValue_SetReal(result, a[0].val);
        return;
    }
    double value = 0.0;
    if (!RValue_TryToReal(a[0], &value)) return;
    RValue_SetReal(result, value);
}

void F_bool(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    const bool value = RValue_ToBool(a[0]);
    RValue_Release(result);
    result->val = value ? 1.0 : 0.0;
    result->kind = VALUE_BOOL;
}

void F_int64(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    int64_t value = 0;
    if (!RValue_TryToInt64(a[0], &value)) return;
    RValue_Release(result);
    result->v64 = value;
    result->kind = VALUE_INT64;
}

void F_ptr(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    void* value = RValue_ToPointer(a[0]);
    RValue_Release(result);
    result->ptr = value;
    result->kind = VALUE_PTR;
}

void F_string_format(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 3);
    if (a[0].Kind() == VALUE_STRING) {
        const char* text = RValue_GetString(a[0]);
        SetText(result, text ? text : "");
        return;
    }
    const double x = QXGR(a, 0);
    const int64_t total = std::max<int32_t>(QXGI32(a, 1), 0);
    const int64_t decimals = std::max<int32_t>(QXGI32(a, 2), 0);
    // As printf's "%<width>.<decimals>f": the point needs room of its own.
    const int64_t width = decimals > 0 ? total + decimals + 1 : total;
    // A finite double has at most 309 integer digits; add sign and point.
    const int64_t digitsBound = 1 + 309 + 1 + decimals;
    if (!CheckResultSize("string_format", uint64_t(std::max(width, digitsBound)))) return;

    std::string digits(size_t(digitsBound), '\0');
    // to_chars rounds exactly as printf does and never reads the locale.
    const std::to_chars_result written = std::to_chars(digits.data(), digits.data() + digits.size(), x,
                                                       std::chars_format::fixed, int(decimals));
    ENGINE_ASSERT(written.ec == std::errc());
    digits.resize(size_t(written.ptr - digits.data()));
    if (int64_t(digits.size()) < width) digits.insert(0, size_t(width) - digits.size(), ' ');
    SetText(result, digits.c_str());
}

void F_chr(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    const int32_t n = QXGI32(a, 0);
    char buffer[5] = {};
    if (n < 0x80) {
        buffer[0] = char(n & 0x7F); // chr(0) and multiples of 128 below 0 give ""
    } else {
        char* cursor = buffer;
        UTF8_Encode(&cursor, n);
    }
    SetText(result, buffer);
}

void F_ansi_char(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    const char buffer[2] = {char(QXGI32(a, 0) & 0xFF), 0};
    SetText(result, buffer);
}

void F_ord(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    const char* text = QXGS(a, 0);
    RValue_SetReal(result, UTF8_Decode(&text));
}

void F_string_length(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    RValue_SetReal(result, UTF8_Length(QXGS(a, 0)));
}

void F_string_byte_length(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    RValue_SetReal(result, double(std::strlen(QXGS(a, 0))));
}

void F_string_pos(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 2);
    const char* sub = QXGS(a, 0);
    const char* s = QXGS(a, 1);
    const char* found = *sub != 0 ? UTF8_Find(s, sub) : nullptr;
    RValue_SetReal(result, found ? CountCodePoints(s, found) + 1 : 0);
}

void F_string_pos_ext(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 3);
    const char* sub = QXGS(a, 0);
    const char* s = QXGS(a, 1);
    const int32_t start = QXGI32(a, 2);
    RValue_SetReal(result, 0);
    if (start < 0 || start >= UTF8_Length(s)) return;
    const int32_t subLength = UTF8_Length(sub);
    int64_t position = int64_t(start) + 1;
    for (const char* p = SkipCodePoints(s, start); *p != 0; p = NextCodePoint(p), ++position) {
        if (MatchesAt(p, sub, subLength)) {
            RValue_SetReal(result, double(position));
            return;
        }
    }
}

void F_string_last_pos(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 2);
    const char* sub = QXGS(a, 0);
    const char* s = QXGS(a, 1);
    RValue_SetReal(result, 0);
    const std::vector<const char*> starts = CodePointStarts(s);
    const int32_t subLength = UTF8_Length(sub);
    // starts ends with the terminator: positions run from size - 1 down to 1.
    for (size_t position = starts.size() - 1; position >= 1; --position) {
        if (MatchesAt(starts[position - 1], sub, subLength)) {
            RValue_SetReal(result, double(position));
            return;
        }
    }
}

void F_string_last_pos_ext(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 3);
    const char* sub = QXGS(a, 0);
    const char* s = QXGS(a, 1);
    const int32_t start = QXGI32(a, 2);
    RValue_SetReal(result, 0);
    const int32_t subLength = UTF8_Length(sub);
    const std::vector<const char*> starts = CodePointStarts(s);
    const int64_t length = int64_t(starts.size()) - 1;
    if (start < 0 || subLength > length) return;
    if (start == 0) {
        // Only position 1 is tested, and a miss answers -1.
        RValue_SetReal(result, MatchesAt(s, sub, subLength) ? 0 : -1);
        return;
    }
    // At most length + 1, reached only by an empty sub (then starts[length]
    // is the terminator, where an empty sub still matches).
    const int64_t last = std::min<int64_t>(start, length - subLength + 1);
    for (int64_t position = last; position >= 1; --position) {
        if (MatchesAt(starts[size_t(position - 1)], sub, subLength)) {
            RValue_SetReal(result, double(position));
            return;
        }
    }
}

void F_string_copy(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 3);
    const char* s = QXGS(a, 0);
    const int64_t index = ClampPosition(QXGI32(a, 1));
    const int32_t count = QXGI32(a, 2);
    const char* begin = SkipCodePoints(s, index - 1);
    const char* end = count > 0 ? SkipCodePoints(begin, count) : begin;
    SetText(result, begin, end);
}

void F_string_char_at(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 2);
    const char* s = QXGS(a, 0);
    const char* at = SkipCodePoints(s, ClampPosition(QXGI32(a, 1)) - 1);
    SetText(result, at, NextCodePoint(at));
}

void F_string_ord_at(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 2);
    const char* s = QXGS(a, 0);
    const char* at = SkipCodePoints(s, ClampPosition(QXGI32(a, 1)) - 1);
    RValue_SetReal(result, *at != 0 ? UTF8_Decode(&at) : -1);
}

void F_string_byte_at(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 2);
    const char* s = QXGS(a, 0);
    const int64_t index = ClampPosition(QXGI32(a, 1));
    const int64_t length = int64_t(std::strlen(s));
    // Past the end reads the last byte; an empty text has none.
    RValue_SetReal(result, length == 0 ? 0 : static_cast<unsigned char>(s[std::min(index, length) - 1]));
}

void F_string_set_byte_at(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 3);
    const char* s = QXGS(a, 0);
    const int32_t index = QXGI32(a, 1);
    const int32_t byte = QXGI32(a, 2);
    std::string copy(s);
    if (index < 1 || size_t(index) > copy.size()) {
        Error_Raise("string_set_byte_at : index beyond end of string");
        return;
    }
    // A 0 byte ends the text there.
    copy[size_t(index) - 1] = char(byte & 0xFF);
    SetText(result, copy.c_str());
}

void F_string_delete(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 3);
    const char* s = QXGS(a, 0);
    const int32_t index = QXGI32(a, 1);
    const int32_t count = QXGI32(a, 2);
    if (count <= 0 || index < 1 || index > UTF8_Length(s)) {
        SetText(result, s);
        return;
    }
    const char* cut = SkipCodePoints(s, index - 1);
    const char* rest = SkipCodePoints(cut, count);
    // The kept bytes are copied as they are (the same bytes a re-encoding of
    // well-formed text would give).
    std::string out(s, cut);
    out.append(rest);
    SetText(result, out.c_str());
}

void F_string_insert(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 3);
    const char* sub = QXGS(a, 0);
    const char* s = QXGS(a, 1);
    const int64_t index = QXGI32(a, 2);
    const size_t subBytes = std::strlen(sub);
    const size_t sBytes = std::strlen(s);
    if (!CheckResultSize("string_insert", uint64_t(subBytes) + sBytes)) return;
    // Limited to the end by the skip itself.
    const char* at = SkipCodePoints(s, std::max<int64_t>(index - 1, 0));
    std::string out(s, at);
    out.append(sub, subBytes);
    out.append(at);
    SetText(result, out.c_str());
}

void F_string_lower(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    MapCaseBuiltin(result, a, false, "string_lower");
}

void F_string_upper(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    MapCaseBuiltin(result, a, true, "string_upper");
}

void F_string_repeat(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 2);
    const char* s = QXGS(a, 0);
    const int32_t n = QXGI32(a, 1);
    if (n <= 0) {
        SetText(result, "");
        return;
    }
    // At most (2^31 - 1) * (2^31 - 1): no 64-bit overflow.
    const uint64_t bytes = uint64_t(std::strlen(s)) * uint64_t(n);
    if (!CheckResultSize("string_repeat", bytes)) return;
    std::string out;
    out.reserve(size_t(bytes));
    for (int32_t i = 0; i < n; ++i) out.append(s);
    SetText(result, out.c_str());
}

void F_string_letters(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    FilterBuiltin(result, a, KEEP_LETTERS);
}

void F_string_digits(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    FilterBuiltin(result, a, KEEP_DIGITS);
}

void F_string_lettersdigits(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    FilterBuiltin(result, a, KEEP_LETTERS | KEEP_DIGITS);
}

void F_string_replace(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 3);
    ReplaceBuiltin(result, a, false, "string_replace");
}

void F_string_replace_all(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 3);
    ReplaceBuiltin(result, a, true, "string_replace_all");
}

void F_string_count(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 2);
    const char* sub = QXGS(a, 0);
    const char* s = QXGS(a, 1);
    // Every code point is a candidate start, so overlapping matches count
    // and an empty sub counts once per code point.
    const int32_t subLength = UTF8_Length(sub);
    int32_t count = 0;
    for (const char* p = s; *p != 0; p = NextCodePoint(p)) {
        if (MatchesAt(p, sub, subLength)) ++count;
    }
    RValue_SetReal(result, count);
}

void F_string_hash_to_newline(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ArgList a(args, argc, 1);
    TextWriterScope scope(16);
    const char* text = RValue_GetString(a[0]);
    if (a[0].Kind() != VALUE_STRING) {
        RValue_ToString(&scope.writer, a[0]);
        text = scope.writer.start;
    }
    if (!text) text = "";
    const size_t length = std::strlen(text);
    const size_t hashes = size_t(std::count(text, text + length, '#'));
    if (!CheckResultSize("string_hash_to_newline", uint64_t(length) + hashes)) return;
    std::string out;
    out.reserve(length + hashes);
    bool escaped = false;
    for (const char* p = text; *p != 0;) {
        const char* next = p;
        const int c = UTF8_Decode(&next);
        if (c == '#' && !escaped) {
            out.append("\r\n");
        } else {
            out.append(p, size_t(next - p));
        }
        escaped = c == '\\';
        p = next;
    }
    SetText(result, out.c_str());
}

void Function_String_Init()
{
    Function_Add("real", F_real, 1, true);
    Function_Add("bool", F_bool, 1, true);
    Function_Add("string", F_string, 1, true);
    Function_Add("int64", F_int64, 1, true);
    Function_Add("ptr", F_ptr, 1, true);
    Function_Add("string_format", F_string_format, 3, true);
    Function_Add("chr", F_chr, 1, true);
    Function_Add("ansi_char", F_ansi_char, 1, true);
    Function_Add("ord", F_ord, 1, true);
    Function_Add("string_length", F_string_length, 1, true);
    Function_Add("string_pos", F_string_pos, 2, true);
    Function_Add("string_pos_ext", F_string_pos_ext, 3, true);
    Function_Add("string_last_pos", F_string_last_pos, 2, true);
    Function_Add("string_last_pos_ext", F_string_last_pos_ext, 3, true);
    Function_Add("string_copy", F_string_copy, 3, true);
    Function_Add("string_char_at", F_string_char_at, 2, true);
    Function_Add("string_ord_at", F_string_ord_at, 2, true);
    Function_Add("string_byte_length", F_string_byte_length, 1, true);
    Function_Add("string_byte_at", F_string_byte_at, 2, true);
    Function_Add("string_set_byte_at", F_string_set_byte_at, 3, true);
    Function_Add("string_delete", F_string_delete, 3, true);
    Function_Add("string_insert", F_string_insert, 3, true);
    Function_Add("string_lower", F_string_lower, 1, true);
    Function_Add("string_upper", F_string_upper, 1, true);
    Function_Add("string_repeat", F_string_repeat, 2, true);
    Function_Add("string_letters", F_string_letters, 1, true);
    Function_Add("string_digits", F_string_digits, 1, true);
    Function_Add("string_lettersdigits", F_string_lettersdigits, 1, true);
    Function_Add("string_replace", F_string_replace, 3, true);
    Function_Add("string_replace_all", F_string_replace_all, 3, true);
    Function_Add("string_count", F_string_count, 2, true);
    Function_Add("string_hash_to_newline", F_string_hash_to_newline, 1, true);
}
