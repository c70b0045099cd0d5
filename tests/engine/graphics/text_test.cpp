// Text layout: the splitter's newline, "#" and wrapping rules as a table,
// the unable-to-fit line, vertical alignment and the measures, with a test
// font whose every glyph advances 10 and is 15 high; the fallback to the
// built-in font and the state reset. The batch has no device: the queued
// vertices are read from its staging block.
#include "engine/graphics/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/draw_state.h"
#include "engine/graphics/font.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/vertex_batch.h"
#include "tests/engine/graphics/batch_queue.h"

namespace {

constexpr int16_t kAdvance = 10, kHeight = 15;

// Glyphs for 1..126, each 8 x 15 advancing 10 ("~" 30), on a blank texture
// of its own.
std::unique_ptr<CFontDK> TestFont()
{
    auto font = std::make_unique<CFontDK>();
    std::vector<FontGlyph> glyphs;
    for (uint16_t c = 1; c < 127; ++c) glyphs.push_back({c, 1, 1, 8, kHeight, int16_t(c == '~' ? 30 : kAdvance), 0, 0});
    font->SetOwnedGlyphs(std::move(glyphs));
    font->SortGlyphs();
    font->textureSlot = Texture_AddBlank(16, 16, false);
    return font;
}

std::string Narrow(const uint32_t* line)
{
    std::string out;
    for (; *line; ++line) out.push_back(char(*line));
    return out;
}

std::vector<std::string> Split(std::string text, int32_t wrap)
{
    TextLines lines;
    Text_SplitLines(&text, wrap, &lines);
    std::vector<std::string> out;
    for (const uint32_t* line : lines.lines) out.push_back(Narrow(line));
    return out;
}

// Every vertex queued since the last flush (one triangle-list batch).
std::vector<VertexTextured> Queued(CTexture* texture)
{
    return QueuedVertices<VertexTextured>(PR_TRIANGLELIST, texture, VF_TEXTURED);
}

class TextTest : public testing::Test {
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

TEST_F(TextTest, SplitterRules)
{
    struct Case {
        const char* name;
        const char* text;
        bool version2;
        int32_t wrap;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"hash breaks the line in old data", "a#b", false, -1, {"a", "b"}},
        {"hash is a character with the flag", "a#b", true, -1, {"a#b"}},
        {"backslash hash is one hash", "a\\#b", false, -1, {"a#b"}},
        {"CR LF CR LF is one empty line", "a\r\n\r\nb", true, -1, {"a", "", "b"}},
        {"LF CR pairs as well", "a\n\rb", true, -1, {"a", "b"}},
        {"a trailing newline adds no line", "a\n", true, -1, {"a"}},
        {"a leading newline is an empty line", "\nab", true, -1, {"", "ab"}},
        {"empty text", "", true, -1, {}},
        {"a sum equal to the width stays", "aa bb cc", true, 50, {"aa bb", "cc"}},
        {"breaks at the last space", "aa bbb", true, 50, {"aa", "bbb"}},
        {"never at a tab", "aa\tbbb cc", true, 50, {"aa\tbbb", "cc"}},
        {"a long word stays whole", "abcdefgh ij", true, 30, {"abcdefgh", "ij"}},
        {"spaces before a wrap are trimmed", "ab   cd", true, 50, {"ab", "cd"}},
        {"spaces before a newline stay", "ab  \ncd", true, 100, {"ab  ", "cd"}},
        {"wrapping keeps the CR LF rule", "a\r\nb", true, 100, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game_Version2Flag = c.version2;
        EXPECT_EQ(Split(c.text, c.wrap), c.lines);
    }
}

TEST_F(TextTest, AWidthThatHoldsNothingPrintsAndDrawsNothing)
{
    testing::internal::CaptureStdout();
    Text_Draw(0.0f, 0.0f, "ab cd", -1, 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("string \"ab cd\" with width 0 - unable to fit\ncallstack - \n"), std::string::npos)
        << printed;
    EXPECT_EQ(GR_Batch_Queued(), 0);
    // Lines cut before the line that cannot fit stay.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Split("ab\n~c\nd", 20), std::vector<std::string>{"ab"});
    testing::internal::GetCapturedStdout();
}

TEST_F(TextTest, MiddleAlignmentMovesUpByHalfTheLinesTruncated)
{
    Text_SetVAlign(VALIGN_MIDDLE);
    Text_Draw(0.0f, 100.0f, "a\nb\nc", -1, -1);
    const std::vector<VertexTextured> v = Queued(FontTexture());
    ASSERT_EQ(v.size(), 18u);
    EXPECT_FLOAT_EQ(v[0].y, 100.0f - 22.0f - 1.0f) << "45 / 2 truncated, then the glyph's 1-texel border";
    EXPECT_FLOAT_EQ(v[6].y, 100.0f - 22.0f - 1.0f + 15.0f);
    GR_Batch_Flush();
    Text_SetVAlign(VALIGN_BOTTOM);
    Text_SetHAlign(HALIGN_RIGHT);
    Text_Draw(100.0f, 100.0f, "ab", -1, -1);
    const std::vector<VertexTextured> right = Queued(FontTexture());
    ASSERT_EQ(right.size(), 12u);
    EXPECT_FLOAT_EQ(right[0].x, 100.0f - 20.0f - 1.0f);
    EXPECT_FLOAT_EQ(right[0].y, 100.0f - 15.0f - 1.0f);
}

TEST_F(TextTest, MeasuresFollowTheLines)
{
    EXPECT_EQ(Text_MeasureHeight("", -1, -1), 0);
    EXPECT_EQ(Text_MeasureHeight("a\nb", -1, -1), 2 * kHeight);
    EXPECT_EQ(Text_MeasureHeight("a\nb", 4, -1), kHeight + 4) << "the line height plus one separation";
    EXPECT_EQ(Text_MeasureHeight("a\nb\n", -1, -1), Text_MeasureHeight("a\nb", -1, -1));
    EXPECT_EQ(Text_MeasureWidth("abc\nd", -1, -1), 3 * kAdvance);
    EXPECT_EQ(Text_MeasureWidth("aa bbb", -1, 50), 3 * kAdvance);
}

TEST_F(TextTest, ADeletedFontFallsBackToTheBuiltInFont)
{
    EXPECT_EQ(Text_MeasureWidth("ab", -1, -1), 2 * kAdvance);
    ASSERT_TRUE(Font_Delete(font));
    EXPECT_EQ(Text_GetFont(), font) << "the index stays; it is simply not used";
    EXPECT_EQ(Text_MeasureWidth("ab", -1, -1), 18) << "the built-in font advances 9";
    Text_SetFont(font);
    EXPECT_EQ(Text_GetFont(), -1);
}

TEST_F(TextTest, ResetStateRestoresTheDefaults)
{
    Text_SetHAlign(HALIGN_CENTRE);
    Text_SetVAlign(7);
    EXPECT_EQ(Text_GetVAlign(), VALIGN_TOP);
    DrawState_SetAlpha(0.5f);
    g_DrawState.defaultColour = 0xFF123456u;
    Text_ResetState();
    EXPECT_EQ(Text_GetFont(), -1);
    EXPECT_EQ(Text_GetHAlign(), HALIGN_LEFT);
    EXPECT_EQ(DrawState_GetColourWord(), 0xFF123456u);
    EXPECT_EQ(g_DrawState.alpha, 255u);
}

} // namespace
