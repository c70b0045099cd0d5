// The game builder's parts: the shelf packer (no two images overlap, each
// inside its page, an image larger than a page refused), the placeholder
// art (frames of one sprite differ, glyph strips draw their characters, the
// no-hit sprite is empty), the placeholder sounds (told apart), the
// generator's search for written rows, and the generated stub of a row not
// written yet (reports once, answers undefined).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/rvalue.h"
#include "game/game_code.h"
#include "tools/game_build/game_builder.h"
#include "tools/game_build/placeholder_sound.h"

namespace game_build_test {
namespace {

bool Overlap(const PackPlacement& a, std::pair<int32_t, int32_t> as, const PackPlacement& b,
             std::pair<int32_t, int32_t> bs)
{
    return a.page == b.page && a.x < b.x + bs.first && b.x < a.x + as.first && a.y < b.y + bs.second &&
           b.y < a.y + as.second;
}

TEST(GameBuildPack, PlacesEveryImageOnceInsideAPage)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> sizes;
        int32_t pages;
    };
    std::vector<std::pair<int32_t, int32_t>> many;
    for (int32_t i = 0; i < 300; ++i) many.emplace_back(8 + (i * 37) % 120, 4 + (i * 53) % 90);
    const Case cases[] = {
        {"one image the size of the page", {{256, 256}}, 1},
        {"a row that just fills the width", {{100, 10}, {100, 20}, {52, 5}}, 1},
        {"more than one page", {{200, 200}, {200, 200}, {200, 200}}, 3},
        {"many mixed sizes", many, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackResult result;
        ASSERT_TRUE(Art_PackShelves(c.sizes, 256, 0, &result));
        if (c.pages > 0) EXPECT_EQ(result.pageCount, c.pages);
        ASSERT_EQ(result.placements.size(), c.sizes.size());
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            const PackPlacement& p = result.placements[i];
            EXPECT_TRUE(p.page >= 0 && p.page < result.pageCount && p.x >= 0 && p.y >= 0 &&
                        p.x + c.sizes[i].first <= 256 && p.y + c.sizes[i].second <= result.pageHeights[size_t(p.page)])
                << i;
            for (size_t k = i + 1; k < c.sizes.size(); ++k)
                EXPECT_FALSE(Overlap(p, c.sizes[i], result.placements[k], c.sizes[k])) << i << " and " << k;
        }
        EXPECT_GT(result.fillRatio, 0.0);
        EXPECT_LE(result.fillRatio, 1.0);
    }
    PackResult result;
    EXPECT_FALSE(Art_PackShelves({{10, 10}, {257, 4}}, 256, 0, &result));
    EXPECT_FALSE(Art_PackShelves({{255, 10}}, 256, 2, &result)) << "the padding counts";
}

int32_t Opaque(const ArtImage& image)
{
    int32_t count = 0;
    for (uint32_t pixel : image.pixels) count += (pixel >> 24) != 0;
    return count;
}

TEST(GameBuildArt, FramesDifferAndStylesDraw)
{
    GlyphRasteriser glyphs;
    std::string error;
    ASSERT_TRUE(glyphs.Open(GAME_FONT_FILE, &error)) << error;
    for (const char* style : {"ship", "player_shot", "enemy", "enemy_shot", "hazard", "boss_part", "effect", "hud",
                              "menu", "background"}) {
        SCOPED_TRACE(style);
        const ManifestSprite s{.width = 24, .height = 16, .frames = 4, .style = style};
        const ArtImage first = Art_SpriteFrame(s, 0, glyphs), second = Art_SpriteFrame(s, 1, glyphs);
        EXPECT_EQ(first.width, 24);
        EXPECT_EQ(first.height, 16);
        EXPECT_GT(Opaque(first), 0);
        EXPECT_NE(first.pixels, second.pixels);
    }
    const ManifestSprite digits{.width = 8, .height = 12, .frames = 10, .style = "glyphs", .firstCharacter = '0'};
    EXPECT_NE(Art_SpriteFrame(digits, 0, glyphs).pixels, Art_SpriteFrame(digits, 1, glyphs).pixels);
    EXPECT_GT(Opaque(Art_SpriteFrame(digits, 8, glyphs)), 4);
    const ManifestSprite noHit{.width = 1, .height = 1, .frames = 2, .style = "nohit"};
    EXPECT_EQ(Opaque(Art_SpriteFrame(noHit, 1, glyphs)), 0);

    // The PNG of a frame decodes to the same pixels.
    const ArtImage frame = Art_SpriteFrame(ManifestSprite{.width = 9, .height = 7, .style = "enemy"}, 0, glyphs);
    ArtImage decoded;
    ASSERT_TRUE(Art_DecodePng(Art_EncodePng(frame), &decoded));
    EXPECT_EQ(decoded.pixels, frame.pixels);
}

TEST(GameBuildSound, SoundsCanBeToldApart)
{
    const std::vector<int16_t> a = Sound_Placeholder({.index = 3}), b = Sound_Placeholder({.index = 4});
    const std::vector<int16_t> music = Sound_Placeholder({.index = 110, .music = true});
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_NE(music, Sound_Placeholder({.index = 111, .music = true}));
    EXPECT_GT(music.size(), 5 * a.size()) << "music is a loop of seconds, effects are short";
    EXPECT_EQ(a, Sound_Placeholder({.index = 3})) << "the same row gives the same samples";
}

TEST(GameBuildTable, WrittenRowsGetNoStub)
{
    const std::string source = "namespace game {\nDKL_FUNCTION(dkl_Script_iff)\n{\n    return result;\n}\n"
                               "// DKL_FUNCTION(dkl_Script_epoch); only declared below\nDKL_FUNCTION(dkl_Script_epoch);\n}\n";
    EXPECT_EQ(GameBuild_FindWrittenRows(source), std::vector<std::string>{"dkl_Script_iff"});
    GameManifest m;
    m.scripts = {"iff", "epoch"};
    m.rooms = {{.name = "rmFirst", .creationCode = true}};
    const std::string table = GameBuild_TableSource(m, {"dkl_Script_iff"});
    EXPECT_EQ(table.find("GAME_UNWRITTEN(dkl_Script_iff)"), std::string::npos);
    EXPECT_NE(table.find("GAME_UNWRITTEN(dkl_Script_epoch)"), std::string::npos);
    EXPECT_NE(table.find("GAME_UNWRITTEN(dkl_Room_rmFirst_Create)"), std::string::npos);
}

TEST(GameBuildTable, UnwrittenRowReportsOnceAndAnswersUndefined)
{
    const CompiledCodeInfo& info = Game_CodeInfo();
    // The last row: an object event no test runs otherwise.
    const CompiledFunctionEntry& row = info.table[info.functionCount - 1];
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 2; ++i) {
        RValue result;
        RValue_SetReal(&result, 5.0);
        row.function(nullptr, nullptr, &result, 0, nullptr);
        EXPECT_EQ(result.kind, VALUE_UNDEFINED);
    }
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    const std::string line = std::string(row.name) + ": not written yet\n";
    EXPECT_EQ(printed.find(line), printed.rfind(line)) << printed;
    EXPECT_NE(printed.find(line), std::string::npos) << printed;
}

} // namespace
} // namespace game_build_test
