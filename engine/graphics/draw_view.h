// The area being drawn: the rectangle of the view the frame pipeline draws
// now (room units; GUI units during the GUI pass). Every drawer that culls
// or tiles against the view reads it: the tiled quad emitters and the
// scene's layer, tile and background drawers. The pipeline sets it for each
// view and for the GUI pass; it keeps its last value between frames (all
// zero before the first). Plain data; main thread only.
#pragma once

#include <cstdint>

// Left, top, right, bottom.
struct DrawRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

extern DrawRect g_DrawView;

// Sets the area and marks the culling rectangle stale.
void DrawView_Set(const DrawRect& view);
