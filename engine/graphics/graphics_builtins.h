// The graphics group of built-in functions: one registration pass that puts
// the group's names into the built-in table in their fixed order (a "color"
// and a "colour" name are two entries on one routine), the draw-state and
// colour built-ins themselves, and the array builders shared by the graphics
// built-ins.
// Families whose routines are not built yet are left out of the pass; the
// entries present keep their relative order. Families of layers above this
// one come in as rows from the composition root. Main thread only;
// registration runs once per engine start, before any script runs.
#pragma once

#include <cstdint>
#include <span>

struct BuiltinTableRow;
struct RValue;

// Rows of the group that live above the graphics layer, in their places.
struct GraphicsUpperRows {
    std::span<const BuiltinTableRow> path;    // draw_path, after draw_healthbar
    std::span<const BuiltinTableRow> sprites; // draw_self .. draw_sprite_tiled_ext, after the text family
    // sprite_get_uvs .. texture_get_uvs, after the primitive family
    std::span<const BuiltinTableRow> textureCoords;
};

// Registers the group (the engine's registration pass logs "Graphic.." first).
void Graphics_RegisterFunctions(const GraphicsUpperRows& upper = {});

// result becomes an array value holding a new array of the n reals.
void CreateRealArray(RValue* result, int32_t n, const double* values);

struct MixedArrayItem {
    const char* text; // null: the element is the real
    double real;
};
// The same, each element a string copy of the text, or the real when null.
void CreateMixedArray(RValue* result, int32_t n, const MixedArrayItem* items);
