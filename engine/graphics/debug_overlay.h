// The debug overlay: coloured timing bars of the frame's parts (input,
// update, draw, the wait) drawn over the game while it is shown. The
// overlay is not built yet: bars are never measured nor drawn, and each
// routine reports once that it is not built. Every BeginBar is paired with
// one EndBar. Main thread only.
#pragma once

#include <cstdint>

// A bar of the frame's timeline: name and colour (0xAARRGGBB).
void DebugOverlay_BeginBar(const char* name, uint32_t colour);
void DebugOverlay_EndBar();
