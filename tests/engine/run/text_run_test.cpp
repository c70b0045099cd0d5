// End to end: a writer-built game whose FONT chunk holds one font ("A", a
// 2 x 2 glyph advancing 5, on an all-white TXTR page, so each glyph quad is
// a solid 4 x 4 block with its border) runs through Start_Run on a real
// window and device (offscreen driver). Its object's Create event makes a
// sprite font with Font_AddSprite (three 3 x 3 white frames for "a", "b",
// "c"), as the game makes its fonts; its Draw event calls the built-ins
// through the function table: draw_set_font and draw_text of "AA" left,
// centred and right-aligned in red, a filled and an outlined
// draw_rectangle in blue, and draw_text of "abc" in the sprite font in
// white. The fourth Begin Step reads the window back: the blocks at their
// pen positions, the rectangles, the green background everywhere else.
#include "tests/engine/run/drawn_game_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/sprite_font.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/graphics/display.h"
#include "engine/graphics/font.h"
#include "engine/graphics/present.h"
#include "engine/runtime/room_change.h"
#include "engine/world/instance.h"
#include "tests/engine/core/object_cleanup.h"
#include "tools/datafile/resource_chunks.h"

namespace text_run_test {
namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int32_t kReadAtStep = 4;
constexpr int32_t I1 = 100001;

struct Seen {
    int32_t steps = 0;
    int32_t spriteFont = -1;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
};
Seen g_Seen;

using object_cleanup::Real;
using object_cleanup::Str;

// A built-in called through the table, as compiled code calls it.
void Builtin(const char* name, std::vector<RValue> args)
{
    int32_t index = -1;
    ASSERT_TRUE(Function_FindByName(name, &index)) << name;
    RValue result;
    g_FunctionTable.entries[index].routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    for (RValue& arg : args) RValue_Release(&arg);
}

DKL_FUNCTION(MakeSpriteFont)
{
    g_Seen.spriteFont = Font_AddSprite(0, 'a', false, 1);
    return result;
}

DKL_FUNCTION(DrawTexts)
{
    Builtin("draw_set_colour", {Real(0x0000FF)});
    Builtin("draw_set_font", {Real(0)});
    Builtin("draw_text", {Real(10), Real(10), Str("AA")});
    Builtin("draw_set_halign", {Real(1)});
    Builtin("draw_text", {Real(32), Real(20), Str("AA")});
    Builtin("draw_set_halign", {Real(2)});
    Builtin("draw_text", {Real(60), Real(30), Str("AA")});
    Builtin("draw_set_halign", {Real(0)});
    Builtin("draw_set_colour", {Real(0xFF0000)});
    Builtin("draw_rectangle", {Real(2), Real(36), Real(7), Real(41), Real(0)});
    Builtin("draw_rectangle", {Real(40.5), Real(36.5), Real(45.5), Real(41.5), Real(1)});
    Builtin("draw_set_font", {Real(g_Seen.spriteFont)});
    Builtin("draw_set_colour", {Real(0xFFFFFF)});
    Builtin("draw_text", {Real(20), Real(40), Str("abc")});
    return result;
}

DKL_FUNCTION(CountStepsThenRead)
{
    if (++g_Seen.steps != kReadAtStep) return result;
    GR_D3D_GetDisplaySize(g_Seen.width, g_Seen.height);
    g_Seen.pixels = GR_D3D_ReadScreenPixels(0, 0, g_Seen.width, g_Seen.height);
    Command_GameEnd();
    return result;
}

const CompiledFunctionEntry kRows[] = {{"dkl_Text_Create", MakeSpriteFont, nullptr},
                                       {"dkl_Text_Draw", DrawTexts, nullptr},
                                       {"dkl_Text_BeginStep", CountStepsThenRead, nullptr}};

// Page 0: 8 x 8 opaque white. Entry 0 is the whole page (the font's), entry
// 1 its 3 x 3 corner (every frame of the sprite).
DataFileTextures Textures()
{
    std::vector<uint8_t> blob(16 + 64 * 4, 0xFF);
    const uint32_t header[4] = {0x20574152, 8, 8, 0};
    std::memcpy(blob.data(), header, sizeof header);
    DataFileTextures textures;
    textures.entries = {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}, {0, 0, 3, 3, 0, 0, 3, 3, 3, 3, 0}};
    textures.pages = {{.blob = blob}};
    return textures;
}

