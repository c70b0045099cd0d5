// The sprite built-ins of the graphics group (draw_self, draw_sprite ..
// draw_sprite_tiled_ext): the subimage rule of Graphics_GetSpriteArgs (below
// 0: floor of self's image index), the refusal of vector and skeleton
// sprites by the part, general and corner forms, and the hand-over to the
// CSprite drawers. Rows only; registered in their place by the graphics
// group. Main thread only, inside the draw.
#pragma once

#include <span>

struct BuiltinTableRow;

std::span<const BuiltinTableRow> SpriteBuiltins_Rows();
