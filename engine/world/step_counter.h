// The step counter: the steps run since the game was prepared. The step
// (engine/runtime) counts each whole step it finishes; the prepare step of
// the room switch and the room tables' shutdown set it back to 0; the draw
// pipeline reads it. Plain data, main thread only.
#pragma once

#include <cstdint>

extern int64_t g_StepCount;
