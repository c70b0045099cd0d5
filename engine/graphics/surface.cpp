#include "engine/graphics/surface.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/chash.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/camera_view.h"
#include "engine/graphics/display.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/gui_view.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/textured_quad.h"
#include "engine/graphics/transform.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_device.h"

SurfaceState g_SurfaceState;

namespace {

constexpr float DEG_TO_RAD = 0.017453292f;
constexpr const char* NO_SURFACE = "Trying to use non-existing surface.";

// Made on first use (the memory manager must be up) and kept for the process.
CHash<CSurface>& Table()
{
    static CHash<CSurface>* table = new CHash<CSurface>(SURFACE_TABLE_BUCKETS);
    return *table;
}

void FlushBatch()
{
    if (GraphicsBackend* backend = GR_GetBackend()) backend->FlushBatch();
}

bool IsApplicationSurface(int32_t id) { return id == Surface_GetApplicationSurface(); }

CTexture* TextureOf(int32_t id)
{
    const CSurface* surface = Surface_Get(id);
    return surface ? Texture_GetRecord(surface->textureSlot) : nullptr;
}

// The largest side a render target may have: the device's limit while one is
// attached, never more than the upload limit (slot sizes are 16-bit).
bool SizeFits(int32_t width, int32_t height)
{
    int32_t limit = TEXTURE_MAX_UPLOAD_SIDE;
    if (Texture_GetDevice() != nullptr) limit = std::min(limit, Texture_GetMaxDimension());
    return width >= 1 && height >= 1 && width <= limit && height <= limit;
}

void SetAppCachedSize(int32_t width, int32_t height)
{
    g_SurfaceState.appWidth = width;
    g_SurfaceState.appHeight = height;
}

// Points the default camera at (0, 0, width, height) and makes it active.
void SetDefaultCameraView(float width, float height) { Camera_SetDefaultViewRect(0.0f, 0.0f, width, height, 0.0f); }

// The device side of a pop: the level its push pushed, or else each target
// index that changed since back to the entry's surface.
void RestoreDeviceTargets(const SurfaceStackEntry& entry)
{
    if (entry.pushedDeviceLevel) {
        Texture_PopTargets();
        return;
    }
    for (int32_t i = 0; i < SURFACE_TARGET_COUNT; ++i) {
        if (g_SurfaceState.targets[i] != entry.targets[i]) Texture_SetTarget(i, TextureOf(entry.targets[i]));
    }
}

// A pop without view restoration and without a device: used while the
// device is going away.
void PopWithoutDevice()
{
    SurfaceState& s = g_SurfaceState;
    const SurfaceStackEntry& entry = s.stack[s.stackCount - 1];
    RestoreDeviceTargets(entry);
    --s.stackCount;
    std::copy(std::begin(entry.targets), std::end(entry.targets), s.targets);
    s.viewCulling = entry.viewCulling;
    GR_MarkCullRectDirty();
}

void PopOnce()
{
    if (!GR_HasDevice() || !Surface_PopTarget()) PopWithoutDevice();
}

// Target indices set without a push (surface_set_target_ext at an empty
// stack): the device forgets them.
void UnbindUnpushedTargets(int32_t onlyId)
{
    SurfaceState& s = g_SurfaceState;
    for (int32_t i = 0; i < SURFACE_TARGET_COUNT; ++i) {
        if (s.targets[i] == -1 || (onlyId != -1 && s.targets[i] != onlyId)) continue;
        Texture_SetTarget(i, nullptr);
        s.targets[i] = -1;
    }
}

bool IsCurrentTarget(int32_t id)
{
    return std::find(std::begin(g_SurfaceState.targets), std::end(g_SurfaceState.targets), id) !=
           std::end(g_SurfaceState.targets);
}

std::vector<uint32_t> ReadTexturePixels(CTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    return GR_ReadPixels(texture, x, y, width, height);
}

// The source rectangle drawn unscaled in white at (x, y) of the current
// target through an orthographic view of the target's size; the matrices
// and the viewport are restored.
void DrawToTarget(const CTexture* target, float x, float y, CTexture* source, float left, float top, float width,
                  float height)
{
    FlushBatch();
    Matrix saved[3];
    GR_GetMatrix(MATRIX_WORLD, saved[0]);
    GR_GetMatrix(MATRIX_VIEW, saved[1]);
    GR_GetMatrix(MATRIX_PROJECTION, saved[2]);

    const float tw = float(target->width), th = float(target->height);
    Matrix world, view, projection;
    Matrix_SetIdentity(world);
    // As the graphics layer's 2-D view: the eye in front of z = 0, y down.
    Matrix_BuildLookAt(view, {tw / 2.0f, th / 2.0f, -16000.0f}, {tw / 2.0f, th / 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    Matrix_BuildOrtho(projection, tw, -th, 1.0f, 32000.0f);
    GR_SetMatrices(&world, &view, &projection);

    const float sw = float(source->width), sh = float(source->height);
    const uint32_t white = 0xFFFFFFFFu;
    GR_EmitQuad(source, x, y, x + width, y, x + width, y + height, x, y + height, left / sw, top / sh,
                (left + width) / sw, (top + height) / sh, white, white, white, white);
    FlushBatch();

    GR_SetMatrices(&saved[0], &saved[1], &saved[2]);
    GR_MarkCullRectDirty();
    const int* vp = g_GraphicsLayer.viewport;
    GR_SetViewport(vp[0], vp[1], vp[2], vp[3]);
}

int32_t g_applicationSurface = APPLICATION_SURFACE_NONE;

} // namespace

// ---- Table -----------------------------------------------------------------------

int32_t Surface_GetApplicationSurface() { return g_applicationSurface; }

void Surface_SetApplicationSurface(int32_t id) { g_applicationSurface = id; }

int32_t Surface_Create(int32_t width, int32_t height, int32_t id)
{
    SurfaceState& s = g_SurfaceState;
    CHash<CSurface>& table = Table();
    CSurface* surface = nullptr;
    if (id < 0) {
        id = s.nextId;
        while (table.Find(id)) ++id;
        s.nextId = id + 1;
        surface = new CSurface;
        surface->id = id;
        table.Insert(id, surface);
    } else {
        surface = table.Find(id);
        if (!surface) return -1;
        // A texture still held is not leaked.
        if (surface->textureSlot >= 0) {
            FlushBatch();
            Texture_FreeSlot(surface->textureSlot);
            surface->textureSlot = -1;
        }
    }
    const bool application = IsApplicationSurface(id) || s.appCreating;
    const int32_t slot = SizeFits(width, height) ? Texture_AddBlank(width, height, true, s.depthEnabled) : -1;
    if (slot < 0) {
        table.Remove(id);
        delete surface;
        if (application) SetAppCachedSize(1, 1);
        return -1;
    }
    surface->textureSlot = slot;
    surface->width = width;
    surface->height = height;
    if (application) SetAppCachedSize(width, height);
    return id;
}

bool Surface_Exists(int32_t id) { return Table().Find(id) != nullptr; }

CSurface* Surface_Get(int32_t id) { return Table().Find(id); }

int32_t Surface_GetWidth(int32_t id)
{
    const CSurface* surface = Surface_Get(id);
    if (!surface) return -1;
    return IsApplicationSurface(id) ? g_SurfaceState.appWidth : surface->width;
}

int32_t Surface_GetHeight(int32_t id)
{
    const CSurface* surface = Surface_Get(id);
    if (!surface) return -1;
    return IsApplicationSurface(id) ? g_SurfaceState.appHeight : surface->height;
}

int32_t Surface_GetTexture(int32_t id)
{
    const CSurface* surface = Surface_Get(id);
    return surface ? surface->textureSlot : -1;
}

void Surface_Free(int32_t id, bool force)
{
    if (IsApplicationSurface(id) && !force) return;
    FlushBatch();
    CSurface* surface = Surface_ReleaseTexture(id);
    if (!surface) return;
    // A texture still bound on a lower level of the device stack was refused
    // (and raised): the record keeps it so that a later free can release it.
    if (Texture_Exists(surface->textureSlot)) return;
    Table().Remove(id);
    delete surface;
}

CSurface* Surface_ReleaseTexture(int32_t id)
{
    CSurface* surface = Surface_Get(id);
    if (IsCurrentTarget(id)) {
        if (g_SurfaceState.stackCount > 0)
            PopOnce();
        else
            UnbindUnpushedTargets(id);
    }
    if (surface && surface->textureSlot >= 0) {
        Texture_FreeSlot(surface->textureSlot);
        // The slot stays valid when its texture is still bound (raised above).
        if (!Texture_Exists(surface->textureSlot)) surface->textureSlot = -1;
    }
    return surface;
}

bool Surface_DropTexture(int32_t id)
{
    FlushBatch();
    CSurface* surface = Surface_ReleaseTexture(id);
    if (!surface) return false;
    surface->textureSlot = -1;
    surface->width = 0;
    surface->height = 0;
    if (IsApplicationSurface(id)) SetAppCachedSize(1, 1);
    return true;
}

bool Surface_Resize(int32_t id, int32_t width, int32_t height)
{
    if (Surface_IsOnStack(id)) {
        Error_Raise("Surface in use via surface_set_target(). It can not be resized until it has been removed from "
                    "the surface stack.");
        return false;
    }
    Surface_DropTexture(id);
    return Surface_Create(width, height, id) >= 0;
}

bool Surface_IsOnStack(int32_t id)
{
    const SurfaceState& s = g_SurfaceState;
    if (IsCurrentTarget(id)) return true;
    for (int32_t e = 0; e < s.stackCount; ++e) {
        const int32_t* saved = s.stack[e].targets;
        if (std::find(saved, saved + SURFACE_TARGET_COUNT, id) != saved + SURFACE_TARGET_COUNT) return true;
    }
    return false;
}

void Surface_FreeAll()
{
    // The whole stack first: a texture still bound on any level cannot be freed.
    while (g_SurfaceState.stackCount > 0) PopOnce();
    UnbindUnpushedTargets(-1);
    CHash<CSurface>& table = Table();
    for (int32_t b = 0; b <= table.mask; ++b) {
        for (CHash<CSurface>::Node* n = table.buckets[b].head; n; n = n->next) {
            if (n->value && n->value->textureSlot >= 0) Texture_FreeSlot(n->value->textureSlot);
        }
    }
    table.Clear(CHASH_DELETE);
    Surface_SetApplicationSurface(APPLICATION_SURFACE_NONE);
}

void Surface_ClearTable()
{
    SurfaceState& s = g_SurfaceState;
    Table().Clear(CHASH_DELETE);
    s.stackCount = 0;
    std::fill(std::begin(s.targets), std::end(s.targets), -1);
    Surface_SetApplicationSurface(APPLICATION_SURFACE_NONE);
}

int32_t Surface_Count() { return Table().count; }

// ---- Stack -----------------------------------------------------------------------

int32_t Surface_GetTarget() { return g_SurfaceState.targets[0]; }

int32_t Surface_GetTargetExt(int32_t index)
{
    if (index < 0 || index >= SURFACE_TARGET_COUNT) return -1;
    return g_SurfaceState.targets[index];
}

bool Surface_PushTarget(int32_t index, int32_t id)
{
    SurfaceState& s = g_SurfaceState;
    if (index < 0 || index >= SURFACE_TARGET_COUNT) return false;
    const bool changes = s.targets[index] != id;
    if (changes) {
        if (!GR_HasDevice()) return false;
        FlushBatch();
    }
    const CSurface* surface = Surface_Get(id);
    if (!surface) {
        Error_Raise("Trying to set a surface target that does not exist.");
        return false;
    }
    CTexture* texture = Texture_GetRecord(surface->textureSlot);
    if (!texture) return false;
    if (s.stackCount >= SURFACE_STACK_SIZE) {
        Error_Raise("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }

    if (index > 0) {
        if (changes) {
            s.targets[index] = id;
            Texture_SetTarget(index, texture);
        }
        return true;
    }

    SurfaceStackEntry& entry = s.stack[s.stackCount];
    entry = SurfaceStackEntry{};
    std::copy(std::begin(g_GraphicsLayer.viewport), std::end(g_GraphicsLayer.viewport), entry.viewport);
    const CCamera* camera = Game_Version2Flag ? g_CameraManager.GetActiveCamera() : nullptr;
    if (camera) {
        entry.viewArea[0] = camera->GetX();
        entry.viewArea[1] = camera->GetY();
        entry.viewArea[2] = camera->GetWidth();
        entry.viewArea[3] = camera->GetHeight();
        entry.viewArea[4] = camera->GetAngle();
        entry.view = camera->GetViewMat();
        entry.projection = camera->GetProjMat();
        entry.savedCamera = true;
    } else {
        std::copy(std::begin(g_GraphicsLayer.viewArea), std::end(g_GraphicsLayer.viewArea), entry.viewArea);
    }
    entry.viewCulling = s.viewCulling;
    std::copy(std::begin(s.targets), std::end(s.targets), entry.targets);
    ++s.stackCount;
    if (!changes) return true;

    if (!Texture_PushTargets()) {
        Error_Raise("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    entry.pushedDeviceLevel = true;
    if (!Texture_SetTarget(0, texture)) return false;
    GR_SetViewport(0, 0, surface->width, surface->height);
    if (Game_Version2Flag)
        SetDefaultCameraView(float(surface->width), float(surface->height));
    else
        GR_SetViewArea(0.0f, 0.0f, float(surface->width), float(surface->height), 0.0f);
    s.targets[0] = id;
    GR_MarkCullRectDirty();
    return true;
}

bool Surface_PopTarget()
{
    SurfaceState& s = g_SurfaceState;
    if (s.stackCount < 1) {
        Error_Raise("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
        return false;
    }
    const SurfaceStackEntry& entry = s.stack[s.stackCount - 1];
    const bool differs =
        entry.pushedDeviceLevel || !std::equal(std::begin(s.targets), std::end(s.targets), entry.targets);
    if (differs) {
        if (!GR_HasDevice()) return false;
        FlushBatch();
        RestoreDeviceTargets(entry);
    }
    --s.stackCount;
    std::copy(std::begin(entry.targets), std::end(entry.targets), s.targets);
    s.viewCulling = entry.viewCulling;

    if (s.stackCount == 0 && g_GuiView.active) {
        GuiView_Setup();
    } else if (differs) {
        GR_SetViewport(entry.viewport[0], entry.viewport[1], entry.viewport[2], entry.viewport[3]);
        CCamera* camera = Game_Version2Flag ? g_CameraManager.GetActiveCamera() : nullptr;
        const float* area = entry.viewArea;
        if (camera && entry.savedCamera) {
            camera->SetX(area[0]);
            camera->SetY(area[1]);
            camera->SetWidth(area[2]);
            camera->SetHeight(area[3]);
            camera->SetAngle(area[4]);
            camera->SetViewMat(entry.view);
            camera->SetProjMat(entry.projection);
            camera->Apply();
        } else {
            GR_SetViewArea(area[0], area[1], area[2], area[3], area[4]);
        }
    }
    if (differs) GR_MarkCullRectDirty();
    return true;
}

// ---- Pixels ----------------------------------------------------------------------

std::vector<uint32_t> Surface_ReadPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!GR_HasDevice()) return {};
    return ReadTexturePixels(TextureOf(id), x, y, width, height);
}

std::vector<uint32_t> Surface_GrabBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    CTexture* texture = TextureOf(id);
    // No bitmap can be larger than the largest texture side; a larger block
    // would only be an allocation the script asked for and nothing can use.
    if (!GR_HasDevice() || !texture || width <= 0 || height <= 0 || width > TEXTURE_MAX_UPLOAD_SIDE ||
        height > TEXTURE_MAX_UPLOAD_SIDE)
        return {};
    FlushBatch();
    const bool inside = x >= 0 && y >= 0 && int64_t(x) + width <= texture->width &&
                        int64_t(y) + height <= texture->height;
    if (!inside)
        g_ErrorConsole.Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x,
                              y, width, height);
    std::vector<uint32_t> pixels = ReadTexturePixels(texture, x, y, width, height);
    if (pixels.empty()) pixels.assign(size_t(width) * size_t(height), 0);
    return pixels;
}

void Surface_Copy(int32_t destination, float x, float y, int32_t source, float left, float top, float width,
                  float height)
{
    if (!Surface_Exists(destination) || !Surface_Exists(source)) {
        Error_Raise("%s", NO_SURFACE);
        return;
    }
    CTexture* sourceTexture = TextureOf(source);
    if (!sourceTexture || !Surface_PushTarget(0, destination)) return;
    g_RenderStateManager.PushState();
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
    g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 0);
    DrawToTarget(TextureOf(destination), x, y, sourceTexture, left, top, width, height);
    g_RenderStateManager.PopState();
    Surface_PopTarget();
}

// ---- Drawing ---------------------------------------------------------------------

bool Surface_DrawSimple(int32_t id, float x, float y)
{
    const CSurface* surface = Surface_Get(id);
    if (!surface) return false;
    GR_Texture_DrawSimple(surface->textureSlot, x, y);
    return true;
}

bool Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha)
{
    const CSurface* surface = Surface_Get(id);
    if (!surface) return false;
    GR_Texture_Draw(surface->textureSlot, 0.0f, 0.0f, x, y, xscale, yscale, angle * DEG_TO_RAD, colour, alpha);
    return true;
}

bool Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha)
{
    const CSurface* surface = Surface_Get(id);
    if (!surface) return false;
    if (width > 0.0f && height > 0.0f && surface->width > 0 && surface->height > 0)
        GR_Texture_Draw(surface->textureSlot, 0.0f, 0.0f, x, y, width / float(surface->width),
                        height / float(surface->height), 0.0f, colour, alpha);
    return true;
}

bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha)
{
    const CSurface* surface = Surface_Get(id);
    if (!surface) {
        Error_Raise("%s", NO_SURFACE);
        return false;
    }
    GR_Texture_DrawPart(surface->textureSlot, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
    return true;
}

bool Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha)
{
    const CSurface* surface = Surface_Get(id);
    if (!surface) return false;
    GR_Texture_DrawGeneral(surface->textureSlot, left, top, width, height, x, y, xscale, yscale, angle * DEG_TO_RAD,
                           c1, c2, c3, c4, alpha);
    return true;
}

bool Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                       float regionLeft, float regionTop, float regionWidth, float regionHeight, uint32_t colour,
                       float alpha)
{
    const CSurface* surface = Surface_Get(id);
    if (!surface) return false;
    GR_Texture_DrawTiled(surface->textureSlot, 0.0f, 0.0f, x, y, xscale, yscale, htiled, vtiled, regionLeft,
                         regionTop, regionWidth, regionHeight, colour, alpha);
    return true;
}

#ifdef ENGINE_TESTING_HOOKS
void Surface_TestReset()
{
    Surface_FreeAll();
    g_SurfaceState = SurfaceState{};
}
#endif
