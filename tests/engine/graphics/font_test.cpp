// Fonts: the FONT chunk as the writer lays it out (both entry layouts, float
// sizes, unsorted glyphs, refused counts and offsets), the font table's
// lookups, glyph fallback to U+25AF, fonts from a font file (DejaVu Sans
// Mono from Debian's fonts-dejavu-core) with their glyph cache; then pixels
// on the 8 x 8 GPU rig: a chunk glyph with its border and a FreeType "I".
#include "engine/graphics/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_variables.h"
#include "engine/data/gen8.h"
#include "engine/graphics/camera_view.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/glyph_cache.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/texture_chunks.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/vertex_batch.h"
#include "tests/engine/files/file_sandbox_fixture.h"
#include "tests/engine/graphics/batch_queue.h"
#include "tests/engine/graphics/gpu_backend_test_rig.h"
#include "tests/engine/graphics/resource_chunk_loader.h"
#include "tools/datafile/resource_chunks.h"

namespace {

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// One FONT font on entry 0 of a 2 x 2 page; glyphs given out of order.
DataFileFont ChunkFont(const char* name)
{
    DataFileFont font{.name = name, .fontName = "Arial", .size = 14.0f, .bold = true, .first = 65, .charset = 1,
                      .antialiasByte = 3, .last = 90, .entry = 0, .scaleX = 2.0f, .scaleY = 0.5f,
                      .ascenderOffset = 3};
    font.glyphs = {{.character = 'B', .width = 4, .height = 9, .shift = 5},
                   {.character = 'A', .width = 3, .height = 12, .shift = 6, .kerning = {{'B', -1}}},
                   {.character = 'C', .width = 2, .height = 7, .shift = 4}};
    return font;
}

std::vector<uint8_t> WriteFonts(const std::vector<DataFileFont>& fonts, uint8_t formatVersion)
{
    DataFileTextures textures;
    textures.entries = {{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, 0}};
    textures.pages = {{.blob = RawWhitePage2x2()}};
    DataFileResources resources;
    resources.fonts = fonts;
    resources.formatVersion = formatVersion;
    DataFileWriter writer;
    writer.Gen8({.formatVersion = formatVersion});
    DataFile_AddTextureChunks(writer, textures);
    DataFile_AddResourceChunks(writer, resources, textures);
    return DataFile_FinishWithResources(writer, textures, resources);
}

const char* LoadFonts(std::vector<uint8_t>& file)
{
    return ReadChunks(file, {{"TPAG", TexturePageEntries_LoadChunk},
                             {"TXTR", TexturePages_LoadChunk},
                             {"FONT", Font_LoadChunk}});
}

std::vector<uint32_t> Line(const char* text)
{
    std::vector<uint32_t> line(text, text + std::strlen(text));
    line.push_back(0);
    return line;
}

class FontTest : public testing::Test {
protected:
    void SetUp() override
    {
        GR_Batch_SetDevice(nullptr);
        GrowBatchStaging();
        DrawState_Reset();
        Font_Init();
        m_format = g_GameHeader.formatVersion;
    }
    void TearDown() override
    {
        GR_Batch_Flush();
        Font_FreeAll();
        TextureChunks_Reset();
        g_GameHeader.formatVersion = m_format;
    }

private:
    uint8_t m_format = 0;
};

TEST_F(FontTest, ChunkEntriesReadInBothLayouts)
{
    struct Case {
        uint8_t format;
        bool floatSize;
        int32_t ascender;
    };
    for (const Case c : {Case{15, false, 0}, Case{17, false, 3}, Case{17, true, 3}, Case{16, true, 0}}) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << (c.floatSize ? ", float size" : ""));
        g_GameHeader.formatVersion = c.format;
        DataFileFont written = ChunkFont("fntMain");
        written.sizeAsFloat = c.floatSize;
        written.size = c.floatSize ? 10.5f : 14.0f;
        std::vector<uint8_t> file = WriteFonts({written}, c.format);
        ASSERT_EQ(LoadFonts(file), nullptr);
        CFontDK* font = Font_Get(0);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(Font_GetName(0), std::string("fntMain"));
        EXPECT_EQ(font->name, "Arial");
        EXPECT_FLOAT_EQ(font->GetSize(), written.size);
        EXPECT_EQ(font->ascenderOffset, c.ascender);
        EXPECT_TRUE(font->IsBold());
        EXPECT_EQ(font->GetFirstChar(), 65);
        EXPECT_EQ(font->charset, 1);
        EXPECT_EQ(font->antialias, 2);
        EXPECT_EQ(font->GetLastChar(), 90);
        EXPECT_FLOAT_EQ(font->scaleX, 2.0f);
        ASSERT_EQ(font->glyphs.size(), 3u);
        // Sorted for the binary search; the kerning pairs stay in the data.
        EXPECT_EQ(font->glyphs[0]->character, 'A');
        EXPECT_EQ(font->glyphs[0]->kerningCount, 1);
        EXPECT_EQ(font->GetCharShift('B'), 5);
        EXPECT_EQ(font->GetLineHeight(), 6) << "the tallest glyph, 12, times 0.5";
        EXPECT_EQ(font->GetTextWidth(Line("ABC").data()), 30) << "(6 + 5 + 4) x 2";
        ASSERT_NE(font->atlas, nullptr);
        EXPECT_EQ(font->atlas->texture, TexturePages_GetSlots()[0]);
        Font_Init();
    }
}

