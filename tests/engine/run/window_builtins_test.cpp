#include "engine/run/window_builtins.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/array.h"
#include "engine/data/gen8.h"
#include "engine/input/input_latch.h"
#include "engine/run/game_window.h"
#include "engine/run/window_settings.h"
#include "tests/engine/core/direct_call.h"
#include "tests/gl_leak_check.h"

namespace {

using direct_call::Call;
using direct_call::Text;
using direct_call::TextOf;

class WindowBuiltinsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static const bool videoStarted =
            SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        Test_MarkGlDriverStarted();
        if (!videoStarted) return;
        testing::internal::CaptureStdout();
        Window_Create(320, 240);
        testing::internal::GetCapturedStdout();
    }
    static void TearDownTestSuite() { Win_DestroyWindow(); }
    void SetUp() override { ASSERT_NE(g_GameWindow.window, nullptr) << SDL_GetError(); }
};

TEST_F(WindowBuiltinsTest, CaptionAndColourReadBack)
{
    Call(F_window_set_caption, {Text("Shooter")});
    EXPECT_STREQ(SDL_GetWindowTitle(g_GameWindow.window), "Shooter");
    EXPECT_EQ(TextOf(Call(F_window_get_caption)), "Shooter");
    Call(F_window_set_caption, {Text("")});
    EXPECT_STREQ(SDL_GetWindowTitle(g_GameWindow.window), "");
    EXPECT_EQ(TextOf(Call(F_window_get_caption)), "");

    Call(F_window_set_colour, {double(0x123456)});
    EXPECT_EQ(Call(F_window_get_colour).val, double(0x123456));
}

TEST_F(WindowBuiltinsTest, FixedAnswersAndTheMouseThroughViews)
{
    EXPECT_EQ(Call(F_window_get_visible).val, 1.0);
    for (BuiltinRoutine r : {F_window_get_showborder, F_window_get_showicons, F_window_get_sizeable,
                             F_window_get_stayontop}) {
        EXPECT_EQ(Call(r).val, 0.0);
    }
    IO_Init();
    IO_OnMouseMove(12, 34);
    IO_UpdateFrame();
    EXPECT_EQ(Call(F_window_mouse_get_x).val, 12.0);
    EXPECT_EQ(Call(F_window_mouse_get_y).val, 34.0);
    EXPECT_EQ(Call(F_window_view_mouse_get_x, {0}).val, 0.0) << "no active mapping";
    EXPECT_EQ(Call(F_window_view_mouse_get_y, {40}).val, 0.0) << "no such view";
    IO_Init();
}

TEST_F(WindowBuiltinsTest, VisibleRectsOffEveryMonitorAreZeros)
{
    const RValue rects = Call(F_window_get_visible_rects, {-100000, -100000, -99990, -99990});
    ASSERT_EQ(rects.Kind(), uint32_t(VALUE_ARRAY));
    const int32_t length = rects.pArray->length;
    const RValue* items = rects.pArray->items;
    ASSERT_GE(length, 8);
    ASSERT_EQ(length % 8, 0);
    for (int32_t monitor = 0; monitor < length / 8; ++monitor) {
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(items[monitor * 8 + k].val, 0.0) << monitor << " " << k;
        EXPECT_GT(items[monitor * 8 + 2].val + items[monitor * 8 + 6].val, 0.0) << "the desktop rectangle";
    }
}

} // namespace
