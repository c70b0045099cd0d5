// The draw state through its registered built-ins: alpha clamping and the
// alpha byte of the colour word, colour words keeping the alpha, circle
// precision rounding with its unit-circle tables, alignments, fonts, the
// switches and the anti-aliasing level; the direct entries; and the
// graphics group's registration (counts, shared routines, order).
#include "engine/graphics/draw_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/function_table.h"
#include "engine/core/value_fixture.h"
#include "engine/graphics/font.h"
#include "engine/graphics/graphics_builtins.h"
#include "engine/graphics/text.h"

using namespace value_test;

namespace {

class DrawStateTest : public ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        int32_t index = -1;
        if (!Function_FindByName("draw_set_alpha", &index)) Graphics_RegisterFunctions();
        DrawState_Reset();
        Font_Init();
    }
    void TearDown() override
    {
        Font_FreeAll();
        Text_Shutdown();
        DrawState_Reset();
        ValueTest::TearDown();
    }
};

BuiltinRoutine RoutineOf(const char* name, int32_t* count = nullptr)
{
    int32_t index = -1;
    const char* registered = nullptr;
    BuiltinRoutine routine = nullptr;
    int32_t argc = 0;
    if (!Function_FindByName(name, &index) || !Function_GetInfo(index, &registered, &routine, &argc)) return nullptr;
    if (count) *count = argc;
    return routine;
}

RValue Call(const char* name, std::vector<RValue> args = {})
{
    BuiltinRoutine routine = RoutineOf(name);
    if (!routine) {
        ADD_FAILURE() << name << " is not registered";
        return RValue();
    }
    BuiltinNameScope scope(name);
    RValue result;
    routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    return result;
}

} // namespace

