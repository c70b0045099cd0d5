// The animated GIF built-ins of the miscellaneous group (gif_open,
// gif_add_surface, gif_save, gif_save_buffer): surfaces recorded as frames
// of a GIF. Not built yet: each reports once that it is not built and
// leaves its result undefined. Main thread only.
#pragma once

#include "engine/core/function_table.h"

ENGINE_BUILTIN(gif_add_surface);
ENGINE_BUILTIN(gif_save);
ENGINE_BUILTIN(gif_save_buffer);
ENGINE_BUILTIN(gif_open);
