#include "engine/graphics/graphics_layer.h"

#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/transform.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

GraphicsLayer g_GraphicsLayer;

namespace {

constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float PROJECTION_NEAR = 1.0f;
constexpr float PROJECTION_FAR = 32000.0f;
// The 2-D camera sits this far in front of the z = 0 plane.
constexpr float ORTHO_EYE_DISTANCE = 16000.0f;

// Truncation toward zero, clamped to the int range so that huge or NaN
// coordinates (from a near-singular world matrix) stay defined.
int TruncToInt(float v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483648.0f) return INT_MAX;
    if (v < -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

void StoreAndSetViewport(GraphicsBackend& backend, int x, int y, int width, int height)
{
    int* vp = g_GraphicsLayer.viewport;
    vp[0] = x;
    vp[1] = y;
    vp[2] = width;
    vp[3] = height;
    backend.SetViewport(x, y, width, height);
}

void ComputeViewBounds(float x, float y, float w, float h, float angle)
{
    float* b = g_GraphicsLayer.viewBounds;
    if (std::fabs(angle) < 0.001f) {
        b[0] = x - 0.999f;
        b[1] = y - 0.999f;
        b[2] = x + w + 0.999f;
        b[3] = y + h + 0.999f;
        return;
    }
    const double radians = static_cast<double>(angle * DEG_TO_RAD);
    const float c = std::fabs(static_cast<float>(std::cos(radians)));
    const float s = std::fabs(static_cast<float>(std::sin(radians)));
    const float m = c * w + s * h;
    const float k = s * w + c * h;
    b[0] = x + (w - m) / 2.0f;
    b[1] = y + (h - k) / 2.0f;
    b[2] = x + (w + m) / 2.0f;
    b[3] = y + (h + k) / 2.0f;
}

} // namespace

void GR_SetBlendMode(int mode)
{
    int32_t source = 5, destination = 6;
    switch (mode) {
    case BLEND_ADD: source = 5; destination = 2; break;
    case BLEND_MAX: source = 5; destination = 4; break;
    case BLEND_SUBTRACT: source = 1; destination = 4; break;
    default: break;
    }
    RenderStateManager& rs = g_RenderStateManager;
    rs.SetRenderState(RS_SRCBLEND, source);
    rs.SetRenderState(RS_SRCBLENDALPHA, source);
    rs.SetRenderState(RS_DESTBLEND, destination);
    rs.SetRenderState(RS_DESTBLENDALPHA, destination);
}

void GR_SetInterpolation(bool on)
{
    for (int s = 0; s < SAMPLER_COUNT; ++s) {
        g_GraphicsLayer.interpolation[s] = on;
        g_RenderStateManager.SetSamplerState(s, SS_MAGFILTER, on ? 1 : 0);
        g_RenderStateManager.SetSamplerState(s, SS_MINFILTER, on ? 1 : 0);
    }
}

void GR_SetTextureRepeat(bool on)
{
    for (int s = 0; s < SAMPLER_COUNT; ++s) {
        g_GraphicsLayer.repeat[s] = on;
        g_RenderStateManager.SetSamplerState(s, SS_ADDRESSU, on ? 0 : 1);
        g_RenderStateManager.SetSamplerState(s, SS_ADDRESSV, on ? 0 : 1);
    }
}

bool GR_GetInterpolation() { return g_GraphicsLayer.interpolation[0]; }

void GR_SetFog(bool enabled, uint32_t colour, int start, int end)
{
    GraphicsLayer& layer = g_GraphicsLayer;
    layer.fogEnabled = enabled;
    layer.fogColour = colour;
    layer.fogStart = static_cast<float>(start);
    layer.fogEnd = static_cast<float>(end);
    RenderStateManager& rs = g_RenderStateManager;
    if (!enabled) {
        rs.SetRenderState(RS_FOGENABLE, 0);
        return;
    }
    rs.SetRenderState(RS_FOGENABLE, 1);
    rs.SetRenderState(RS_FOGTABLEMODE, 3); // linear
    rs.SetRenderState(RS_FOGCOLOR, static_cast<int32_t>((colour & 0xFFFFFF) | 0xFF000000u));
    rs.SetRenderState(RS_FOGSTART, std::bit_cast<int32_t>(layer.fogStart));
    rs.SetRenderState(RS_FOGEND, std::bit_cast<int32_t>(layer.fogEnd));
}

void GR_SetLighting(bool on) { g_RenderStateManager.SetRenderState(RS_LIGHTING, on ? 1 : 0); }

void GR_SetPerspectiveFlag(bool on) { g_GraphicsLayer.perspective = on; }

void GR_SetZTest(bool on)
{
    g_GraphicsLayer.zTest = on;
    g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, (g_GraphicsLayer.is3D && on) ? 1 : 0);
}

