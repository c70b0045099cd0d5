// The interaction built-in group (Function_Interaction_Init), registered
// whole in its fixed order: splash and legacy media shows, dialogs and
// errors, highscores, input and file-name dialogs, keyboard, mouse and
// clearing built-ins; from header major version 2 on also the
// virtual-keyboard no-ops and the gesture settings. Here are the rows that
// need the window or the shell: the shows (nothing is shown; each clears the
// input), show_error, show_info, load_info and the window's key built-ins.
// Main thread only.
#pragma once

#include "engine/core/function_table.h"

void Function_Interaction_Init();

// The splash settings the setters store; nothing else reads them here.
struct SplashSettings {
    char* caption = nullptr; // memory-manager copy
    bool fullscreen = false, border = false, adapt = false, top = false, main = false, cursor = false;
    bool interrupt = false, stopKey = false, stopMouse = false;
    int32_t colour = 0;
    double scale = 0.0;
    int32_t width = 0, height = 0;
};
const SplashSettings& Splash_GetSettings();

ENGINE_BUILTIN(splash_set_caption);
ENGINE_BUILTIN(splash_set_fullscreen);
ENGINE_BUILTIN(splash_set_border);
ENGINE_BUILTIN(splash_set_adapt);
ENGINE_BUILTIN(splash_set_top);
ENGINE_BUILTIN(splash_set_main);
ENGINE_BUILTIN(splash_set_cursor);
ENGINE_BUILTIN(splash_set_interrupt);
ENGINE_BUILTIN(splash_set_stop_key);
ENGINE_BUILTIN(splash_set_stop_mouse);
ENGINE_BUILTIN(splash_set_color);
ENGINE_BUILTIN(splash_set_scale);
ENGINE_BUILTIN(splash_set_size);
ENGINE_BUILTIN(splash_show_image);
ENGINE_BUILTIN(splash_show_text);
ENGINE_BUILTIN(splash_show_video);
ENGINE_BUILTIN(show_image);
ENGINE_BUILTIN(show_video);
ENGINE_BUILTIN(show_text);
// Raises a runtime error whose message is the text itself (never a format),
// whatever the abort flag says.
ENGINE_BUILTIN(show_error);
// "show_info(str) not supported\n" and "load_info(str) not supported\n" on
// the error console; load_info answers 0.
ENGINE_BUILTIN(show_info);
ENGINE_BUILTIN(load_info);
ENGINE_BUILTIN(keyboard_check_direct);
ENGINE_BUILTIN(keyboard_key_press);
ENGINE_BUILTIN(keyboard_key_release);
ENGINE_BUILTIN(keyboard_get_numlock);
ENGINE_BUILTIN(keyboard_set_numlock);
