#include "engine/object/utf16_string.h"

#include <algorithm>

#include "engine/core/conversions.h"
#include "engine/core/memory_manager.h"
#include "engine/core/string_builder.h"
#include "engine/core/utf8.h"

namespace {

bool IsHighSurrogate(int32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(int32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Units a code point takes: two above U+FFFF.
int32_t UnitCount(int32_t codePoint) { return codePoint > 0xFFFF ? 2 : 1; }

} // namespace

C_UTF16String::C_UTF16String(const char* utf8) : units(nullptr), length(0)
{
    const char* text = utf8 ? utf8 : "";
    int32_t count = 0;
    for (const char* p = text;;) {
        const int32_t c = UTF8_DecodeStep(&p);
        if (c == 0) break;
        count += UnitCount(c);
    }
    if (count == 0) return;
    auto* block = static_cast<uint16_t*>(MemoryManager::Alloc(size_t(count) * 2, __FILE__, __LINE__, true));
    int32_t at = 0;
    for (const char* p = text;;) {
        const int32_t c = UTF8_DecodeStep(&p);
        if (c == 0) break;
        if (c > 0xFFFF) {
            block[at++] = uint16_t(0xD800 | (((c - 0x10000) >> 10) & 0x3FF));
            block[at++] = uint16_t(0xDC00 | (c & 0x3FF));
        } else {
            block[at++] = uint16_t(c);
        }
    }
    units = block;
    length = count;
}

C_UTF16String::~C_UTF16String() { MemoryManager::Free(const_cast<uint16_t*>(units)); }

int32_t C_UTF16String::IndexOf(const C_UTF16String& needle, int32_t start) const
{
    if (needle.length == 0) return std::min(start, length);
    if (start >= length) return -1;
    for (int32_t at = std::max(start, 0); at + needle.length <= length; ++at) {
        if (std::equal(needle.units, needle.units + needle.length, units + at)) return at;
    }
    return -1;
}

void C_UTF16String::SubstringToUTF8(RValue* out, int32_t start, int32_t count) const
{
    const int32_t first = std::clamp(start, 0, length);
    const int32_t end = first + std::clamp(count, 0, length - first);
    StringBuilder text;
    text.Reserve((end - first) * 3);
    for (int32_t i = first; i < end; ++i) {
        int32_t c = units[i];
        if (IsHighSurrogate(c) && i + 1 < end && IsLowSurrogate(units[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        UTF8_AppendCodePoint(text, c);
    }
    RValue_SetString(out, text.Text());
}

void UTF8_AppendCodePoint(StringBuilder& text, int32_t codePoint)
{
    char bytes[4];
    char* end = bytes;
    UTF8_Encode(&end, codePoint);
    text.AppendBytes(bytes, int32_t(end - bytes));
}

uint16_t UTF8_CodeUnitAt(const RValue& value, int64_t index)
{
    const char* p = value.Kind() == VALUE_STRING ? RValue_GetString(value) : nullptr;
    if (!p || index < 0) return 0;
    for (int64_t position = 0;;) {
        const int32_t c = UTF8_DecodeStep(&p);
        if (c == 0) return 0;
        const int32_t width = UnitCount(c);
        if (index < position + width) {
            if (width == 1) return uint16_t(c);
            return index == position ? uint16_t(0xD800 | (((c - 0x10000) >> 10) & 0x3FF))
                                     : uint16_t(0xDC00 | (c & 0x3FF));
        }
        position += width;
    }
}

int32_t UTF8_DecodeStep(const char** cursor) { return UTF8_Decode(cursor); }
