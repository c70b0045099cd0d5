#include "engine/core/utf8.h"

#include <cstdint>
#include <cstring>
#include <cwctype>

namespace {

int SequenceLength(unsigned char lead)
{
    if ((lead & 0x80) == 0) return 1;
    if ((lead & 0xF8) == 0xF0) return 4;
    if ((lead & 0x20) != 0) return 3;
    return 2;
}

// Bits the lead byte contributes, by sequence length.
constexpr unsigned char kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};

} // namespace

void UTF8_Encode(char** cursor, int codePoint)
{
    uint32_t cp = static_cast<uint32_t>(codePoint);
    unsigned char* p = reinterpret_cast<unsigned char*>(*cursor);
    if (cp < 0x80) {
        *p++ = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
        *p++ = static_cast<unsigned char>(0xC0 | ((cp >> 6) & 0x1F));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *p++ = static_cast<unsigned char>(0xE0 | ((cp >> 12) & 0x0F));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else {
        *p++ = static_cast<unsigned char>(0xF0 | ((cp >> 18) & 0x07));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    *cursor = reinterpret_cast<char*>(p);
}

int UTF8_Decode(const char** cursor)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    int length = SequenceLength(*p);
    uint32_t cp = *p++ & kLeadMask[length];
    for (int i = 1; i < length; ++i) {
        cp <<= 6;
        // A 0 byte ends a truncated sequence; the cursor stays on it.
        if (*p != 0) cp |= *p++ & 0x3F;
    }
    *cursor = reinterpret_cast<const char*>(p);
    return static_cast<int>(cp);
}

int UTF8_Length(const char* text)
{
    int count = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        int length = SequenceLength(*p++);
        for (int i = 1; i < length && *p != 0; ++i) ++p;
        ++count;
    }
    return count;
}

int UTF8_CompareNoCase(const char* a, const char* b)
{
    while (*a != 0 && *b != 0) {
        const char* nextA = a;
        const char* nextB = b;
        wint_t ca = static_cast<wint_t>(UTF8_Decode(&nextA));
        wint_t cb = static_cast<wint_t>(UTF8_Decode(&nextB));
        if (std::towlower(ca) != std::towlower(cb)) break;
        a = nextA;
        b = nextB;
    }
    return UTF8_Decode(&a) - UTF8_Decode(&b);
}

int UTF8_CompareN(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i) {
        if (*a == 0 || *b == 0) return UTF8_Decode(&a) - UTF8_Decode(&b);
        int ca = UTF8_Decode(&a);
        int cb = UTF8_Decode(&b);
        if (ca != cb) return ca - cb;
    }
    return 0;
}

const char* UTF8_FindLast(const char* text, char c1, char c2)
{
    const int want1 = static_cast<signed char>(c1);
    const int want2 = static_cast<signed char>(c2);
    const char* p = text + std::strlen(text);
    for (;;) {
        const char* at = p;
        int cp = UTF8_Decode(&at);
        if (cp == want1 || cp == want2) return p;
        if (p == text) return nullptr;
        // Back to the start of the previous code point: over its continuation
        // bytes, so a match is never reported inside a sequence.
        --p;
        while (p > text && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) --p;
    }
}

int Platform_UTF8ToUTF16(const char* text, unsigned short* out)
{
    int count = 0;
    for (const char* cursor = text ? text : ""; int cp = UTF8_Decode(&cursor);) {
        out[count++] = static_cast<unsigned short>(cp & 0xFFFF);
        if (cp > 0xFFFF) out[count++] = static_cast<unsigned short>(cp >> 16);
    }
    out[count] = 0;
    return count;
}