TEST_F(FontTest, BadCountsAndOffsetsRefuseTheFile)
{
    g_GameHeader.formatVersion = 15;
    struct Case {
        const char* name;
        size_t field; // bytes from the entry's start
        uint32_t value;
        const char* fault;
    };
    const Case cases[] = {
        {"glyph count", 40, 0x10000000u, "count too large for the chunk"},
        {"odd glyph offset", 44, 1, "font glyph outside the file or misaligned"},
        {"glyph past the file", 44, 0x7FFFFFF0u, "offset past the end of the file"},
        {"entry past the file", SIZE_MAX, 0x7FFFFFF0u, "offset past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = WriteFonts({ChunkFont("fnt")}, 15);
        const size_t chunk = ChunkStart(file, "FONT");
        uint32_t entry = 0;
        std::memcpy(&entry, file.data() + chunk + 4, 4);
        const size_t at = c.field == SIZE_MAX ? chunk + 4 : entry + c.field;
        std::memcpy(file.data() + at, &c.value, 4);
        const char* fault = LoadFonts(file);
        ASSERT_NE(fault, nullptr);
        EXPECT_STREQ(fault, c.fault);
        EXPECT_EQ(Font_Count(), 0) << "nothing of a refused chunk is kept";
    }
    // A kerning count that runs past the file.
    std::vector<uint8_t> file = WriteFonts({ChunkFont("fnt")}, 15);
    const size_t chunk = ChunkStart(file, "FONT");
    uint32_t entry = 0, glyph = 0;
    std::memcpy(&entry, file.data() + chunk + 4, 4);
    std::memcpy(&glyph, file.data() + entry + 44, 4);
    const uint16_t kerning = 0xFFFF;
    std::memcpy(file.data() + glyph + 14, &kerning, 2);
    EXPECT_STREQ(LoadFonts(file), "count too large for the chunk");
}

TEST_F(FontTest, FindSkipsEmptySlotsAndDeletedSlotsStay)
{
    g_GameHeader.formatVersion = 15;
    DataFileFont empty;
    empty.empty = true;
    std::vector<uint8_t> file = WriteFonts({empty, ChunkFont("fnt"), ChunkFont("fnt")}, 15);
    ASSERT_EQ(LoadFonts(file), nullptr);
    EXPECT_EQ(Font_Count(), 3);
    EXPECT_EQ(Font_CountLoaded(), 2);
    EXPECT_FALSE(Font_Exists(0));
    EXPECT_STREQ(Font_GetName(0), "<undefined>");
    EXPECT_EQ(Font_Find("fnt"), 1);
    EXPECT_TRUE(Font_Delete(1));
    EXPECT_FALSE(Font_Delete(1));
    EXPECT_EQ(Font_Find("fnt"), 2);
    EXPECT_EQ(Font_Find("nope"), -1);
    EXPECT_EQ(Font_Append(std::make_unique<CFontDK>()), 3) << "a deleted slot is not reused";
    EXPECT_STREQ(Font_GetName(3), "__newfont3");
    auto invalid = std::make_unique<CFontDK>();
    invalid->valid = false;
    EXPECT_EQ(Font_Append(std::move(invalid)), -1);
    EXPECT_EQ(Font_Count(), 4);
}

TEST_F(FontTest, MissingCharactersShowTheBoxGlyphOrNothing)
{
    const int32_t slot = Texture_AddBlank(16, 16, false);
    CTexture* texture = Texture_GetRecord(slot);
    for (const bool withBox : {true, false}) {
        SCOPED_TRACE(withBox ? "with U+25AF" : "without U+25AF");
        CFontDK font;
        std::vector<FontGlyph> glyphs = {{'a', 1, 1, 4, 4, 5, 0, 0}};
        if (withBox) glyphs.push_back({uint16_t(FONT_MISSING_GLYPH), 1, 1, 4, 4, 7, 0, 0});
        font.SetOwnedGlyphs(glyphs);
        font.SortGlyphs();
        font.textureSlot = slot;
        EXPECT_EQ(font.GetTextWidth(Line("a?a").data()), withBox ? 17 : 10);
        GR_Batch_Flush();
        font.DrawText(0.0f, 0.0f, Line("a?a").data(), 0xFFFFFF, 1.0f);
        const auto queued = QueuedVertices<VertexTextured>(PR_TRIANGLELIST, texture, VF_TEXTURED);
        ASSERT_EQ(queued.size(), withBox ? 18u : 12u);
        EXPECT_FLOAT_EQ(queued[queued.size() - 6].x, withBox ? 11.0f : 4.0f) << "the last glyph's left, border included";
        font.textureSlot = -1; // the slot is the test's
    }
    Texture_FreeSlot(slot);
}

// "aa" of a font whose 'a' is 8 x 8 advancing 10, on a 16 x 16 slot.
class FontLineTest : public FontTest {
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        font.SetOwnedGlyphs({{'a', 1, 1, 8, 8, 10, 0, 0}});
        font.SortGlyphs();
        font.textureSlot = Texture_AddBlank(16, 16, false);
    }
    std::vector<VertexTextured> Queued()
    {
        return QueuedVertices<VertexTextured>(PR_TRIANGLELIST, Texture_GetRecord(font.textureSlot), VF_TEXTURED);
    }
    CFontDK font;
};

