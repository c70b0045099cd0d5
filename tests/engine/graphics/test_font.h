// Test support: a font whose glyphs 1..126 are 8 x 15 and advance 10 ("~"
// 30), on a blank texture of its own, and a fixture that draws text with it
// into a batch without a device, for layout tests that read the queued
// vertices. Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/graphics/draw_state.h"
#include "engine/graphics/font.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/text.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/vertex_batch.h"
#include "tests/engine/graphics/batch_queue.h"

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

// A batch without a device with room for every request, the draw state and
// the text state at their defaults, the version-2 text rules, and the test
// font in use.
class TextFixture : public testing::Test {
protected:
    void SetUp() override
    {
        GR_Batch_SetDevice(nullptr);
        GrowBatchStaging();
        DrawState_Reset();
        Font_Init();
        m_version2 = Game_Version2Flag;
        Game_Version2Flag = true;
        font = Font_Append(TestFont());
        Text_SetFont(font);
    }
    void TearDown() override
    {
        GR_Batch_Flush();
        Font_FreeAll();
        Text_Shutdown();
        DrawState_Reset();
        Game_Version2Flag = m_version2;
    }

    CTexture* FontTexture() { return Texture_GetRecord(Font_Get(font)->textureSlot); }

    int32_t font = -1;

private:
    bool m_version2 = false;
};

} // namespace test_font
