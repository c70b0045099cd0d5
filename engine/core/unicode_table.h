// The engine's Unicode character table: for every code point up to U+10FFFF
// its general category and its simple upper, lower and title case mappings,
// as Unicode 8.0 assigned them (later code points read as unassigned). The
// data is generated (tools/unicode/make_unicode_table.py) into 256-code-point
// pages, identical pages stored once; entries hold the mappings as deltas.
// Read-only constant data: any thread.
#pragma once

#include <cstdint>

enum UnicodeCategory : uint8_t {
    UC_Cn, UC_Lu, UC_Ll, UC_Lt, UC_Lm, UC_Lo, UC_Mn, UC_Mc, UC_Me, UC_Nd, UC_Nl, UC_No, UC_Pc, UC_Pd, UC_Ps,
    UC_Pe, UC_Pi, UC_Pf, UC_Po, UC_Sm, UC_Sc, UC_Sk, UC_So, UC_Zs, UC_Zl, UC_Zp, UC_Cc, UC_Cf, UC_Cs, UC_Co,
};

// One table entry; a delta of 0 means the code point maps to itself.
struct UnicodeEntry {
    uint8_t category;
    int32_t upperDelta;
    int32_t lowerDelta;
    int32_t titleDelta;
};

// Category of a code point; UC_Cn outside 0..0x10FFFF.
UnicodeCategory Unicode_Category(int32_t codePoint);
// Simple case mappings; a code point without one (or outside the range)
// maps to itself.
int32_t Unicode_ToUpper(int32_t codePoint);
int32_t Unicode_ToLower(int32_t codePoint);
int32_t Unicode_ToTitle(int32_t codePoint);

// The script white-space test: 32, 9, 10, 13, 11, 160, 12 and 0x2028; any
// other code point up to 160 is not; above, those of category Mc, Zs, Zl,
// Zp, Cc, Cf, Cs or Co up to 0x10FFFF.
bool JS_IsWhiteSpace(int32_t codePoint);