TEST_F(FontLineTest, TurnedLinesRunAlongTheAngle)
{
    font.DrawTextTransformed(10.0f, 50.0f, Line("aa").data(), 1.0f, 1.0f, 90.0f, 0xFFFFFF, 1.0f);
    const std::vector<VertexTextured> v = Queued();
    ASSERT_EQ(v.size(), 12u);
    // Corners TL, TR, BR of each quad: the glyph's top edge points up the screen.
    const float expected[2][3][2] = {{{9, 49}, {9, 39}, {19, 39}}, {{9, 39}, {9, 29}, {19, 29}}};
    for (int q = 0; q < 2; ++q) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(v[size_t(6 * q + k)].x, expected[q][k][0], 1e-4) << q << " " << k;
            EXPECT_NEAR(v[size_t(6 * q + k)].y, expected[q][k][1], 1e-4) << q << " " << k;
        }
    }
}

TEST_F(FontLineTest, GradientsRunAcrossTheLine)
{
    constexpr uint32_t red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00;
    font.DrawTextColour(0.0f, 0.0f, Line("aa").data(), red, blue, green, green, 1.0f);
    const std::vector<VertexTextured> v = Queued();
    ASSERT_EQ(v.size(), 12u);
    // The top-left and top-right corner of each glyph: the vertex with the
    // smallest y at the smallest and the largest x.
    auto corner = [&](int quad, bool right) {
        const VertexTextured* best = &v[size_t(6 * quad)];
        for (int k = 0; k < 6; ++k) {
            const VertexTextured& c = v[size_t(6 * quad + k)];
            if (c.y < best->y || (c.y == best->y && (right ? c.x > best->x : c.x < best->x))) best = &c;
        }
        return best->colour & 0xFFFFFFu;
    };
    EXPECT_EQ(corner(0, false), red);
    EXPECT_EQ(corner(0, true), Colour_Merge(red, blue, 0.5f));
    EXPECT_EQ(corner(1, false), Colour_Merge(red, blue, 0.5f));
    EXPECT_EQ(corner(1, true), blue);
}

