// Colour conversions: HSV to packed colours and back through the registered
// colour built-ins (both spellings), with the wrap of hue 255, clamping,
// rounding of channels, fractional hues and a round trip over every hue.
#include "engine/graphics/colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/function_table.h"
#include "engine/core/value_fixture.h"
#include "engine/graphics/graphics_builtins.h"

using namespace value_test;

namespace {

class ColourTest : public ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        int32_t index = -1;
        if (!Function_FindByName("make_colour_hsv", &index)) Graphics_RegisterFunctions();
    }
};

double Call(const char* name, std::vector<RValue> args)
{
    int32_t index = -1;
    const char* registered = nullptr;
    BuiltinRoutine routine = nullptr;
    int32_t count = 0;
    if (!Function_FindByName(name, &index) || !Function_GetInfo(index, &registered, &routine, &count)) {
        ADD_FAILURE() << name << " is not registered";
        return -1;
    }
    BuiltinNameScope scope(name);
    RValue result;
    routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_REAL)) << name;
    return result.val;
}

} // namespace

TEST_F(ColourTest, MakeColourHsvGivesPackedColours)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        float h, s, v;
        uint32_t expected;
    } cases[] = {
        {"white", 0, 0, 255, 0xFFFFFF},
        {"pure red", 0, 255, 255, 0x0000FF},
        {"hue 255 wraps to red", 255, 255, 255, 0x0000FF},
        {"yellow at 60 degrees", 42.5f, 255, 255, 0x00FFFF},
        {"green at 120 degrees", 85, 255, 255, 0x00FF00},
        {"blue at 240 degrees", 170, 255, 255, 0xFF0000},
        {"magenta at 300 degrees", 212.5f, 255, 255, 0xFF00FF},
        {"black", 123, 200, 0, 0x000000},
        {"grey rounds 128.5 down to 128", 0, 0, 128, 0x808080},
        {"half saturated red", 0, 127.5f, 255, 0x8080FF},
        {"out of range clamps", 300, -5, 999, 0xFFFFFF},
        {"NaN components are 0", nan, nan, nan, 0x000000},
    };
    for (const auto& c : cases) {
        HSVColour hsv;
        HSVColour_Set(hsv, c.h, c.s, c.v);
        EXPECT_EQ(HSVColour_ToRGB(hsv), c.expected) << c.name;
        for (const char* name : {"make_colour_hsv", "make_color_hsv"})
            EXPECT_EQ(Call(name, {Real(c.h), Real(c.s), Real(c.v)}), double(c.expected)) << c.name << " " << name;
    }
}

TEST_F(ColourTest, ColourGetHsvKeepsFractions)
{
    const struct {
        const char* name;
        uint32_t colour;
        double hue, saturation, value;
    } cases[] = {
        {"pure blue is 240 degrees", 0xFF0000, 170, 255, 255},
        {"pure red", 0x0000FF, 0, 255, 255},
        {"pure green", 0x00FF00, 85, 255, 255},
        {"magenta: red wins the tie, -60 becomes 300", 0xFF00FF, 212.5, 255, 255},
        {"orange", 0x0080FF, 60.0 * 128 / 255 * 255 / 360, 255, 255},
        {"grey has no hue or saturation", 0x808080, 0, 0, 128},
        {"black", 0x000000, 0, 0, 0},
        {"the alpha byte is ignored", 0xFFFF0000, 170, 255, 255},
        {"dark cyan", 0x404000, 127.5, 255, 64},
    };
    for (const auto& c : cases) {
        const RValue colour = Real(double(int32_t(c.colour)));
        EXPECT_NEAR(Call("colour_get_hue", {colour}), c.hue, 1e-4) << c.name;
        EXPECT_NEAR(Call("color_get_hue", {colour}), c.hue, 1e-4) << c.name;
        EXPECT_NEAR(Call("colour_get_saturation", {colour}), c.saturation, 1e-4) << c.name;
        EXPECT_NEAR(Call("colour_get_value", {colour}), c.value, 1e-4) << c.name;
    }
}

TEST_F(ColourTest, EveryHueSurvivesTheRoundTrip)
{
    // A channel step is 1/6 of a hue unit; rounding a channel moves the hue
    // by less than 0.1.
    for (int h = 0; h < 255; ++h) {
        HSVColour in, out;
        HSVColour_Set(in, float(h), 255, 255);
        Colour_ToHSV(out, HSVColour_ToRGB(in));
        EXPECT_NEAR(out.hue, h, 0.1) << h;
        EXPECT_EQ(out.saturation, 255.0f) << h;
        EXPECT_EQ(out.value, 255.0f) << h;
    }
}

TEST_F(ColourTest, ChannelBuiltins)
{
    const struct {
        const char* name;
        std::vector<RValue> args;
        double expected;
    } cases[] = {
        {"make_colour_rgb", {Real(1), Real(2), Real(3)}, 0x030201},
        {"make_color_rgb", {Real(300), Real(0), Real(0)}, 300}, // red overflows into green
        {"make_colour_rgb", {Real(0), Real(0), Real(40000)}, double(int32_t(40000u * 65536u))},
        {"colour_get_red", {Real(0x123456)}, 0x56},
        {"colour_get_green", {Real(0x123456)}, 0x34},
        {"color_get_blue", {Real(0x123456)}, 0x12},
        {"colour_get_blue", {Real(-1)}, 0xFF},
        {"merge_colour", {Real(0x000000), Real(0xFFFFFF), Real(0.5)}, 0x808080},
        {"merge_color", {Real(0x0000FF), Real(0xFF0000), Real(0)}, 0x0000FF},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.name, c.args), c.expected) << c.name;
}

TEST_F(ColourTest, RgbTriple)
{
    RGBColour rgb;
    RGBColour_Set(rgb, 0x11, 0x22, 0x33);
    EXPECT_EQ(RGBColour_ToInt(rgb), 0x332211u);
}
