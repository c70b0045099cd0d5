// The debug built-ins of the miscellaneous group: show_debug_message
// (a value's text on the output console, long texts in 1023-byte pieces,
// and queued for the debugger in games with layers), show_debug_overlay
// (the overlay bit of the debug switches) and debug_event (a command
// channel into engine switches and the resource report on the error
// console). Counts come from each owner's table. Main thread only.
#pragma once

#include "engine/core/function_table.h"

struct RValue;

ENGINE_BUILTIN(show_debug_message);
ENGINE_BUILTIN(show_debug_overlay);
ENGINE_BUILTIN(debug_event);

// The text of value (a string as it stands) on the output console, then to
// the debugger when the game has layers and its header allows debugging.
void Direct_show_debug_message(const RValue& value);
// "Resource Counts" and one line per resource kind, on the error console.
void Debug_ResourceReport();
