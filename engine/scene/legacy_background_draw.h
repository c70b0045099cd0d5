// Legacy room backgrounds: the eight background slots of a room without
// layers, drawn by Draw_View behind everything (the non-foreground ones) and
// in front of everything (the foreground ones). A slot names a background
// resource by index and carries its position, tiling, scales (a stretched
// slot got its scales when the room was read), blend colour and alpha; it is
// drawn through CBackground::DrawTiled over the view rectangle. A slot that
// is invisible or names no background draws nothing. Nothing is owned here;
// main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/draw_view.h"

struct RoomBackground;

// One slot over the view; at the current draw depth. False when nothing was
// drawn: invisible, no such background, or wholly outside the view along an
// axis it does not tile.
bool Draw_RoomBackground(const RoomBackground& background, const DrawRect& view);
// Slot index (0..7) of the running room (g_RunRoom); nothing for an index
// outside 0..7 or without a room.
void Draw_LegacyBackground(int32_t index, const DrawRect& view);
