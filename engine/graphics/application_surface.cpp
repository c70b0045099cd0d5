#include "engine/graphics/application_surface.h"

#include <cstring>

#include "engine/graphics/display.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/shader_manager.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/transform.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/state_objects.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture_table.h"

AppSurfaceState g_AppSurface;

namespace {

void FlushBatch()
{
    if (GraphicsBackend* backend = GR_GetBackend()) backend->FlushBatch();
}

void SetSize(int32_t width, int32_t height)
{
    g_SurfaceState.appWidth = width;
    g_SurfaceState.appHeight = height;
}

// A new surface of the current size becomes the application surface; the
// windowed size follows it.
void CreateSurface()
{
    SurfaceState& s = g_SurfaceState;
    s.appCreating = true;
    const int32_t id = Surface_Create(s.appWidth, s.appHeight, -1);
    s.appCreating = false;
    Surface_SetApplicationSurface(id);
    if (id < 0) return;
    g_Display.windowedWidth = s.appWidth;
    g_Display.windowedHeight = s.appHeight;
}

} // namespace

void AppSurface_SetEnabled(bool enabled)
{
    AppSurfaceState& a = g_AppSurface;
    if (a.enabled) {
        a.rememberedWidth = g_SurfaceState.appWidth;
        a.rememberedHeight = g_SurfaceState.appHeight;
    }
    a.enabled = enabled;
}

bool AppSurface_IsEnabled() { return g_AppSurface.enabled; }

void AppSurface_SetDrawToWindow(bool on) { g_AppSurface.drawToWindow = on; }

void AppSurface_RequestSize(int32_t width, int32_t height)
{
    SurfaceState& s = g_SurfaceState;
    s.appRequestedWidth = width;
    s.appRequestedHeight = height;
    s.appResizePending = true;
}

int32_t AppSurface_GetWidth() { return g_SurfaceState.appWidth; }
int32_t AppSurface_GetHeight() { return g_SurfaceState.appHeight; }

void AppSurface_Upkeep()
{
    AppSurfaceState& a = g_AppSurface;
    SurfaceState& s = g_SurfaceState;
    const int32_t id = Surface_GetApplicationSurface();
    if (a.enabled) {
        if (!a.inUse) SetSize(a.rememberedWidth, a.rememberedHeight);
        const bool exists = id >= 0 && Surface_Exists(id);
        // A pending size with no surface yet (start-up's request) is the size
        // it is made at: creating at the stale size first could only fail.
        if (!exists && s.appResizePending) {
            s.appResizePending = false;
            SetSize(s.appRequestedWidth, s.appRequestedHeight);
        }
        if (!exists) CreateSurface();
        if (s.appResizePending) {
            s.appResizePending = false;
            const int32_t current = Surface_GetApplicationSurface();
            if (current >= 0 && Surface_Resize(current, s.appRequestedWidth, s.appRequestedHeight))
                SetSize(s.appRequestedWidth, s.appRequestedHeight);
        }
    } else {
        int32_t width = 0, height = 0;
        GR_D3D_GetDisplaySize(width, height);
        SetSize(width, height);
        if (id >= 0 && Surface_Exists(id)) {
            Surface_Free(id, true);
            Surface_SetApplicationSurface(APPLICATION_SURFACE_NONE);
            SetSize(width, height);
        }
    }
    a.inUse = a.enabled;
}

void AppSurface_GetScreenRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom)
{
    int32_t dw = 0, dh = 0;
    GR_D3D_GetDisplaySize(dw, dh);
    *left = 0;
    *top = 0;
    *right = dw;
    *bottom = dh;
    const int32_t aw = g_SurfaceState.appWidth, ah = g_SurfaceState.appHeight;
    if (!g_Display.keepAspect || !g_AppSurface.inUse || aw <= 0 || ah <= 0) return;
    const float aspect = float(aw) / float(ah);
    if (float(dh) > float(dw) / aspect) {
        const int32_t height = int32_t(int64_t(dw) * ah / aw);
        *top = (dh - height) / 2;
        *bottom = *top + height;
    } else {
        const int32_t width = int32_t(float(dh) * aspect);
        *left = (dw - width) / 2;
        *right = *left + width;
    }
}

namespace {

// The plain-state draw of the whole surface onto the same number of pixels
// at the target's origin, through an unturned 1:1 view, with no shader of
// the game's and every colour channel written, leaves exactly the surface's
// pixels there (blending, alpha and depth tests are off): a device copy
// gives them without shading every pixel. True when it copied.
bool CopyInsteadOfDraw(const CSurface& record, float x, float y, float width, float height, bool plainStates)
{
    if (!plainStates || x != 0.0f || y != 0.0f || width != float(record.width) || height != float(record.height))
        return false;
    const GraphicsLayer& layer = g_GraphicsLayer;
    const int* viewport = layer.viewport;
    const float* area = layer.viewArea;
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != record.width || viewport[3] != record.height ||
        area[0] != 0.0f || area[1] != 0.0f || area[2] != width || area[3] != height || area[4] != 0.0f)
        return false;
    Matrix world;
    GR_GetMatrix(MATRIX_WORLD, world);
    Matrix identity;
    Matrix_SetIdentity(identity);
    if (std::memcmp(world.m, identity.m, sizeof world.m) != 0) return false;
    if (Shader_CurrentDevice() || g_RenderStateManager.GetRenderState(RS_COLORWRITEENABLE) != 15) return false;
    CTexture* source = Texture_GetRecord(record.textureSlot);
    CTexture* target = Texture_GetTarget(Texture_GetTargetLevel(), 0);
    if (!source || !target || target == source || source->width != record.width || source->height != record.height)
        return false;
    return Texture_CopyWhole(target, source);
}

} // namespace

void AppSurface_DrawToWindow(int32_t surface, float x, float y, float width, float height, bool keepAspect,
                             bool plainStates)
{
    FlushBatch();
    const CSurface* record = Surface_Get(surface);
    if (!record || !Texture_GetRecord(record->textureSlot) || record->width <= 0 || record->height <= 0) return;
    if (plainStates) {
        StateManagerM& device = g_StateManager;
        for (int state : {RS_CULLMODE, RS_ZTESTENABLE, RS_LIGHTING, RS_FOGENABLE, RS_BLENDENABLE, RS_ALPHATESTENABLE,
                          RS_STENCILENABLE})
            device.SetRenderState(state, 0);
    }
    if (keepAspect) {
        const float aspect = float(record->width) / float(record->height);
        if (height > width / aspect) {
            const float boxed = width / aspect;
            y += (height - boxed) / 2.0f;
            height = boxed;
        } else {
            const float boxed = height * aspect;
            x += (width - boxed) / 2.0f;
            width = boxed;
        }
    }
    if (!CopyInsteadOfDraw(*record, x, y, width, height, plainStates)) {
        Surface_DrawStretched(surface, x, y, width, height, 0xFFFFFF, 1.0f);
    }
    FlushBatch();
    if (plainStates) g_RenderStateManager.ForceApplyAll();
}

#ifdef ENGINE_TESTING_HOOKS
void AppSurface_TestReset() { g_AppSurface = AppSurfaceState{}; }
#endif
