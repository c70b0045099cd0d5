// Sprite drawing: the CSprite draw members (declared with the sprite in
// engine/assets/sprite.h, defined in sprite_draw.cpp) that turn a
// frame of a bitmap sprite into quads of the texture-page-entry emitters
// (textured_quad.h). Every drawer wraps its frame into the frame count; the
// positioned draws cull against the graphics layer's culling rectangle with
// the sprite's cull radius unless the surface state's view culling is off.
// Vector and skeleton sprites and nine-slice drawing are not drawn here (they
// answer false). Drawing owns nothing; main thread only, inside the draw.
#pragma once

#include <cstdint>

#include "engine/assets/sprite.h"

// floor(frame) wrapped into [0, count) (a negative remainder gets count
// added); -1 when count <= 0. A frame that is not finite counts as 0.
int32_t SpriteDraw_WrapFrame(float frame, int32_t count);

// For the drawers of other layers (an instance's own sprite): whether a
// positioned draw at (x, y) with that cull radius is skipped by view culling
// (transformDraw: a scaled or turned draw, never culled in 3-D), and drawn
// after a failed emitter was reported on the console.
bool SpriteDraw_Culled(const CSprite& sprite, float x, float y, float radius, bool transformDraw);
bool SpriteDraw_Reported(const CSprite& sprite, bool drawn);
