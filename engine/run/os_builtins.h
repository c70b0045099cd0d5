// The operating-system built-ins of the miscellaneous group: the game
// window's handle and device (window_handle, window_device) and the system
// clipboard (clipboard_has_text, clipboard_set_text, clipboard_get_text).
// Not built yet: each reports once that it is not built and leaves its
// result undefined. Main thread only.
#pragma once

#include "engine/core/function_table.h"

ENGINE_BUILTIN(window_handle);
ENGINE_BUILTIN(window_device);
ENGINE_BUILTIN(clipboard_has_text);
ENGINE_BUILTIN(clipboard_set_text);
ENGINE_BUILTIN(clipboard_get_text);
