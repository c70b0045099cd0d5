// The application-surface built-ins: the switches they set (a flag is on
// strictly above 0.5, a disable remembers the size it had) and the screen
// rectangle application_get_position hands back as an array.
#include "engine/graphics/application_surface_builtins.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/function_table.h"
#include "engine/graphics/application_surface.h"
#include "engine/graphics/display.h"
#include "engine/graphics/surface.h"
#include "tests/engine/core/value_fixture.h"

namespace {

using value_test::ValueTest;

// RValue's only number constructor takes an int.
RValue Real(double value)
{
    RValue v;
    v.val = value;
    v.kind = VALUE_REAL;
    return v;
}

class AppSurfaceBuiltinsTest : public ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        int32_t index = -1;
        if (!Function_FindByName("application_surface_enable", &index)) AppSurface_RegisterFunctions();
        AppSurface_TestReset();
        m_display = g_Display;
        m_surfaces = g_SurfaceState;
    }
    void TearDown() override
    {
        AppSurface_TestReset();
        g_Display = m_display;
        g_SurfaceState = m_surfaces;
        ValueTest::TearDown();
    }

    static RValue Call(const char* name, std::vector<RValue> args = {})
    {
        int32_t index = -1;
        const char* registered = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t count = 0;
        RValue result;
        if (!Function_FindByName(name, &index) || !Function_GetInfo(index, &registered, &routine, &count)) {
            ADD_FAILURE() << name << " is not registered";
            return result;
        }
        EXPECT_EQ(count, int32_t(args.size())) << name;
        BuiltinNameScope scope(name);
        routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
        return result;
    }

private:
    DisplayState m_display;
    SurfaceState m_surfaces;
};

TEST_F(AppSurfaceBuiltinsTest, FlagsAreOnStrictlyAboveOneHalf)
{
    const struct {
        double flag;
        bool on;
    } cases[] = {{0.0, false}, {0.5, false}, {0.5000001, true}, {1.0, true}, {-1.0, false}};
    for (const auto& c : cases) {
        Call("application_surface_enable", {Real(c.flag)});
        EXPECT_EQ(g_AppSurface.enabled, c.on) << c.flag;
        EXPECT_EQ(Call("application_surface_is_enabled").val, c.on ? 1.0 : 0.0) << c.flag;
        Call("application_surface_draw_enable", {Real(c.flag)});
        EXPECT_EQ(g_AppSurface.drawToWindow, c.on) << c.flag;
    }
}

TEST_F(AppSurfaceBuiltinsTest, DisablingRemembersTheSizeOnlyWhileEnabled)
{
    g_SurfaceState.appWidth = 40;
    g_SurfaceState.appHeight = 30;
    Call("application_surface_enable", {Real(0.0)});
    g_SurfaceState.appWidth = 7;
    g_SurfaceState.appHeight = 5;
    // Already disabled: the size kept for re-enabling stays the first one.
    Call("application_surface_enable", {Real(0.0)});
    EXPECT_EQ(g_AppSurface.rememberedWidth, 40);
    EXPECT_EQ(g_AppSurface.rememberedHeight, 30);
}

TEST_F(AppSurfaceBuiltinsTest, PositionIsTheBoxedScreenRectangle)
{
    g_Display.displayWidth = 100;
    g_Display.displayHeight = 50;
    g_SurfaceState.appWidth = 40;
    g_SurfaceState.appHeight = 40;
    const struct {
        const char* name;
        bool keepAspect;
        std::vector<double> expected;
    } cases[] = {
        {"stretched over the window", false, {0, 0, 100, 50}},
        {"pillarboxed square", true, {25, 0, 75, 50}},
    };
    for (const auto& c : cases) {
        g_Display.keepAspect = c.keepAspect;
        const RValue result = Call("application_get_position");
        ASSERT_EQ(result.Kind(), uint32_t(VALUE_ARRAY)) << c.name;
        ASSERT_EQ(result.pArray->length, 4) << c.name;
        std::vector<double> got;
        for (int32_t i = 0; i < 4; ++i) got.push_back(result.pArray->items[i].val);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

} // namespace
