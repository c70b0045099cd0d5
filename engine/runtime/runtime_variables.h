// The built-in variables the step and the room changes answer: room (the
// running room's index; a write requests the change as room_goto does),
// async_load (the map of the asynchronous event being run) and delta_time
// (microseconds between the starts of the last two steps). The step owns
// the async_load map: it is made for one event and destroyed after it.
// Main thread only.
#pragma once

#include <cstdint>

// The ds_map id async_load shows; -1 outside an asynchronous event.
extern int32_t g_AsyncLoadMap;

// Attaches the runtime's accessors to their slots (after Variable_BuiltIn_Init).
void RuntimeVariables_Attach();
