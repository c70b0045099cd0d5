// Sprite drawing that reads an instance: an instance's own sprite at its
// position, frame, scales, angle, blend and alpha (the default draw of an
// instance without a Draw event), and the sprite entry points compiled
// scripts call with self, whose subimage -1 means self's image index. They
// draw through the sprite drawers of engine/assets (culling, frame
// wrapping, console report of a failed emitter); nothing is owned. Main
// thread only, inside the draw.
#pragma once

#include <cstdint>

class CInstance;
class CSprite;
struct RValue;

// The instance's image index truncated toward zero, wrapped into the frame
// count, drawn transformed (culled by the scaled radius). Answers whether a
// quad was queued.
bool Draw_InstanceSprite(const CSprite& sprite, const CInstance* instance);
// The same frame unscaled, unturned, white and opaque (an instance of plain
// transform), culled by the plain radius.
bool Draw_InstanceSpriteSimple(const CSprite& sprite, const CInstance* instance);

// The sprite (argument 0) and subimage (argument 1) of a sprite built-in; a
// subimage below 0 is floor(self's image index). False after raising
// "Trying to draw non-existing sprite." when the sprite does not exist.
bool Graphics_GetSpriteArgs(CInstance* self, const RValue* args, int32_t* sprite, int32_t* subimage);

// Entry points that compiled scripts call directly with plain values. A
// subimage below 0 is self's image index truncated toward zero (the table
// forms floor it); a missing sprite raises "Unable to render sprite %d\n".
void Direct_draw_sprite(CInstance* self, int32_t sprite, int32_t subimage, float x, float y);
void Direct_draw_sprite_ext(CInstance* self, int32_t sprite, int32_t subimage, float x, float y, float xscale,
                            float yscale, float angle, int32_t colour, float alpha);
// Unscaled, white, at the current draw alpha.
void Direct_draw_sprite_part(CInstance* self, int32_t sprite, int32_t subimage, float left, float top, float width,
                             float height, float x, float y);
