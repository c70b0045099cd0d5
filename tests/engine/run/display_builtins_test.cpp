#include "engine/run/display_builtins.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/rvalue.h"
#include "tests/engine/core/direct_call.h"
#include "engine/core/timing.h"
#include "engine/graphics/display.h"
#include "engine/graphics/present.h"

namespace {

using direct_call::Call;

class DisplayModeTest : public testing::Test {
protected:
    static std::vector<SDL_DisplayMode>& Asked()
    {
        static std::vector<SDL_DisplayMode> asked;
        return asked;
    }
    static int& Resets()
    {
        static int resets = 0;
        return resets;
    }
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        Asked().clear();
        Resets() = 0;
        static const DisplayModeHooks hooks{[](const SDL_DisplayMode& wanted, bool) {
                                                Asked().push_back(wanted);
                                                return false;
                                            },
                                            [] {
                                                ++Resets();
                                                return true;
                                            }};
        Display_TestSetModeHooks(&hooks);
        SDL_GetDesktopDisplayMode(0, &desktop);
    }
    void TearDown() override
    {
        Display_TestSetModeHooks(nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_DisplayMode desktop{};
};

TEST_F(DisplayModeTest, AZeroFieldKeepsTheCurrentValueAndTheGraphicsResetRunsAnyway)
{
    EXPECT_EQ(Call(F_display_set_size, {0, 600}).val, 0.0);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].w, desktop.w) << "only the height is asked";
    EXPECT_EQ(Asked()[0].h, 600);
    EXPECT_EQ(Asked()[0].refresh_rate, desktop.refresh_rate);
    EXPECT_EQ(Resets(), 1) << "reset once, even on failure";

    Call(F_display_set_frequency, {75});
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_EQ(Asked()[1].w, desktop.w);
    EXPECT_EQ(Asked()[1].refresh_rate, 75);
    EXPECT_EQ(Resets(), 2);
}

TEST_F(DisplayModeTest, TheTestChangesNothingAndResetsNothing)
{
    Call(F_display_test_all, {800, 600, 0, 32});
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].w, 800);
    EXPECT_EQ(SDL_BYTESPERPIXEL(Asked()[0].format) * 8, 32u);
    EXPECT_EQ(Resets(), 0);
}

TEST(DisplayModes, ModesMatchOnSizeRateAndBytesPerPixel)
{
    const SDL_DisplayMode base{SDL_PIXELFORMAT_RGB888, 800, 600, 60, nullptr};
    const struct {
        SDL_DisplayMode other;
        bool matches;
    } cases[] = {
        {base, true},
        {{SDL_PIXELFORMAT_ARGB8888, 800, 600, 60, nullptr}, true}, // SDL's 24 and 32 bits: both 4 bytes
        {{SDL_PIXELFORMAT_RGB565, 800, 600, 60, nullptr}, false},
        {{SDL_PIXELFORMAT_RGB888, 801, 600, 60, nullptr}, false},
        {{SDL_PIXELFORMAT_RGB888, 800, 601, 60, nullptr}, false},
        {{SDL_PIXELFORMAT_RGB888, 800, 600, 59, nullptr}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Display_ModeMatches(base, c.other), c.matches) << c.other.format;
}

TEST(DisplayModes, ColourDepthIsBytesPerPixelTimesEight)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_DisplayMode mode{};
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &mode), 0);
    EXPECT_EQ(Call(F_display_get_colordepth).val, SDL_BYTESPERPIXEL(mode.format) * 8.0);
    EXPECT_EQ(Call(F_display_test_all, {0, 0, 0, 12}).val, 0.0) << "no 12-bit mode";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(DisplaySettings, TimingMethodAndResetRequests)
{
    const bool sleep = g_Pacing.sleepTiming;
    Call(F_display_set_timing_method, {0});
    EXPECT_EQ(Call(F_display_get_timing_method).val, 0.0);
    Call(F_display_set_timing_method, {2});
    EXPECT_EQ(Call(F_display_get_timing_method).val, 0.0) << "2 keeps the method";
    Call(F_display_set_timing_method, {1});
    EXPECT_EQ(Call(F_display_get_timing_method).val, 1.0);
    GR_D3D_SetSleepTiming(sleep);

    const bool vsync = GR_D3D_GetVSync();
    const int countdown = g_Display.sizeCountdown;
    Call(F_display_reset, {0});
    EXPECT_EQ(g_Display.sizeCountdown, 1);
    EXPECT_EQ(GR_D3D_GetVSync(), vsync) << "one argument leaves vertical sync";
    Call(F_display_reset, {0, vsync ? 0.0 : 1.0});
    EXPECT_EQ(GR_D3D_GetVSync(), !vsync);
    GR_D3D_SetVSync(vsync);
    g_Display.sizeCountdown = countdown;

    const int margin = Timing_GetSleepMargin();
    Call(F_display_set_sleep_margin, {3});
    EXPECT_EQ(Call(F_display_get_sleep_margin).val, 3.0);
    Timing_SetSleepMargin(margin);
}

} // namespace