bool GR_SetDepthTest(bool on)
{
    if (on != g_GraphicsLayer.is3D) {
        if (GR_HasDevice()) GR_GetBackend()->FlushBatch();
        g_GraphicsLayer.is3D = on;
        GR_SetPerspectiveFlag(on);
        GR_SetZTest(on);
    }
    return true;
}

void GR_SetDepth(float depth)
{
    constexpr float DEPTH_LIMIT = 16000.0f;
    if (g_GraphicsLayer.is3D || Game_Version2Flag)
        g_GraphicsLayer.depth = std::clamp(depth, -DEPTH_LIMIT, DEPTH_LIMIT);
    else
        g_GraphicsLayer.depth = 0.0f;
}

float GR_GetDepth() { return g_GraphicsLayer.depth; }

void GR_ResetLayerFlags()
{
    GraphicsLayer& layer = g_GraphicsLayer;
    std::fill(std::begin(layer.interpolation), std::end(layer.interpolation), true);
    std::fill(std::begin(layer.repeat), std::end(layer.repeat), false);
    layer.perspective = true;
    layer.zTest = true;
    layer.fogEnabled = false;
    layer.fogColour = 0;
    layer.fogStart = 0.0f;
    layer.fogEnd = 1.0f;
}

void GR_MarkCullRectDirty() { g_GraphicsLayer.cullRectStale = true; }

void GR_UpdateCullRect()
{
    GraphicsLayer& layer = g_GraphicsLayer;
    if (!layer.cullRectStale) return;
    // A singular world matrix is used as it is.
    Matrix inverse;
    GR_GetMatrix(MATRIX_WORLD, inverse);
    Matrix_Inverse(inverse);
    const float* m = inverse.m;
    const float* b = layer.viewBounds;
    const float corners[4][2] = {{b[0], b[1]}, {b[2], b[1]}, {b[0], b[3]}, {b[2], b[3]}};
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const auto& corner : corners) {
        const float x = corner[0], y = corner[1];
        const int mappedX = TruncToInt(x * m[0] + y * m[4] + m[12]);
        const int mappedY = TruncToInt(x * m[1] + y * m[5] + m[13]);
        left = std::min(left, mappedX);
        right = std::max(right, mappedX);
        top = std::min(top, mappedY);
        bottom = std::max(bottom, mappedY);
    }
    layer.cullRect[0] = left;
    layer.cullRect[1] = top;
    layer.cullRect[2] = right;
    layer.cullRect[3] = bottom;
    layer.cullRectStale = false;
}

bool GR_D3D_Init(void* window, int width, int height, uint32_t startFlags)
{
    GraphicsBackend* backend = GR_GetBackend();
    if (!backend) return false;
    GraphicsLayer& layer = g_GraphicsLayer;

    int frameWidth = 0, frameHeight = 0;
    backend->GetFrameBufferSize(frameWidth, frameHeight);
    layer.screenWidth = std::min(width, frameWidth);
    layer.screenHeight = std::min(height, frameHeight);

    const int depth = backend->DesktopColourDepth();
    if (depth != 16 && depth != 32) {
        Platform_ShowMessage("This program requires 16-bit (High Color) or 32-bit (Full Color) "
                             "mode. Please change this in your display properties and run again.");
        return false;
    }

    const bool result =
        backend->InitDisplay(window, layer.screenWidth, layer.screenHeight, startFlags);

    Matrix identity;
    Matrix_SetIdentity(identity);
    GR_SetMatrix(MATRIX_WORLD, identity);
    backend->FreeTextureTable();
    g_RenderStateManager.ResetDefaults();
    GR_ApplyDefaultStates();
    GR_Clear(0, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);

    if (backend->DeviceReady()) {
        int displayWidth = 0, displayHeight = 0;
        backend->GetDisplaySize(displayWidth, displayHeight);
        backend->FlushBatch();
        StoreAndSetViewport(*backend, 0, 0, displayWidth, displayHeight);
        GR_SetViewArea(0.0f, 0.0f, static_cast<float>(displayWidth),
                       static_cast<float>(displayHeight), 0.0f);
    }

    backend->InitOverlayTiming();

    if (layer.whiteTextureSlot < 0) {
        const uint32_t white = 0xFFFFFFFFu;
        layer.whiteTextureSlot = backend->AddTextureFromPixels(&white, 1, 1);
    }
    return result;
}

void GR_ApplyDefaultStates()
{
    if (!GR_HasDevice()) return;
    GraphicsBackend& backend = *GR_GetBackend();
    GraphicsLayer& layer = g_GraphicsLayer;
    RenderStateManager& rs = g_RenderStateManager;

    backend.SetBatchTextureStage(0);
    backend.SetDeviceStateDefaults();

    rs.SetRenderState(RS_BLENDENABLE, 1);
    rs.SetRenderState(RS_ZTESTENABLE, (layer.is3D && layer.zTest) ? 1 : 0);

    GR_SetFog(layer.fogEnabled, layer.fogColour,
              static_cast<int16_t>(TruncToInt(layer.fogStart)),
              static_cast<int16_t>(TruncToInt(layer.fogEnd)));
    backend.ClearTextureStage(0);
    GR_SetInterpolation(backend.InterpolationSetting());
    backend.FlushBatch();
    GR_SetTextureRepeat(layer.repeat[0]);

    rs.ForceApplyAll();
}

