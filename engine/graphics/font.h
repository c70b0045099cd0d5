// Fonts and text drawing: the font resources (FONT chunk), the current
// font's glyph pages and the text drawers behind draw_text and friends.
// Fonts are not built yet: no font exists, so draw_set_font keeps the
// built-in font (-1), and shutdown has nothing to free; each routine reports
// once that it is not built. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

// Whether index names a loaded font. Always false for now.
bool Font_Exists(int32_t index);
// The first font of exactly that name; -1 when none.
int32_t Font_Find(const char* name);
// The font's resource name; null when the index holds no font.
const char* Font_GetName(int32_t index);
// What font_get_* read of a font; false when the index holds no font.
struct FontInfo {
    const char* typeface = "";
    float size = 0.0f;
    bool bold = false;
    bool italic = false;
    int32_t first = 0;
    int32_t last = 0;
};
bool Font_GetInfo(int32_t index, FontInfo* out);
// Anti-aliasing of fonts added later (font_add_enable_aa); on at start.
void Font_SetAddAntiAlias(bool on);
bool Font_GetAddAntiAlias();
// Run-time fonts, appended as "__newfont%d": from a font file, from a
// sprite's frames (codes first upwards, or the string map's characters);
// -1 when none could be made.
int32_t Font_Add(const char* name, float size, bool bold, bool italic, int32_t first, int32_t last);
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation);
// Replaces the font in its slot by a new sprite font; false when the new
// font could not be made (the old one stays).
bool Font_ReplaceSprite(int32_t font, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t font, int32_t sprite, const char* map, bool proportional, int32_t separation);
bool Font_Delete(int32_t index);
// Shutdown: every font resource.
void Font_FreeAll();
// Shutdown: the current font and the text drawer's state.
void Text_Shutdown();

// Fonts in use (the resource report).
int32_t Font_Count();

#ifdef ENGINE_TESTING_HOOKS
// Until fonts are built, the indices Font_Exists answers true for, so that
// the callers' rules for an existing font can be tested; empty: none.
void Font_TestSetExisting(std::vector<int32_t> indices);
#endif
