// The display built-ins of the graphics group: the desktop's size, colour
// depth and rate, the display-mode setters and test, the anti-aliasing and
// vertical-sync reset, the timing method and the sleep margin. The desktop
// mode itself never changes: a mode request picks the game window's
// full-screen mode among SDL's modes (fields not above 0 keep the current
// value) and answers 1 only on an exact match; the graphics layer is reset
// after every request, matched or not. Main thread only.
#pragma once

#include <SDL.h>

#include "engine/core/function_table.h"

// width, height, frequency, bits per pixel; a field not above 0 keeps the
// window's current one. test: only whether SDL offers that mode.
bool Display_RequestMode(int32_t width, int32_t height, int32_t frequency, int32_t bitsPerPixel, bool test);

// Same size, rate and colour depth, the depth being bytes per pixel x 8 (SDL
// names 24 bits for its 32-bit modes).
bool Display_ModeMatches(const SDL_DisplayMode& a, const SDL_DisplayMode& b);

#define DISPLAY_BUILTINS(X)                                                                                     \
    X(display_get_colordepth, 0) X(display_get_frequency, 0) X(display_get_width, 0) X(display_get_height, 0)   \
    X(display_get_orientation, 0) X(display_get_sleep_margin, 0) X(display_set_sleep_margin, 1)                 \
    X(display_get_timing_method, 0) X(display_set_timing_method, 1) X(display_reset, 1) X(display_set_all, 4)   \
    X(display_set_size, 2) X(display_set_frequency, 1) X(display_set_colordepth, 1) X(display_test_all, 4)      \
    X(display_set_ui_visibility, 1) X(display_set_windows_alternate_sync, 1)

#define DISPLAY_DECLARE_(name, count) ENGINE_BUILTIN(name);
DISPLAY_BUILTINS(DISPLAY_DECLARE_)
#undef DISPLAY_DECLARE_

#if defined(ENGINE_TESTING_HOOKS)
// Stand-ins for the mode change and the graphics reset (null restores).
struct DisplayModeHooks {
    bool (*setMode)(const SDL_DisplayMode& wanted, bool test);
    bool (*reset)();
};
void Display_TestSetModeHooks(const DisplayModeHooks* hooks);
#endif