bool GR_ResetGraphics()
{
    GraphicsBackend* backend = GR_GetBackend();
    if (!backend) return false;
    backend->ReleaseSurfaceTextures();
    if (!backend->ResetDisplay()) return false;
    GR_Clear(0, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
    // New-format data keeps the requested states across the reset.
    if (Game_Version2Flag)
        g_RenderStateManager.ForceApplyAll();
    else
        GR_ApplyDefaultStates();
    return true;
}

void GR_Shutdown()
{
    GraphicsBackend* backend = GR_GetBackend();
    if (!backend) return;
    if (g_GraphicsLayer.whiteTextureSlot >= 0) {
        backend->FreeTexture(g_GraphicsLayer.whiteTextureSlot);
        g_GraphicsLayer.whiteTextureSlot = -1;
    }
    backend->ReleaseSurfaceTextures();
    backend->FreeVertexBuffers();
    backend->ShutdownDisplay();
}

void GR_SetScreenSize(int width, int height)
{
    GraphicsBackend* backend = GR_GetBackend();
    GraphicsLayer& layer = g_GraphicsLayer;
    if (backend) {
        int frameWidth = 0, frameHeight = 0;
        backend->GetFrameBufferSize(frameWidth, frameHeight);
        width = std::min(width, frameWidth);
        height = std::min(height, frameHeight);
    }
    if (width == layer.screenWidth && height == layer.screenHeight) return;
    layer.screenWidth = width;
    layer.screenHeight = height;
    if (GR_HasDevice()) {
        backend->FlushBatch();
        StoreAndSetViewport(*backend, 0, 0, width, height);
    }
    GR_SetViewArea(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

void GR_GetScreenSize(int& width, int& height)
{
    width = g_GraphicsLayer.screenWidth;
    height = g_GraphicsLayer.screenHeight;
}

void GR_SetViewport(int x, int y, int width, int height)
{
    if (!GR_HasDevice()) return;
    GraphicsBackend& backend = *GR_GetBackend();
    backend.FlushBatch();
    StoreAndSetViewport(backend, x, y, width, height);
}

void GR_RecordViewArea(float x, float y, float width, float height, float angle)
{
    GraphicsLayer& layer = g_GraphicsLayer;
    layer.viewArea[0] = x;
    layer.viewArea[1] = y;
    layer.viewArea[2] = width;
    layer.viewArea[3] = height;
    layer.viewArea[4] = angle;
    ComputeViewBounds(x, y, width, height, angle);
    GR_MarkCullRectDirty();
}

void GR_SetViewArea(float x, float y, float width, float height, float angle)
{
    GraphicsLayer& layer = g_GraphicsLayer;
    GR_RecordViewArea(x, y, width, height, angle);

    const float cx = x + width / 2.0f;
    const float cy = y + height / 2.0f;
    const float a = -angle * DEG_TO_RAD;
    const Vector3 up = {static_cast<float>(std::sin(static_cast<double>(a))),
                        static_cast<float>(std::cos(static_cast<double>(a))), 0.0f};
    const Vector3 target = {cx, cy, 0.0f};

    Matrix view, projection;
    if (layer.is3D && layer.perspective) {
        Matrix_BuildLookAt(view, {cx, cy, -width}, target, up);
        Matrix_BuildPerspective(projection, 1.0f, height / width, PROJECTION_NEAR, PROJECTION_FAR);
        layer.projectionOrtho = false;
    } else {
        // The negative height makes y grow downwards in 2-D.
        Matrix_BuildLookAt(view, {cx, cy, -ORTHO_EYE_DISTANCE}, target, up);
        Matrix_BuildOrtho(projection, width, layer.is3D ? height : -height, PROJECTION_NEAR,
                          PROJECTION_FAR);
        layer.projectionOrtho = true;
    }
    layer.projectionNear = PROJECTION_NEAR;
    layer.projectionFar = PROJECTION_FAR;
    GR_SetMatrices(nullptr, &view, &projection);
    // New view bounds make the culling rectangle stale.
    GR_MarkCullRectDirty();
}

void GR_ApplyPendingWindowSize()
{
    if (GraphicsBackend* backend = GR_GetBackend()) backend->ApplyPendingWindowSize();
}

uint32_t GR_GetPixel(int x, int y)
{
    if (!GR_HasDevice()) return 0;
    GraphicsBackend& backend = *GR_GetBackend();
    backend.FlushBatch();
    const std::vector<uint32_t> pixels = backend.ReadPixels(x, y, 1, 1);
    return pixels.empty() ? 0 : pixels[0];
}