TEST_F(DrawStateTest, AlphaIsClampedTruncatedAndTopsTheColourWord)
{
    const struct {
        double alpha;
        uint32_t stored;
    } cases[] = {{2, 255}, {1, 255}, {0.5, 127}, {0.999, 254}, {0.0039, 0}, {0, 0}, {-1, 0},
                 {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        Call("draw_set_colour", {Real(0x123456)});
        Call("draw_set_alpha", {Real(c.alpha)});
        EXPECT_EQ(g_DrawState.alpha, c.stored) << c.alpha;
        EXPECT_EQ(DrawState_GetColourWord(), c.stored << 24 | 0x123456u) << c.alpha;
        EXPECT_EQ(Call("draw_get_alpha").val, double(float(c.stored) / 255.0f)) << c.alpha;
    }
}

TEST_F(DrawStateTest, ColourWordsKeepTheAlpha)
{
    EXPECT_EQ(DrawState_GetColourWord(), 0xFF000000u) << "black, opaque at start";
    Call("draw_set_alpha", {Real(0)});
    Call("draw_set_colour", {Real(0xFFFFFF)});
    EXPECT_EQ(DrawState_GetColourWord(), 0x00FFFFFFu);

    const struct {
        const char* setter;
        double colour;
        uint32_t word;
        double read;
    } cases[] = {
        {"draw_set_colour", 0x0000FF, 0x3F0000FF, 0x0000FF},
        {"draw_set_color", double(int32_t(0xAB123456)), 0x3F123456, 0x123456}, // the top byte is dropped
        {"draw_set_colour", -1, 0x3FFFFFFF, 0xFFFFFF},
    };
    Call("draw_set_alpha", {Real(0.25)});
    for (const auto& c : cases) {
        Call(c.setter, {Real(c.colour)});
        EXPECT_EQ(DrawState_GetColourWord(), c.word) << c.colour;
        EXPECT_EQ(Call("draw_get_colour").val, c.read) << c.colour;
        EXPECT_EQ(Call("draw_get_color").val, c.read) << c.colour;
    }
    Direct_draw_set_colour(0x00FF00);
    EXPECT_EQ(DrawState_GetColourWord(), 0x3F00FF00u);
}

TEST_F(DrawStateTest, CirclePrecisionIsAMultipleOfFourFrom4To64)
{
    EXPECT_EQ(Call("draw_get_circle_precision").val, 24);
    const struct {
        double n;
        int32_t stored;
    } cases[] = {{30, 28}, {3, 4}, {100, 64}, {4, 4}, {5, 4}, {7, 4}, {8, 8}, {63, 60}, {64, 64}, {65, 64},
                 {-7, 4}, {0, 4}, {31.9, 28}};
    for (const auto& c : cases) {
        Call("draw_set_circle_precision", {Real(c.n)});
        EXPECT_EQ(Call("draw_get_circle_precision").val, c.stored) << c.n;
    }

    // The tables hold N + 1 points round the unit circle, the last on the first.
    for (int32_t n : {4, 24, 64}) {
        Draw_SetCirclePrecision(n);
        for (int32_t i = 0; i <= n; ++i) {
            const double angle = 2 * 3.14159265358979 * i / n;
            EXPECT_NEAR(g_DrawState.circleCos[i], std::cos(angle), 1e-6) << n << " " << i;
            EXPECT_NEAR(g_DrawState.circleSin[i], std::sin(angle), 1e-6) << n << " " << i;
        }
    }
}

TEST_F(DrawStateTest, AlignmentsStoreOnlyOneAndTwo)
{
    const struct {
        double value;
        double stored;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {5, 0}, {-1, 0}, {1.9, 1}};
    for (const auto& c : cases) {
        Call("draw_set_halign", {Real(c.value)});
        Call("draw_set_valign", {Real(c.value)});
        EXPECT_EQ(Call("draw_get_halign").val, c.stored) << c.value;
        EXPECT_EQ(Call("draw_get_valign").val, c.stored) << c.value;
    }
    Direct_draw_set_halign(2);
    Direct_draw_set_valign(7);
    EXPECT_EQ(g_DrawState.halign, HALIGN_RIGHT);
    EXPECT_EQ(g_DrawState.valign, VALIGN_TOP);
}

TEST_F(DrawStateTest, FontsThatDoNotExistBecomeMinusOne)
{
    EXPECT_EQ(Call("draw_get_font").val, -1);
    Call("draw_set_font", {Real(3)});
    EXPECT_EQ(Call("draw_get_font").val, -1) << "an empty font table";
    for (int i = 0; i < 4; ++i) Font_Append(std::make_unique<CFontDK>());
    Call("draw_set_font", {Real(3)});
    EXPECT_EQ(Call("draw_get_font").val, 3);
    Direct_draw_set_font(4);
    EXPECT_EQ(g_DrawState.font, -1);
}

TEST_F(DrawStateTest, SwitchesAndAntialiasLevel)
{
    Call("shader_enable_corner_id", {Real(1)});
    EXPECT_TRUE(DrawState_CornerIds());
    Call("draw_enable_drawevent", {Real(0)});
    EXPECT_FALSE(g_DrawState.drawingEnabled);
    Call("draw_enable_swf_aa", {Real(0.6)});
    EXPECT_TRUE(g_DrawState.swfAntialias);
    const struct {
        double level;
        double stored;
    } cases[] = {{2, 1}, {-1, 0}, {0.25, 0.25}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        Call("draw_set_swf_aa_level", {Real(c.level)});
        EXPECT_EQ(Call("draw_get_swf_aa_level").val, c.stored) << c.level;
    }
}

TEST_F(DrawStateTest, DirectMakeColourRgbWrapsWithoutMasking)
{
    EXPECT_EQ(Direct_make_colour_rgb(300, 0, 0), 300);
    EXPECT_EQ(Direct_make_colour_rgb(255, 255, 256), 0x100FFFF);
    EXPECT_EQ(Direct_make_colour_rgb(0, 0, 40000), int32_t(40000u * 65536u));
    EXPECT_EQ(Direct_make_colour_rgb(-1, 0, 0), -1);
}

TEST_F(DrawStateTest, RegistrationCountsSharedRoutinesAndOrder)
{
    const struct {
        const char* name;
        int32_t count;
    } counts[] = {
        {"draw_enable_drawevent", 1}, {"draw_set_colour", 1},           {"draw_get_alpha", 0},
        {"make_colour_hsv", 3},       {"merge_colour", 3},              {"colour_get_value", 1},
        {"draw_set_circle_precision", 1}, {"draw_get_font", 0},         {"draw_set_valign", 1},
        {"shader_enable_corner_id", 1}, {"surface_create", 2},          {"surface_copy_part", 8},
        {"draw_surface_general", 15}, {"draw_get_swf_aa_level", 0},
    };
    for (const auto& c : counts) {
        int32_t count = -9;
        EXPECT_NE(RoutineOf(c.name, &count), nullptr) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
    }
    const char* pairs[][2] = {{"draw_set_color", "draw_set_colour"}, {"draw_get_color", "draw_get_colour"},
                              {"make_color_rgb", "make_colour_rgb"}, {"color_get_hue", "colour_get_hue"},
                              {"merge_color", "merge_colour"}};
    for (const auto& pair : pairs) EXPECT_EQ(RoutineOf(pair[0]), RoutineOf(pair[1])) << pair[1];

    // The families in their fixed order, each "color" name before its "colour" twin.
    const char* order[] = {"draw_enable_drawevent", "draw_set_color", "draw_set_colour", "draw_get_alpha",
                           "make_color_rgb",        "make_colour_rgb", "merge_colour",    "draw_get_circle_precision",
                           "draw_set_circle_precision", "draw_get_font", "draw_set_valign",
                           "shader_enable_corner_id", "surface_create", "surface_copy_part", "draw_enable_swf_aa",
                           "draw_get_swf_aa_level"};
    int32_t previous = -1;
    for (const char* name : order) {
        int32_t index = -1;
        ASSERT_TRUE(Function_FindByName(name, &index)) << name;
        EXPECT_GT(index, previous) << name;
        previous = index;
    }
    const int32_t first = [] {
        int32_t i = -1;
        Function_FindByName("draw_enable_drawevent", &i);
        return i;
    }();
    // Without the rows of the layers above (draw_path, the sprite family).
    EXPECT_EQ(previous - first + 1, 1 + 6 + 18 + (14 + 18 + 2 + 9) + 6 + 16 + 1 + 28 + 3)
        << "every entry of the pass, in one run";
}

TEST_F(DrawStateTest, RealArrays)
{
    RValue result;
    const double values[3] = {1.5, -2, 0};
    CreateRealArray(&result, 3, values);
    ASSERT_EQ(result.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(result.pArray->length, 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result.pArray->items[i].Kind(), uint32_t(VALUE_REAL));
        EXPECT_EQ(result.pArray->items[i].val, values[i]);
    }
    const MixedArrayItem items[2] = {{"uv", 0}, {nullptr, 0.25}};
    CreateMixedArray(&result, 2, items);
    ASSERT_EQ(result.pArray->length, 2);
    EXPECT_STREQ(result.pArray->items[0].pRefString->Get(), "uv");
    EXPECT_EQ(result.pArray->items[1].val, 0.25);
    RValue_Release(&result);
}
