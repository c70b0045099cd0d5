// The debug built-ins of the miscellaneous group: show_debug_message
// (printing a value), show_debug_overlay and debug_event (engine switches
// and the resource report). Not built yet: each reports once that it is not
// built and leaves its result undefined. Main thread only.
#pragma once

#include "engine/core/function_table.h"

ENGINE_BUILTIN(show_debug_message);
ENGINE_BUILTIN(show_debug_overlay);
ENGINE_BUILTIN(debug_event);
