// draw_tile and draw_tilemap: one tile word of a tile set, or a whole
// tilemap element of the layer target room, drawn on demand at a given
// position with the calling instance's depth (the current draw depth when
// the caller is not an instance). They live with the renderer because the
// world library does not link it. Main thread only.
#pragma once

void LayerDraw_RegisterFunctions();
