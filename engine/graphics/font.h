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
// Slots in the font table (0 for now) and a font's name (null for now).
int32_t Font_Count();
const char* Font_GetName(int32_t index);
// Shutdown: every font resource.
void Font_FreeAll();
// Shutdown: the current font and the text drawer's state.
void Text_Shutdown();

#ifdef ENGINE_TESTING_HOOKS
// Until fonts are built, the indices Font_Exists answers true for, so that
// the callers' rules for an existing font can be tested; empty: none.
void Font_TestSetExisting(std::vector<int32_t> indices);
#endif
