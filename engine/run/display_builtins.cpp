#include "engine/run/display_builtins.h"

#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/rvalue.h"
#include "engine/core/timing.h"
#include "engine/graphics/display.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/present.h"
#include "engine/run/game_window.h"
#include "engine/store/os_layer.h"

namespace {

#if defined(ENGINE_TESTING_HOOKS)
const DisplayModeHooks* g_hooks = nullptr;
#endif

int32_t BitsPerPixel(uint32_t format)
{
    // SDL reports 24 for 32-bit modes; the stored size is what a pixel takes.
    return int32_t(SDL_BYTESPERPIXEL(format)) * 8;
}

int32_t DisplayIndex()
{
    const int32_t index = g_GameWindow.window ? SDL_GetWindowDisplayIndex(g_GameWindow.window) : 0;
    return index < 0 ? 0 : index;
}

// The exact mode among SDL's modes of the window's display.
bool SetMode(const SDL_DisplayMode& wanted, bool test)
{
    const int32_t display = DisplayIndex();
    const int32_t count = SDL_GetNumDisplayModes(display);
    for (int32_t i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
        if (!Display_ModeMatches(mode, wanted)) continue;
        if (test) return true;
        if (!g_GameWindow.window) return false;
        if (SDL_SetWindowDisplayMode(g_GameWindow.window, &mode) == 0) return true;
        g_ErrorConsole.Output("Could not set the display mode: %s\n", SDL_GetError());
        return false;
    }
    return false;
}

bool ModeMatches(const SDL_DisplayMode& wanted, bool test)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (g_hooks) return g_hooks->setMode(wanted, test);
#endif
    return SetMode(wanted, test);
}

void ResetGraphics()
{
#if defined(ENGINE_TESTING_HOOKS)
    if (g_hooks) {
        g_hooks->reset();
        return;
    }
#endif
    GR_ResetGraphics();
}

// The mode the window shows full screen, else the desktop's.
SDL_DisplayMode CurrentMode()
{
    SDL_DisplayMode mode{};
    if (g_GameWindow.window && SDL_GetWindowDisplayMode(g_GameWindow.window, &mode) == 0) return mode;
    if (SDL_GetDesktopDisplayMode(DisplayIndex(), &mode) == 0) return mode;
    return SDL_DisplayMode{SDL_PIXELFORMAT_RGB888, 0, 0, 0, nullptr};
}

void SetModeResult(RValue* result, int32_t width, int32_t height, int32_t frequency, int32_t bits)
{
    const bool matched = Display_RequestMode(width, height, frequency, bits, false);
    RValue_SetReal(result, matched ? 1.0 : 0.0);
    ResetGraphics();
}

} // namespace

bool Display_ModeMatches(const SDL_DisplayMode& a, const SDL_DisplayMode& b)
{
    return a.w == b.w && a.h == b.h && a.refresh_rate == b.refresh_rate &&
           BitsPerPixel(a.format) == BitsPerPixel(b.format);
}

bool Display_RequestMode(int32_t width, int32_t height, int32_t frequency, int32_t bitsPerPixel, bool test)
{
    SDL_DisplayMode wanted = CurrentMode();
    if (width > 0) wanted.w = width;
    if (height > 0) wanted.h = height;
    if (frequency > 0) wanted.refresh_rate = frequency;
    if (bitsPerPixel > 0) {
        switch (bitsPerPixel) {
        case 16: wanted.format = SDL_PIXELFORMAT_RGB565; break;
        case 24: wanted.format = SDL_PIXELFORMAT_RGB24; break;
        case 32: wanted.format = SDL_PIXELFORMAT_RGB888; break;
        default: return false; // no mode has that depth
        }
    }
    return ModeMatches(wanted, test);
}

ENGINE_BUILTIN(display_get_colordepth)
{
    SDL_DisplayMode mode{};
    const bool known = SDL_GetCurrentDisplayMode(DisplayIndex(), &mode) == 0;
    RValue_SetReal(result, known ? BitsPerPixel(mode.format) : -1.0);
}

ENGINE_BUILTIN(display_get_frequency)
{
    SDL_DisplayMode mode{};
    const bool known = SDL_GetCurrentDisplayMode(DisplayIndex(), &mode) == 0;
    RValue_SetReal(result, known ? mode.refresh_rate : -1.0);
}

ENGINE_BUILTIN(display_get_width) { RValue_SetReal(result, GR_D3D_GetDesktopWidth()); }
ENGINE_BUILTIN(display_get_height) { RValue_SetReal(result, GR_D3D_GetDesktopHeight()); }
ENGINE_BUILTIN(display_get_orientation) { RValue_SetReal(result, OS_GetOrientation()); }
ENGINE_BUILTIN(display_get_sleep_margin) { RValue_SetReal(result, Timing_GetSleepMargin()); }
ENGINE_BUILTIN(display_set_sleep_margin) { Timing_SetSleepMargin(QXGI32(args, 0)); }
ENGINE_BUILTIN(display_get_timing_method) { RValue_SetReal(result, g_Pacing.sleepTiming ? 0.0 : 1.0); }

ENGINE_BUILTIN(display_set_timing_method)
{
    const int32_t method = QXGI32(args, 0);
    if (method == 0 || method == 1) GR_D3D_SetSleepTiming(method == 0);
}

ENGINE_BUILTIN(display_reset)
{
    GR_D3D_SetAALevel(QXGI32(args, 0) & 0xFF);
    if (argc > 1) GR_D3D_SetVSync(QXGB(args, 1));
    // The display is rebuilt at the start of the next frame.
    g_Display.sizeCountdown = 1;
}

ENGINE_BUILTIN(display_set_all)
{
    SetModeResult(result, QXGI32(args, 0), QXGI32(args, 1), QXGI32(args, 2), QXGI32(args, 3));
}
ENGINE_BUILTIN(display_set_size) { SetModeResult(result, QXGI32(args, 0), QXGI32(args, 1), 0, 0); }
ENGINE_BUILTIN(display_set_frequency) { SetModeResult(result, 0, 0, QXGI32(args, 0), 0); }
ENGINE_BUILTIN(display_set_colordepth) { SetModeResult(result, 0, 0, 0, QXGI32(args, 0)); }

ENGINE_BUILTIN(display_test_all)
{
    const bool matched =
        Display_RequestMode(QXGI32(args, 0), QXGI32(args, 1), QXGI32(args, 2), QXGI32(args, 3), true);
    RValue_SetReal(result, matched ? 1.0 : 0.0);
}

ENGINE_BUILTIN(display_set_ui_visibility) { RValue_SetReal(result, 0.0); }
ENGINE_BUILTIN(display_set_windows_alternate_sync) { RValue_SetReal(result, 0.0); }

#if defined(ENGINE_TESTING_HOOKS)
void Display_TestSetModeHooks(const DisplayModeHooks* hooks)
{
    g_hooks = hooks;
}
#endif
