// Fonts made from sprites (font_add_sprite and its siblings): one sprite
// frame per character, proportional glyphs taking their frame's box, and a
// space appended when the characters have none (its advance the widest).
// The fonts go into the font table of the graphics layer, which draws their
// glyphs back through the two sprite-glyph drawers here (installed as
// graphics hooks by the composition root). Main thread only.
#pragma once

#include <cstdint>

// Characters first, first + 1, ... one per frame; the new font index or -1
// (missing sprite or a sprite without frames).
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
// The characters of the UTF-8 text, in order, one per frame.
int32_t Font_AddSpriteExt(int32_t sprite, const char* text, bool proportional, int32_t separation);
// The font in slot index is replaced (its name stays) when the new sprite
// font is valid; false otherwise, the old font untouched.
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* text, bool proportional, int32_t separation);

// The glyph drawers the graphics layer calls for sprite fonts.
void SpriteFont_DrawGlyph(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                          uint32_t colour, float alpha);
void SpriteFont_DrawGlyphGeneral(int32_t sprite, int32_t frame, float x, float y, float xscale, float yscale,
                                 float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
