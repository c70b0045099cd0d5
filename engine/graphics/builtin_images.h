// The built-in image pack: 18 texture blobs apart from any game data. 1-14
// are the particle shapes (`pt_shape_pixel` .. `pt_shape_snow`, white with the
// shape in alpha), 15 the debug font's 256 x 128 sheet, 16 a 64 x 64 glow
// PNG, 17 the 1920 x 1080 start-up PNG, 0 unused. Layout: int32 count, then
// {int32 size, int32 offset} per image, images from offset 256 without gaps.
// Drawn by code here, built once on first use and kept for the process, so
// textures made from it never free it. Main thread only.
#pragma once

#include <cstdint>

struct CTexture;

constexpr int32_t BUILTIN_IMAGE_COUNT = 18;
constexpr int32_t BUILTIN_IMAGE_FIRST_SHAPE = 1;
constexpr int32_t BUILTIN_IMAGE_DEBUG_FONT = 15;
constexpr int32_t BUILTIN_IMAGE_GLOW = 16;
constexpr int32_t BUILTIN_IMAGE_STARTUP = 17;

// The whole pack (built on the first call) and its size in bytes.
const uint8_t* BuiltinImages_Pack();
uint32_t BuiltinImages_PackSize();
// The bytes of image index; false (null, 0) outside 0..count-1.
bool BuiltinImages_Get(int32_t index, const uint8_t** data, uint32_t* size);

// A texture over image index, in place (the blob is not copied); null for
// an index outside the pack.
CTexture* Texture_CreateEmbedded(int32_t index);
// True when start <= pointer < start + extent, the extent being the sum of
// the image sizes; false before the pack is built.
bool Texture_IsEmbeddedData(const void* pointer);

// The debug font on image 15: one cell per character from 32 to 136, in
// texture pixels; width is also the pen advance.
struct DebugFontGlyph {
    uint8_t u, v, width, height;
};
constexpr int32_t DEBUG_FONT_FIRST = 32;
constexpr int32_t DEBUG_FONT_LAST = 136;
// DEBUG_FONT_LAST - DEBUG_FONT_FIRST + 1 entries.
const DebugFontGlyph* DebugFont_Glyphs();
// The 5 x 7 pattern of a debug-font character: 7 rows, bit 4 the leftmost
// column; null outside DEBUG_FONT_FIRST..DEBUG_FONT_LAST.
const uint8_t* DebugFont_Rows(int32_t character);
