#include "engine/run/interaction_builtins.h"

#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/data/gen8.h"
#include "engine/debug/debugger.h"
#include "engine/input/gesture.h"
#include "engine/input/input_builtins.h"
#include "engine/input/input_latch.h"
#include "engine/run/dialog_builtins.h"
#include "engine/run/game_window.h"

namespace {

SplashSettings g_splash;

// The splash back end: nothing is shown on this platform, and showing
// always succeeds.
bool Splash_Show(const char* /*file*/) { return true; }

void ShowSplash(const RValue* args, const char* failure)
{
    const bool shown = Splash_Show(QXGS(args, 0));
    IO_Clear();
    if (!shown) Error_Raise("%s", failure);
}

constexpr const char* kImageMissing = "Image file not found.";
constexpr const char* kTextMissing = "Text file not found.";
constexpr const char* kVideoMissing = "Video file not found (or name too long).";

// show_image and its siblings: full screen wanted, and the main-window flag
// as its negation.
void StoreFullscreen(const RValue* args)
{
    g_splash.fullscreen = QXGB(args, 1);
    g_splash.main = !g_splash.fullscreen;
}

void SetTest(RValue* result, bool value)
{
    RValue_SetReal(result, value ? 1.0 : 0.0);
}

#define ROW(name, count) {#name, F_##name, count},

const BuiltinTableRow kSplashAndShowRows[] = {
    ROW(splash_set_caption, 1) ROW(splash_set_fullscreen, 1) ROW(splash_set_border, 1) ROW(splash_set_adapt, 1)
    ROW(splash_set_top, 1) ROW(splash_set_main, 1) ROW(splash_set_cursor, 1) ROW(splash_set_interrupt, 1)
    ROW(splash_set_stop_key, 1) ROW(splash_set_stop_mouse, 1) ROW(splash_set_color, 1) ROW(splash_set_scale, 1)
    ROW(splash_set_size, 2) ROW(splash_show_image, 2) ROW(splash_show_text, 2) ROW(splash_show_video, 2)
    ROW(show_image, 3) ROW(show_video, 3) ROW(show_text, 4)
    DIALOG_MESSAGE_BUILTINS(ROW)
    ROW(show_error, 2) ROW(show_info, 0) ROW(load_info, 1)
    HIGHSCORE_BUILTINS(ROW)
    DIALOG_INPUT_BUILTINS(ROW)
    DIALOG_FILE_BUILTINS(ROW)
    ROW(keyboard_check, 1) ROW(keyboard_check_pressed, 1) ROW(keyboard_check_released, 1)
    ROW(keyboard_check_direct, 1) ROW(keyboard_key_press, 1) ROW(keyboard_key_release, 1)
    ROW(keyboard_get_numlock, 0) ROW(keyboard_set_numlock, 1) ROW(keyboard_set_map, 2) ROW(keyboard_get_map, 1)
    ROW(keyboard_unset_map, 0)
    ROW(mouse_check_button, 1) ROW(mouse_check_button_pressed, 1) ROW(mouse_check_button_released, 1)
    ROW(mouse_wheel_up, 0) ROW(mouse_wheel_down, 0)
    ROW(keyboard_clear, 1) ROW(mouse_clear, 1) ROW(io_clear, 0) ROW(device_mouse_dbclick_enable, 1)
    ROW(browser_input_capture, 1)
};

const BuiltinTableRow kVersion2Rows[] = {
    ROW(keyboard_virtual_show, 4) ROW(keyboard_virtual_hide, 0) ROW(keyboard_virtual_status, 0)
    ROW(keyboard_virtual_height, 0)
    GESTURE_BUILTINS(ROW)
};

#undef ROW

} // namespace

void Function_Interaction_Init()
{
    Function_AddTable(kSplashAndShowRows);
    if (g_GameHeader.majorVersion >= 2) Function_AddTable(kVersion2Rows);
}

const SplashSettings& Splash_GetSettings() { return g_splash; }

ENGINE_BUILTIN(splash_set_caption)
{
    char* copy = String_Duplicate(QXGS(args, 0));
    MemoryManager::Free(g_splash.caption);
    g_splash.caption = copy;
}

ENGINE_BUILTIN(splash_set_fullscreen) { g_splash.fullscreen = QXGB(args, 0); }
ENGINE_BUILTIN(splash_set_border) { g_splash.border = QXGB(args, 0); }
ENGINE_BUILTIN(splash_set_adapt) { g_splash.adapt = QXGB(args, 0); }
ENGINE_BUILTIN(splash_set_top) { g_splash.top = QXGB(args, 0); }
ENGINE_BUILTIN(splash_set_main) { g_splash.main = QXGB(args, 0); }
ENGINE_BUILTIN(splash_set_cursor) { g_splash.cursor = QXGB(args, 0); }
ENGINE_BUILTIN(splash_set_interrupt) { g_splash.interrupt = QXGB(args, 0); }
ENGINE_BUILTIN(splash_set_stop_key) { g_splash.stopKey = QXGB(args, 0); }
ENGINE_BUILTIN(splash_set_stop_mouse) { g_splash.stopMouse = QXGB(args, 0); }
ENGINE_BUILTIN(splash_set_color) { g_splash.colour = QXGI32(args, 0); }
ENGINE_BUILTIN(splash_set_scale) { g_splash.scale = QXGR(args, 0); }

ENGINE_BUILTIN(splash_set_size)
{
    g_splash.width = QXGI32(args, 0);
    g_splash.height = QXGI32(args, 1);
}

ENGINE_BUILTIN(splash_show_image) { ShowSplash(args, kImageMissing); }
ENGINE_BUILTIN(splash_show_text) { ShowSplash(args, kTextMissing); }
ENGINE_BUILTIN(splash_show_video) { ShowSplash(args, kVideoMissing); }

ENGINE_BUILTIN(show_image)
{
    StoreFullscreen(args);
    ShowSplash(args, kImageMissing);
}

ENGINE_BUILTIN(show_text)
{
    StoreFullscreen(args);
    g_splash.colour = QXGI32(args, 2);
    ShowSplash(args, kTextMissing);
}

ENGINE_BUILTIN(show_video)
{
    StoreFullscreen(args);
    ShowSplash(args, kVideoMissing);
}

ENGINE_BUILTIN(show_error)
{
    const char* text = QXGS(args, 0);
    QXGB(args, 1); // read for its argument check; the error is raised either way
    Error_Raise("%s", text);
    // Back here only while error reports are silenced.
    if (g_GameHeader.majorVersion >= 2 && !g_GameHeader.noDebug && Debugger_IsConnected())
        Debug_QueueMessage(1, "Show error");
}

ENGINE_BUILTIN(show_info) { g_ErrorConsole.Output("show_info(str) not supported\n"); }

ENGINE_BUILTIN(load_info)
{
    g_ErrorConsole.Output("load_info(str) not supported\n");
    RValue_SetReal(result, 0.0);
}

ENGINE_BUILTIN(keyboard_check_direct) { SetTest(result, Window_KeyDirect(QXGI32(args, 0))); }
ENGINE_BUILTIN(keyboard_key_press) { Window_InjectKey(QXGI32(args, 0), true); }
ENGINE_BUILTIN(keyboard_key_release) { Window_InjectKey(QXGI32(args, 0), false); }
ENGINE_BUILTIN(keyboard_get_numlock) { SetTest(result, Window_GetNumLock()); }
ENGINE_BUILTIN(keyboard_set_numlock) { Window_SetNumLock(QXGB(args, 0)); }
