// Transform state and target clearing. The graphics layer keeps five
// matrices in consecutive slots (view, projection, world, world-view,
// world-view-projection) so they can be handed on as one array of 80 floats;
// slots 3 and 4 are always the products of 0..2 and are never set directly.
// Every change flushes the batch first, so queued vertices keep the matrices
// they were queued with. Clears use the device clear when the viewport covers
// the whole target, else a quad over the viewport. Without a device every
// operation here does nothing. g_Transform is plain data; main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/matrix.h"

enum MatrixSlot : int {
    MATRIX_VIEW = 0,
    MATRIX_PROJECTION = 1,
    MATRIX_WORLD = 2,
    MATRIX_WORLD_VIEW = 3,
    MATRIX_WORLD_VIEW_PROJECTION = 4,
    MATRIX_SLOT_COUNT = 5,
};

enum ClearFlags : int { CLEAR_COLOUR = 1, CLEAR_DEPTH = 2, CLEAR_STENCIL = 4 };

struct TransformState {
    Matrix slots[MATRIX_SLOT_COUNT] = {
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    int clearCount = 0;           // clears made (read by the debug overlay)
    uint32_t lastClearColour = 0; // last colour cleared with the device clear
};

extern TransformState g_Transform;

// Slot n 0..2 (checked). Callers that change the view geometry mark the
// culling rectangle stale themselves.
void GR_SetMatrix(int n, const Matrix& m);
// Copies slot n 0..4 (checked).
void GR_GetMatrix(int n, Matrix& out);
// Copies world, view and projection into saved[0..2], then sets each to
// identity, marking the culling rectangle stale.
void GR_SaveMatricesAsIdentity(Matrix saved[3]);
// Sets world, view and projection back from saved[0..2]; marks culling stale.
void GR_RestoreSavedMatrices(const Matrix saved[3]);
// Stores the matrices given (null: keep); world-view is recomputed when world
// or view was given, world-view-projection always.
void GR_SetMatrices(const Matrix* world, const Matrix* view, const Matrix* projection);

// Clears the bound targets: colour (red in the low byte, alpha on top),
// depth and stencil, flags CLEAR_*. Nothing with flags 0.
void GR_Clear(uint32_t colour, float depth, int stencil, int flags);
// Flushes and clears colour, depth and stencil.
void Draw_Clear(uint32_t colour);
// As Draw_Clear with the alpha byte from alpha (clamped to 0..1, truncated).
void Draw_ClearAlpha(uint32_t colour, float alpha);
