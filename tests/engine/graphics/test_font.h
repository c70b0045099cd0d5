// Test support: a font whose glyphs 1..126 are 8 x 15 and advance 10 ("~"
// 30), on a blank texture of its own, for layout tests that read queued
// vertices. Main thread only (it adds a texture).
#pragma once

#include <memory>
#include <vector>

#include "engine/graphics/font.h"
#include "engine/graphics/texture_table.h"

namespace test_font {

constexpr int16_t kAdvance = 10, kHeight = 15;

// Glyphs for 1..126, each 8 x 15 advancing 10 ("~" 30), on a blank texture
// of its own.
inline std::unique_ptr<CFontDK> TestFont()
{
    auto font = std::make_unique<CFontDK>();
    std::vector<FontGlyph> glyphs;
    for (uint16_t c = 1; c < 127; ++c) glyphs.push_back({c, 1, 1, 8, kHeight, int16_t(c == '~' ? 30 : kAdvance), 0, 0});
    font->SetOwnedGlyphs(std::move(glyphs));
    font->SortGlyphs();
    font->textureSlot = Texture_AddBlank(16, 16, false);
    return font;
}

} // namespace test_font
