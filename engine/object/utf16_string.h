// UTF-16 views of the engine's UTF-8 texts for the String object: a
// C_UTF16String holds a text's UTF-16 code units (code points above U+FFFF
// as surrogate pairs) in a memory-manager block it owns and frees, for
// indexing, searching and cutting by code unit; beside it the UTF-8 walks
// that answer one code unit without building the buffer. Malformed UTF-8
// decodes by its lead byte (the engine's UTF-8 rules), and a 0 byte ends a
// text even inside a sequence. No shared state: any thread.
#pragma once

#include <cstdint>

#include "engine/core/rvalue.h"

struct StringBuilder;

class C_UTF16String : public OwnedObject {
public:
    explicit C_UTF16String(const char* utf8);
    ~C_UTF16String() override;
    C_UTF16String(const C_UTF16String&) = delete;
    C_UTF16String& operator=(const C_UTF16String&) = delete;

    // The first position at or after start where every unit of needle
    // matches, or -1. An empty needle answers min(start, length); a start at
    // or past the length (with a needle) answers -1.
    int32_t IndexOf(const C_UTF16String& needle, int32_t start) const;
    // out (released first) becomes a new string of the units [start, start +
    // count) (clamped to the text) in UTF-8: a high surrogate followed by a
    // low one inside the range is one code point, any other unit stands for
    // itself (three bytes for a lone surrogate).
    void SubstringToUTF8(RValue* out, int32_t start, int32_t count) const;

    const uint16_t* units; // null when empty
    int32_t length;
};

// Appends the UTF-8 form of a code point (1 to 4 bytes; bits above bit 20
// dropped).
void UTF8_AppendCodePoint(StringBuilder& text, int32_t codePoint);
// The UTF-16 code unit at index of the value's text (a supplementary code
// point covers two indices: high surrogate, then low), or 0 past the end,
// for a negative index and for a value that holds no text.
uint16_t UTF8_CodeUnitAt(const RValue& value, int64_t index);
// The code point at *cursor; the cursor moves past it (the engine's UTF-8
// decoding, UTF8_Decode).
int32_t UTF8_DecodeStep(const char** cursor);
