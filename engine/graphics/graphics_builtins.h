// The graphics group of built-in functions: one registration pass that puts
// the group's names into the built-in table in their fixed order (a "color"
// and a "colour" name are two entries on one routine), the draw-state and
// colour built-ins themselves, and the array builders shared by the graphics
// built-ins, and the sprite entries that compiled scripts call directly.
// Families whose routines are not built yet are left out of the pass; the
// entries present keep their relative order. Main thread only; registration
// runs once per engine start, before any script runs.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// Registers the group (the engine's registration pass logs "Graphic.." first).
void Graphics_RegisterFunctions();

// result becomes an array value holding a new array of the n reals.
void CreateRealArray(RValue* result, int32_t n, const double* values);

struct MixedArrayItem {
    const char* text; // null: the element is the real
    double real;
};
// The same, each element a string copy of the text, or the real when null.
void CreateMixedArray(RValue* result, int32_t n, const MixedArrayItem* items);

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
