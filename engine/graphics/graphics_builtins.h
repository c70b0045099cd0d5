// The graphics group of built-in functions: one registration pass that puts
// the group's names into the built-in table in their fixed order (a "color"
// and a "colour" name are two entries on one routine), the draw-state and
// colour built-ins themselves, and the array builders shared by the graphics
// built-ins.
// Families whose routines are not built yet are left out of the pass; the
// entries present keep their relative order. Main thread only; registration
// runs once per engine start, before any script runs.
#pragma once

#include <cstdint>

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
