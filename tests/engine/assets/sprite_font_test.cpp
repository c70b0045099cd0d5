// Sprite fonts: glyphs from frames (proportional boxes or the sprite's
// width), the appended space and its advance, refusals, replacement; and
// the line drawer handing each glyph's frame and pen position to the sprite
// glyph hook.
#include "engine/assets/sprite_font.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/assets/sprite_table.h"
#include "engine/core/engine_hooks.h"
#include "engine/graphics/font.h"
#include "engine/graphics/texture_group.h"

namespace {

struct DrawnGlyph {
    int32_t sprite, frame;
    float x, y;
};
std::vector<DrawnGlyph> g_drawn;

void RecordGlyph(int32_t sprite, int32_t frame, float x, float y, float, float, float, uint32_t, float)
{
    g_drawn.push_back({sprite, frame, x, y});
}

class SpriteFontTest : public testing::Test {
protected:
    void SetUp() override
    {
        Font_Init();
        // Five 8 x 10 frames whose images sit at x 1..3, 0..4, 2..3, 0..0, 0..7.
        for (int k = 0; k < 5; ++k) entries[k] = {0, 0, 8, 10, kLeft[k], 0, kWidth[k], 10, 8, 10, 0};
        Sprite_ResetTable(2);
        auto sprite = std::make_unique<CSprite>();
        sprite->width = 8;
        sprite->height = 10;
        sprite->frameCount = 5;
        for (TPageEntry& entry : entries) sprite->frameEntries.push_back(&entry);
        Sprite_Put(0, std::move(sprite), "sFont");
        auto empty = std::make_unique<CSprite>();
        Sprite_Put(1, std::move(empty), "sEmpty");
        m_hook = g_EngineHooks.graphics.drawSpriteGlyph;
        g_drawn.clear();
    }
    void TearDown() override
    {
        g_EngineHooks.graphics.drawSpriteGlyph = m_hook;
        Font_FreeAll();
        Sprite_FreeAll();
    }

    static constexpr int16_t kLeft[5] = {1, 0, 2, 0, 0};
    static constexpr int16_t kWidth[5] = {3, 5, 2, 1, 8};
    TPageEntry entries[5];

private:
    decltype(EngineHooks::graphics.drawSpriteGlyph) m_hook{"", ""};
};

TEST_F(SpriteFontTest, ThreeLettersOnFiveFramesGetASpaceAsWideAsTheWidest)
{
    const int32_t index = Font_AddSpriteExt(0, "ABC", true, 1);
    ASSERT_GE(index, 0);
    CFontDK* font = Font_Get(index);
    ASSERT_EQ(font->glyphs.size(), 4u);
    EXPECT_EQ(font->GetCharShift('A'), 1 + 3);
    EXPECT_EQ(font->FindGlyph('A')->offset, -1);
    EXPECT_EQ(font->GetCharShift('B'), 1 + 5);
    EXPECT_EQ(font->GetCharShift('C'), 1 + 2);
    EXPECT_EQ(font->GetCharShift(' '), 6) << "the widest of A, B and C";
    EXPECT_EQ(font->GetFirstChar(), ' ');
    EXPECT_EQ(font->GetLastChar(), ' ' + 4);
    EXPECT_EQ(font->GetLineHeight(), 10);
    EXPECT_STREQ(Font_GetName(index), "__newfont0");

    const CFontDK* fixed = Font_Get(Font_AddSprite(0, 'a', false, 2));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->glyphs.size(), 6u) << "a..e and the space";
    EXPECT_EQ(const_cast<CFontDK*>(fixed)->GetCharShift('c'), 2 + 8);
}

TEST_F(SpriteFontTest, ASpaceBeyondTheFramesLeavesNoSpaceGlyph)
{
    CFontDK* font = Font_Get(Font_AddSpriteExt(0, "ABCDE F", true, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphs.size(), 5u);
    EXPECT_EQ(font->FindGlyph(' '), nullptr);
}

TEST_F(SpriteFontTest, MissingOrEmptySpritesAreRefused)
{
    EXPECT_EQ(Font_AddSprite(7, 'a', true, 0), -1);
    EXPECT_EQ(Font_AddSpriteExt(1, "ab", true, 0), -1);
    EXPECT_EQ(Font_Count(), 0);
    const int32_t index = Font_AddSpriteExt(0, "AB", false, 0);
    EXPECT_FALSE(Font_ReplaceSprite(index, 1, 'a', true, 0));
    EXPECT_EQ(Font_Get(index)->glyphs.size(), 3u) << "the old font is untouched";
    EXPECT_TRUE(Font_ReplaceSpriteExt(index, 0, "XYZW", false, 0));
    EXPECT_NE(Font_Get(index)->FindGlyph('W'), nullptr);
    EXPECT_STREQ(Font_GetName(index), "__newfont0") << "the slot keeps its name";
    EXPECT_FALSE(Font_ReplaceSprite(9, 0, 'a', true, 0));
}

TEST_F(SpriteFontTest, GlyphsDrawTheirFramesAtThePenAndSpacesOnlyAdvance)
{
    g_EngineHooks.graphics.drawSpriteGlyph = RecordGlyph;
    CFontDK* font = Font_Get(Font_AddSpriteExt(0, "ABC", true, 1));
    ASSERT_NE(font, nullptr);
    const uint32_t line[] = {'A', ' ', 'B', '?', 'C', 0};
    font->DrawText(10.0f, 20.0f, line, 0xFFFFFF, 1.0f);
    ASSERT_EQ(g_drawn.size(), 3u) << "no space, nothing for a missing character";
    const float expectedX[] = {10.0f - 1.0f, 10.0f + 4 + 6, 10.0f + 4 + 6 + 6 - 2};
    const int32_t expectedFrame[] = {0, 1, 2};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g_drawn[i].sprite, 0);
        EXPECT_EQ(g_drawn[i].frame, expectedFrame[i]);
        EXPECT_FLOAT_EQ(g_drawn[i].x, expectedX[i]) << i;
        EXPECT_FLOAT_EQ(g_drawn[i].y, 20.0f);
    }
}

} // namespace