DataFileResources Resources()
{
    DataFileResources resources;
    resources.sprites = {{.name = "sGlyphs", .width = 3, .height = 3, .bboxRight = 2, .bboxBottom = 2,
                          .frames = {1, 1, 1}}};
    resources.fonts = {{.name = "fntMain", .fontName = "Blocks", .first = 'A', .last = 'A', .entry = 0,
                        .glyphs = {{.character = 'A', .x = 1, .y = 1, .width = 2, .height = 2, .shift = 5}}}};
    return resources;
}

class TextRunTest : public DrawnGameTest {
protected:
    void SetUp() override
    {
        SetUpGame(kRows, "text_run_test");
        g_Seen = Seen{};
    }

    std::string WriteGame()
    {
        DataFileLayer background{.name = "Background", .id = 1, .type = DataFileLayerType::Background,
                                 .depth = 100, .background = {.colour = kGreen}};
        DataFileLayer instances{.name = "Instances", .id = 2, .type = DataFileLayerType::Instances, .depth = 0,
                                .instanceIds = {I1}};
        DataFileRoom room{.name = "rmText", .width = kWidth, .height = kHeight,
                          .instances = {{.x = 0, .y = 0, .object = 0, .id = I1}},
                          .layers = {background, instances}};
        return DrawnGameTest::WriteGame({.gameName = "textRun", .windowWidth = kWidth, .windowHeight = kHeight},
                                        {DataFileObject{.name = "oText",
                                                        .events = {{EV_CREATE, 0, 0}, {EV_DRAW, 0, 1}, {EV_STEP, 1, 2}}}},
                                        room, kRows, Textures(), Resources());
    }

    // Green, the six red glyph blocks, the blue rectangles (the outline's
    // last corner is its corner point's), the white sprite glyphs.
    static std::vector<uint32_t> Expected()
    {
        const Fill fills[] = {
            {kRed, 9, 9, 13, 13},    {kRed, 14, 9, 18, 13},  // left at (10, 10)
            {kRed, 26, 19, 30, 23},  {kRed, 31, 19, 35, 23}, // centred on 32: width 10
            {kRed, 49, 29, 53, 33},  {kRed, 54, 29, 58, 33}, // right at 60
            {kBlue, 2, 36, 8, 42},                           // filled, far edges inclusive
            // The outline: its far edges take the draw offset (45.5 + 1, 41.5 + 1).
            {kBlue, 40, 36, 47, 37},  {kBlue, 40, 42, 47, 43}, {kBlue, 40, 36, 41, 43}, {kBlue, 46, 36, 47, 43},
            {kWhite, 20, 40, 23, 43}, {kWhite, 24, 40, 27, 43}, {kWhite, 28, 40, 31, 43}, // advance 3 + 1
        };
        return Paint(kWidth, kHeight, kGreen, fills);
    }
};

TEST_F(TextRunTest, GlyphBlocksRectanglesAndSpriteGlyphsLandWhereTheDrawEventPutThem)
{
    std::string printed;
    EXPECT_EQ(RunGame({"-game", WriteGame()}, &printed), 0) << printed;
    EXPECT_GE(g_Seen.spriteFont, 1) << "after the chunk's font";
    ASSERT_EQ(g_Seen.steps, kReadAtStep) << printed;
    ASSERT_EQ(g_Seen.width, kWidth);
    ASSERT_EQ(g_Seen.height, kHeight);
    EXPECT_EQ(Picture(g_Seen.pixels, kWidth), Picture(Expected(), kWidth));
    EXPECT_EQ(Font_Count(), 0) << "shutdown freed the fonts";
}

} // namespace
} // namespace text_run_test
