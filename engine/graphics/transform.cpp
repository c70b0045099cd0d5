#include "engine/graphics/transform.h"

#include "platform/system/assert.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/graphics_layer.h"

#include <cstring>

TransformState g_Transform;

namespace {

constexpr int PRIMITIVE_TRIANGLE_STRIP = 5;
constexpr int FORMAT_POSITION_COLOUR = 16; // x, y, z float, colour uint32

struct VertexPositionColour {
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(VertexPositionColour) == FORMAT_POSITION_COLOUR);
static_assert(sizeof(Matrix) == 16 * sizeof(float), "slots must form one 80-float array");

void RecomputeWorldView()
{
    Matrix* s = g_Transform.slots;
    Matrix_Multiply(s[MATRIX_WORLD_VIEW], s[MATRIX_WORLD], s[MATRIX_VIEW]);
}

void RecomputeWorldViewProjection()
{
    Matrix* s = g_Transform.slots;
    Matrix_Multiply(s[MATRIX_WORLD_VIEW_PROJECTION], s[MATRIX_WORLD_VIEW], s[MATRIX_PROJECTION]);
}

void HandOnMatrices(GraphicsBackend& backend)
{
    backend.SetShaderMatrices(g_Transform.slots);
    backend.MarkTransformDirty();
}

void DeviceClear(GraphicsBackend& backend, const RenderTargetSet& targets, uint32_t colour,
                 int flags)
{
    backend.SaveStateBlock();
    backend.SetDeviceRenderState(RS_COLORWRITEENABLE, 15);
    if (flags & CLEAR_COLOUR) {
        g_Transform.lastClearColour = colour;
        const float r = static_cast<float>(colour & 0xFF) / 255.0f;
        const float g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
        const float b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
        const float a = static_cast<float>(colour >> 24) / 255.0f;
        for (int i = 0; i < targets.colourCount; ++i) backend.ClearColourTarget(i, r, g, b, a);
    }
    // The device clear always writes depth 1.0 and stencil 0.
    if ((flags & CLEAR_DEPTH) && targets.hasDepth) backend.ClearDepthStencil(1.0f, 0);
    backend.RestoreStateBlock();
}

// Draws a strip over clip space into each colour target in turn; only the
// area inside the viewport changes, and the stencil is not touched.
void QuadClear(GraphicsBackend& backend, const RenderTargetSet& targets, uint32_t colour,
               float depth, int flags)
{
    Matrix saved[3];
    GR_SaveMatricesAsIdentity(saved);

    backend.SaveStateBlock();
    backend.SetDeviceRenderState(RS_CULLMODE, 0);
    backend.SetDeviceRenderState(RS_ALPHATESTENABLE, 0);
    backend.SetDeviceRenderState(RS_BLENDENABLE, 0);
    backend.SetDeviceRenderState(RS_COLORWRITEENABLE, (flags & CLEAR_COLOUR) ? 15 : 0);
    if (flags & CLEAR_DEPTH) {
        backend.SetDeviceRenderState(RS_ZTESTENABLE, 1);
        backend.SetDeviceRenderState(RS_ZFUNC, 8);
        backend.SetDeviceRenderState(RS_ZWRITEENABLE, 1);
    } else {
        backend.SetDeviceRenderState(RS_ZTESTENABLE, 0);
    }

    const bool severalTargets = targets.colourCount > 1;
    if (severalTargets) backend.SaveBoundTargets();
    const int shader = backend.RequestedShader();
    backend.RequestShader(-1);
    backend.ApplyShader();

    const VertexPositionColour quad[4] = {
        {-1.0f, -1.0f, depth, colour},
        {-1.0f, 1.0f, depth, colour},
        {1.0f, -1.0f, depth, colour},
        {1.0f, 1.0f, depth, colour},
    };
    for (int i = 0; i < targets.colourCount; ++i) {
        if (severalTargets) backend.SetColourTarget0(i);
        void* room = backend.AllocVerts(PRIMITIVE_TRIANGLE_STRIP, FORMAT_POSITION_COLOUR, 4);
        if (room) std::memcpy(room, quad, sizeof quad);
        backend.FlushBatch();
    }

    if (severalTargets) backend.RestoreBoundTargets();
    GR_RestoreSavedMatrices(saved);
    backend.RestoreStateBlock();
    backend.RequestShader(shader);
    backend.ApplyShader();
}

} // namespace

void GR_SetMatrix(int n, const Matrix& m)
{
    ENGINE_ASSERT(n >= MATRIX_VIEW && n <= MATRIX_WORLD);
    if (!GR_HasDevice()) return;
    GraphicsBackend& backend = *GR_GetBackend();
    backend.FlushBatch();
    g_Transform.slots[n] = m;
    RecomputeWorldView();
    RecomputeWorldViewProjection();
    HandOnMatrices(backend);
}

void GR_SaveMatricesAsIdentity(Matrix saved[3])
{
    GR_GetMatrix(MATRIX_WORLD, saved[0]);
    GR_GetMatrix(MATRIX_VIEW, saved[1]);
    GR_GetMatrix(MATRIX_PROJECTION, saved[2]);
    Matrix identity;
    Matrix_SetIdentity(identity);
    for (int n : {MATRIX_WORLD, MATRIX_VIEW, MATRIX_PROJECTION}) {
        GR_SetMatrix(n, identity);
        GR_MarkCullRectDirty();
    }
}

void GR_RestoreSavedMatrices(const Matrix saved[3])
{
    GR_SetMatrix(MATRIX_WORLD, saved[0]);
    GR_SetMatrix(MATRIX_VIEW, saved[1]);
    GR_SetMatrix(MATRIX_PROJECTION, saved[2]);
    GR_MarkCullRectDirty();
}

void GR_GetMatrix(int n, Matrix& out)
{
    ENGINE_ASSERT(n >= 0 && n < MATRIX_SLOT_COUNT);
    out = g_Transform.slots[n];
}

void GR_SetMatrices(const Matrix* world, const Matrix* view, const Matrix* projection)
{
    if (!GR_HasDevice()) return;
    GraphicsBackend& backend = *GR_GetBackend();
    backend.FlushBatch();
    if (world) g_Transform.slots[MATRIX_WORLD] = *world;
    if (view) g_Transform.slots[MATRIX_VIEW] = *view;
    if (projection) g_Transform.slots[MATRIX_PROJECTION] = *projection;
    if (world || view) RecomputeWorldView();
    RecomputeWorldViewProjection();
    HandOnMatrices(backend);
}

void GR_Clear(uint32_t colour, float depth, int stencil, int flags)
{
    if (!GR_HasDevice() || flags == 0) return;
    GraphicsBackend& backend = *GR_GetBackend();
    const RenderTargetSet targets = backend.CollectClearTargets();
    const int* vp = g_GraphicsLayer.viewport;
    const bool wholeTarget =
        vp[0] == 0 && vp[1] == 0 && vp[2] == targets.width && vp[3] == targets.height;
    if (wholeTarget)
        DeviceClear(backend, targets, colour, flags);
    else
        QuadClear(backend, targets, colour, depth, flags);
    ++g_Transform.clearCount;
}

void Draw_Clear(uint32_t colour)
{
    if (!GR_HasDevice()) return;
    GR_GetBackend()->FlushBatch();
    GR_Clear(colour, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
}

void Draw_ClearAlpha(uint32_t colour, float alpha)
{
    if (!GR_HasDevice()) return;
    GR_GetBackend()->FlushBatch();
    GR_Clear(Colour_WithAlphaByte(colour, Alpha_ToByte(alpha)), 1.0f, 0,
             CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
}
