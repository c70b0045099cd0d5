#include "engine/run/device_builtins.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/rvalue.h"
#include "tests/engine/core/direct_call.h"
#include "engine/graphics/application_surface.h"
#include "engine/graphics/application_surface_builtins.h"
#include "engine/graphics/gui_view.h"
#include "engine/input/input_latch.h"
#include "tests/engine/core/builtin_call.h"


namespace {

using direct_call::Call;

class DeviceBuiltinsTest : public testing::Test {
protected:
    void SetUp() override
    {
        IO_Init();
        IO_OnMouseMove(37, 21);
        IO_UpdateFrame();
        g_GuiSettings = GuiSettings{};
        g_GuiView = GuiViewState{};
    }
    void TearDown() override
    {
        IO_Init();
        g_GuiSettings = GuiSettings{};
        g_GuiView = GuiViewState{};
    }
};

TEST_F(DeviceBuiltinsTest, RawPositionsOfDevicesOutsideTheTableAreZero)
{
    EXPECT_EQ(Call(F_device_mouse_raw_x, {0}).val, 37.0);
    EXPECT_EQ(Call(F_device_mouse_raw_y, {0}).val, 21.0);
    for (double device : {10.0, -1.0}) {
        EXPECT_EQ(Call(F_device_mouse_raw_x, {device}).val, 0.0) << device;
        EXPECT_EQ(Call(F_device_mouse_raw_y, {device}).val, 0.0) << device;
    }
}

TEST_F(DeviceBuiltinsTest, GuiPositionsGoThroughTheTransformRoundedDown)
{
    EXPECT_EQ(Call(F_device_mouse_x_to_gui, {0}).val, 37.0) << "no GUI size: the window x";
    EXPECT_EQ(Call(F_device_mouse_x_to_gui, {10}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Call(F_device_mouse_y_to_gui, {-1}).Kind(), uint32_t(VALUE_UNDEFINED));
    // Half scale and an offset: 37 * 0.5 + 0.25 = 18.75 floors to 18.
    float* m = g_GuiView.inverse;
    m[0] = 0.5f, m[12] = 0.25f, m[5] = 2.0f, m[13] = -0.5f;
    EXPECT_EQ(Call(F_device_mouse_x_to_gui, {0}).val, 18.0);
    EXPECT_EQ(Call(F_device_mouse_y_to_gui, {0}).val, 41.0);
}

TEST_F(DeviceBuiltinsTest, GuiSizeAndMaximise)
{
    Call(F_display_set_gui_size, {320, 200});
    EXPECT_EQ(Call(F_display_get_gui_width).val, 320.0);
    EXPECT_EQ(Call(F_display_get_gui_height).val, 200.0);
    Call(F_display_set_gui_maximise, {2, 3});
    EXPECT_TRUE(g_GuiSettings.maximise);
    EXPECT_EQ(g_GuiSettings.scaleX, 2.0f);
    EXPECT_EQ(g_GuiSettings.scaleY, 3.0f);
    EXPECT_EQ(g_GuiSettings.offsetX, 2147483648.0) << "offsets not given stay unset";
    EXPECT_EQ(g_GuiSettings.offsetY, 2147483648.0);
    EXPECT_EQ(Call(F_display_get_gui_width).val, double(AppSurface_GetWidth()));
}

TEST_F(DeviceBuiltinsTest, FixedAnswersAndTheApplicationSurfaceSwitch)
{
    for (BuiltinRoutine r : {F_device_get_tilt_x, F_device_get_tilt_y, F_device_get_tilt_z, F_device_is_keypad_open}) {
        EXPECT_EQ(Call(r).val, 0.0);
    }
    EXPECT_EQ(Call(F_display_get_dpi_x).val, 96.0) << "no video in this test";
    int32_t index = -1;
    if (!Function_FindByName("application_surface_enable", &index)) AppSurface_RegisterFunctions();
    const bool enabled = g_AppSurface.enabled;
    RValue one{}, half{};
    RValue_SetReal(&one, 1.0);
    RValue_SetReal(&half, 0.5);
    builtin_call::Call("application_surface_enable", {one});
    EXPECT_TRUE(g_AppSurface.enabled);
    builtin_call::Call("application_surface_enable", {half});
    EXPECT_FALSE(g_AppSurface.enabled) << "the test is strictly above 0.5";
    AppSurface_SetEnabled(enabled);
    IO_SetWindowFocus(true);
    EXPECT_EQ(Call(F_window_has_focus).val, 1.0);
    IO_SetWindowFocus(false);
    EXPECT_EQ(Call(F_window_has_focus).val, 0.0);
    EXPECT_GT(Call(F_get_timer).val, 0.0);
}

} // namespace