// ---- Font files ----------------------------------------------------------------

class FontFileTest : public file_test::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        GR_Batch_SetDevice(nullptr);
        Font_Init();
        ASSERT_TRUE(std::filesystem::exists(kDejaVu)) << "fonts-dejavu-core (tools/deps.sh)";
        std::filesystem::copy_file(kDejaVu, game / "mono.ttf");
    }
    void TearDown() override
    {
        GR_Batch_Flush();
        Font_FreeAll();
        Font_SetAddAntialias(true);
        SandboxTest::TearDown();
    }
};

TEST_F(FontFileTest, AddKeepsTheRangeInBytesAndGivesEveryCharacterARecord)
{
    const int32_t index = Font_Add("mono.ttf", 12.0f, false, true, -5, 300);
    ASSERT_GE(index, 0) << Console();
    const CFontDK* font = Font_Get(index);
    EXPECT_EQ(font->GetFirstChar(), 0);
    EXPECT_EQ(font->GetLastChar(), 255);
    EXPECT_TRUE(font->IsItalic());
    EXPECT_EQ(font->antialias, 3);
    EXPECT_STREQ(Font_GetName(index), ("__newfont" + std::to_string(index)).c_str());
    EXPECT_GT(font->glyphs.size(), 256u) << "every character below U+10000, not only first..last";
    EXPECT_TRUE(std::is_sorted(font->glyphs.begin(), font->glyphs.end(),
                               [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; }));
    EXPECT_TRUE(Texture_Exists(font->textureSlot));
    EXPECT_EQ(font->GetTexture(), intptr_t(font->textureSlot));
    Font_SetAddAntialias(false);
    EXPECT_EQ(Font_Get(Font_Add("mono.ttf", 12.0f, false, false, 32, 127))->antialias, 0);
}

TEST_F(FontFileTest, FailuresPrintAndGiveMinusOne)
{
    EXPECT_EQ(Font_Add("missing.ttf", 12.0f, false, false, 32, 127), -1);
    EXPECT_NE(Console().find("FreeType :: unable to find font file missing.ttf\n"), std::string::npos);
    file_test::WriteAll(game / "junk.ttf", "not a font");
    EXPECT_EQ(Font_Add("junk.ttf", 12.0f, false, false, 32, 127), -1);
    EXPECT_NE(Console().find(":: Unable to open font file junk.ttf\n"), std::string::npos);
    g_ClassicGameValues.fontTexturePageSize = 8;
    EXPECT_EQ(Font_Add("mono.ttf", 12.0f, false, false, 32, 127), -1) << "no cell fits an 8 x 8 page";
    EXPECT_NE(Console().find("cannot hold one glyph of mono.ttf"), std::string::npos);
    EXPECT_EQ(Font_Count(), 0) << "failed fonts leave no slot";
}

