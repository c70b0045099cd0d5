// The debug font's glyphs: 5 x 7 pixel bitmaps of the characters 32 to 136
// (ASCII and a few signs), drawn by the engine's debug text and by the
// dialog windows, which have no other font. Constant data; any thread.
#pragma once

#include <cstdint>

constexpr int32_t DEBUG_GLYPH_FIRST = 32;
constexpr int32_t DEBUG_GLYPH_LAST = 136;

// The 7 row bytes of a character's glyph, top row first, bit 4 the left
// column; null for a character outside 32..136.
const uint8_t* Platform_DebugGlyph(int32_t character);
