// UTF-8 code point routines: step through zero-terminated UTF-8 text one code
// point at a time to count, compare, encode and search it. They do not
// validate: a sequence's length comes from its lead byte alone (0xxxxxxx 1,
// 11110xxx 4, else bit 5 set 3, else 2), so stray continuation bytes start a
// 2- or 3-byte sequence and 0xF8-0xFF a 3-byte one. The one guard: a 0 byte
// inside a sequence ends it there, so no routine reads past the terminator of
// a truncated text. Pure functions on caller-owned text; any thread.
#pragma once

// Writes 1 to 4 bytes for the code point at *cursor and advances the cursor.
// Surrogates are encoded like any value; bits above bit 20 are dropped.
void UTF8_Encode(char** cursor, int codePoint);

// The code point at *cursor; the cursor moves past it. The terminator decodes
// as 0 and the cursor moves past it. A sequence cut short by a 0 byte decodes
// from the bytes present (the missing ones add zero bits) and leaves the
// cursor on that 0 byte.
int UTF8_Decode(const char** cursor);

// Number of code points before the terminator.
int UTF8_Length(const char* text);

// 0 when the texts are equal ignoring case (the C library's towlower), else
// the difference of the first differing code points as they are written.
int UTF8_CompareNoCase(const char* a, const char* b);

// 0 when the first n code points are equal, else the difference of the first
// differing code points.
int UTF8_CompareN(const char* a, const char* b, int n);

// The last position in the text that starts a code point equal to c1 or c2,
// or null. Both are signed 8-bit characters, so only ASCII can match; a 0
// character matches the terminator.
const char* UTF8_FindLast(const char* text, char c1, char c2);

// The text as 16-bit units for the unicode digests: each code point as its
// low 16 bits, one above U+FFFF followed by a second unit holding it shifted
// right by 16 (no surrogate pairs), up to the first code point that decodes
// as 0; then a 0 unit. out holds two units per code point plus one. The
// number of units before the 0.
int Platform_UTF8ToUTF16(const char* text, unsigned short* out);