TEST_F(FontFileTest, ReusingACellOfThisFrameFlushesFirst)
{
    g_ClassicGameValues.fontTexturePageSize = 64;
    const int32_t index = Font_Add("mono.ttf", 12.0f, false, false, 32, 127);
    ASSERT_GE(index, 0) << Console();
    CFontDK* font = Font_Get(index);
    const int32_t cells = font->file->cache.CellCount();
    ASSERT_GT(cells, 1);
    ASSERT_LT(cells, 20);
    std::vector<uint32_t> line;
    for (int32_t k = 0; k < cells + 5; ++k) line.push_back(uint32_t('A' + k));
    line.push_back(0);
    const uint64_t before = Font_TestCacheFlushes();
    font->DrawText(0.0f, 0.0f, line.data(), 0xFFFFFF, 1.0f);
    EXPECT_EQ(Font_TestCacheFlushes() - before, 5u) << "once per reused cell";
    CameraView_NextFrame();
    font->DrawText(0.0f, 0.0f, Line("abcde").data(), 0xFFFFFF, 1.0f);
    EXPECT_EQ(Font_TestCacheFlushes() - before, 5u) << "cells of an earlier frame are reused without a flush";
    // An evicted glyph is rendered again when looked up.
    const FontGlyph* first = font->FindGlyph('A');
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->x, -1);
}

// ---- Pixels --------------------------------------------------------------------

constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFF0000FFu;

class FontPixelTest : public GpuBackendTest {
protected:
    void SetUp() override
    {
        GpuBackendTest::SetUp();
        if (HasFatalFailure()) return;
        DrawState_Reset();
        Font_Init();
    }
    void TearDown() override
    {
        Font_FreeAll();
        GpuBackendTest::TearDown();
    }
};

TEST_F(FontPixelTest, AChunkGlyphIsRedExactlyOnItsTexelsAndBorder)
{
    // An 8 x 8 page: texels (1..4, 1..4) opaque white (the 2 x 2 glyph at
    // (2, 2) and its border), the rest transparent.
    std::vector<uint32_t> texels(64, 0x00FFFFFFu);
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x) texels[size_t(y * 8 + x)] = 0xFFFFFFFFu;
    const int32_t page = Texture_AddFromPixels(8, 8, texels.data(), uint32_t(texels.size() * 4));
    TPageEntry entry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)};
    CFontDK font;
    font.SetOwnedGlyphs({{'A', 2, 2, 2, 2, 3, 0, 0}});
    font.SortGlyphs();
    font.atlas = &entry;
    font.DrawText(1.0f, 1.0f, Line("A").data(), 0x0000FF, 1.0f);
    const std::vector<uint32_t> pixels = Pixels();
    std::vector<uint32_t> expected(64, kBlack);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) expected[size_t(y * 8 + x)] = kRed;
    EXPECT_EQ(Picture(pixels, kSize), Picture(expected, kSize));
    Texture_FreeSlot(page);
}

TEST_F(FontPixelTest, AFreeTypeCapitalILandsInItsColumn)
{
    file_test::ScopedSandbox sandbox;
    std::filesystem::copy_file(kDejaVu, sandbox.game / "mono.ttf");
    const int32_t index = Font_Add("mono.ttf", 5.0f, false, false, 32, 127);
    ASSERT_GE(index, 0);
    CFontDK* font = Font_Get(index);
    const FontGlyph* glyph = font->FindGlyph('I');
    ASSERT_NE(glyph, nullptr);
    ASSERT_LE(glyph->width + glyph->offset, kSize);
    font->DrawText(0.0f, 0.0f, Line("I").data(), 0xFFFFFF, 1.0f);
    const std::vector<uint32_t> pixels = Pixels();
    int lit = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if ((pixels[size_t(y * kSize + x)] & 0xFFFFFFu) == 0) continue;
            ++lit;
            EXPECT_GE(x, glyph->offset) << x << ", " << y;
            EXPECT_LT(x, glyph->offset + glyph->width) << x << ", " << y;
        }
    }
    EXPECT_GT(lit, 2) << Picture(pixels, kSize);
}

} // namespace
