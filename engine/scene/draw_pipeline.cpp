#include "engine/scene/draw_pipeline.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/conversions.h"
#include "engine/core/engine_variables.h"
#include "engine/core/room_settings.h"
#include "engine/core/timing.h"
#include "engine/core/error.h"
#include "engine/core/operators.h"
#include "engine/graphics/application_surface.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/display.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/textured_quad.h"
#include "engine/graphics/transform.h"
#include "engine/world/instance.h"
#include "engine/assets/sprite_table.h"
#include "engine/world/room.h"

DrawPipelineHooks g_DrawPipelineHooks;
GuiSettings g_GuiSettings;
DrawFrameState g_DrawFrame;

namespace {

constexpr const char* UNBALANCED_STACK =
    "Unbalanced surface stack. You MUST use surface_reset_target() for each set.";
constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float GUI_EYE_Z = 16000.0f;
constexpr float PROJECTION_NEAR = 1.0f;
constexpr float PROJECTION_FAR = 32000.0f;
constexpr int32_t PROFILE_KIND_DRAW = 6;
constexpr int32_t PROFILE_RUN_DRAW = 12;
constexpr int32_t PROFILE_DRAW_VIEW = 13;
// Legacy draw depths around the room's own content.
constexpr float LEGACY_BACKGROUND_DEPTH = 12000.0f;
constexpr float LEGACY_FOREGROUND_DEPTH = -12000.0f;
constexpr float LEGACY_END_DEPTH = -13000.0f;
// Layer element kinds of the instance flags read here.
constexpr uint32_t INSTFLAG_SEQUENCE_DRIVEN = 0x10000;

struct CameraCacheEntry {
    std::unique_ptr<CCamera> view; // the camera state built for the rectangle
    float rect[5] = {};
    int64_t stamp = -1; // -1: free
};

// Lives for the process; never destroyed (cameras hold script values that
// must not be released after the runtime is gone).
CameraCacheEntry* CameraCache()
{
    static CameraCacheEntry* cache = new CameraCacheEntry[CAMERA_CACHE_SIZE];
    return cache;
}

// The Pre Draw clear still owed before the first instance's event.
struct PendingClear {
    bool requested = false;
    bool done = false;
} g_PendingClear;

void FlushBatch()
{
    if (GraphicsBackend* backend = GR_GetBackend()) backend->FlushBatch();
}

int64_t NowMicros() { return Timing_Time(); }

bool CameraMode() { return Game_Version2Flag; }

uint32_t WindowColour()
{
    return g_DrawPipelineHooks.windowColour ? g_DrawPipelineHooks.windowColour() : OPAQUE_BLACK;
}

bool CurrentRoom(DrawRoomState* out)
{
    *out = DrawRoomState{};
    return g_DrawPipelineHooks.room && g_DrawPipelineHooks.room(out) && out->settings;
}

void DisplaySize(int32_t* width, int32_t* height)
{
    int w = 0, h = 0;
    GR_D3D_GetDisplaySize(w, h);
    *width = w;
    *height = h;
}

void SetViewRect(const DrawRect& view)
{
    g_DrawFrame.view = view;
    GR_MarkCullRectDirty();
}

// Script-set views and GUI scales may give any real: NaN and values beyond
// int32 become its most negative value instead of undefined behaviour.
int32_t ToInt(double value) { return Real_TruncateToInt32(value); }

// The area the camera or the view area left in the graphics layer.
DrawRect ViewAreaRect()
{
    const float* a = g_GraphicsLayer.viewArea;
    return {ToInt(a[0]), ToInt(a[1]), ToInt(double(a[0]) + a[2]), ToInt(double(a[1]) + a[3])};
}

// Pops the level the pipeline pushed, unless a draw event already unwound it
// (freeing the surface being drawn into pops it, a display reset empties the
// stack): another pop would take an outer level, or fail on an empty stack.
// Levels a script left pushed above it are popped instead, as before, and
// the frame's balance check reports them.
void PopOwnTarget(int32_t depthAfterPush)
{
    if (g_SurfaceState.stackCount >= depthAfterPush) Surface_PopTarget();
}

void SetCurrentView(int32_t index)
{
    g_DrawFrame.currentView = index;
}

// Greatest depth first: the list is kept ascending.
template <class Visit>
void ForEachInstanceByDepth(const DrawRoomState& room, Visit visit)
{
    if (!room.instances) return;
    for (CInstance* instance = room.instances->tail; instance;) {
        CInstance* previous = instance->roomPrev; // the visit may unlink it
        visit(instance);
        instance = previous;
    }
}

void DrawInstancesByDepth(const DrawRoomState& room, bool layerElement)
{
    ForEachInstanceByDepth(room, [layerElement](CInstance* instance) { Draw_Instance(instance, layerElement); });
}

bool AnyObjectHasEvent(int32_t subtype)
{
    const DrawPipelineHooks& h = g_DrawPipelineHooks;
    return !h.anyObjectHasEvent || h.anyObjectHasEvent(EVENT_DRAW, subtype);
}

// A room with layers before any layer script made the layer-script instance:
// when the objects that have the event have no live instance, nothing runs;
// when they have exactly one (one object with one instance, whatever other
// objects without instances have the event), that instance's event runs
// inside its own layer alone. True when the event was handled here, false
// when the layers must be walked.
bool SingleInstanceShortcut(int32_t subtype, bool setDepth)
{
    const DrawPipelineHooks& h = g_DrawPipelineHooks;
    if (!h.eventInstances || !h.beginInstanceLayer) return false;
    DrawEventInstances found;
    h.eventInstances(EVENT_DRAW, subtype, &found);
    if (found.live <= 0 || !found.first) return true;
    if (found.live != 1) return false;
    CInstance* instance = found.first;
    float depth = 0.0f;
    const int32_t layer = h.beginInstanceLayer(instance, subtype, &depth);
    if (layer < 0) return true; // a missing or invisible layer: nothing at all
    // The begin script may have deactivated or hidden it: then only the
    // layer's scripts and shader run.
    if (Draw_IsDrawable(instance)) {
        if (setDepth) GR_SetDepth(depth);
        Draw_InstanceEvent(instance, subtype);
    }
    if (h.endInstanceLayer) h.endInstanceLayer(layer, subtype);
    return true;
}

bool RunEventWalk(const DrawRect& view, int32_t subtype, bool setDepth, bool clearRequest)
{
    SetViewRect(view);
    g_PendingClear = {clearRequest, false};
    DrawRoomState room;
    const DrawPipelineHooks& h = g_DrawPipelineHooks;
    const bool haveRoom = CurrentRoom(&room);
    if (haveRoom && (!room.hasLayers || !h.layerDrawEvent)) {
        if (AnyObjectHasEvent(subtype))
            ForEachInstanceByDepth(room, [subtype](CInstance* instance) { Draw_InstanceEvent(instance, subtype); });
    } else if (haveRoom && h.layerScriptInstanceExists && h.layerScriptInstanceExists()) {
        // Layer scripts have run: every visible layer's begin and end
        // scripts run for the event even when no object has it.
        h.layerDrawEvent(subtype, setDepth);
    } else if (haveRoom && AnyObjectHasEvent(subtype) && !SingleInstanceShortcut(subtype, setDepth)) {
        h.layerDrawEvent(subtype, setDepth);
    }
    const bool cleared = g_PendingClear.done;
    g_PendingClear = {};
    return cleared;
}

void FollowLegacyView(RoomView& view, const RoomSettings& room)
{
    CInstance* instance = Camera_FindFollowTarget(view.object);
    if (!instance) return;
    const float tx = std::floor(instance->x), ty = std::floor(instance->y);
    view.xview = Camera_FollowAxis(view.xview, view.wview, float(view.hborder), float(view.hspeed), tx, &room.width);
    view.yview = Camera_FollowAxis(view.yview, view.hview, float(view.vborder), float(view.vspeed), ty, &room.height);
}

void StoreCacheEntry(const CCamera& camera, const float rect[5])
{
    CameraCacheEntry* cache = CameraCache();
    CameraCacheEntry* slot = &cache[0];
    for (int32_t i = 0; i < CAMERA_CACHE_SIZE; ++i) {
        if (cache[i].stamp < 0) {
            slot = &cache[i];
            break;
        }
        if (cache[i].stamp < slot->stamp) slot = &cache[i];
    }
    if (!slot->view) slot->view = std::make_unique<CCamera>();
    slot->view->CopyViewFrom(camera);
    std::copy(rect, rect + 5, slot->rect);
    slot->stamp = g_DrawFrame.frameStamp;
}

CameraCacheEntry* FindCacheEntry(const float rect[5])
{
    CameraCacheEntry* cache = CameraCache();
    for (int32_t i = 0; i < CAMERA_CACHE_SIZE; ++i) {
        if (cache[i].stamp < 0) continue;
        bool same = true;
        for (int k = 0; k < 5 && same; ++k) same = std::fabs(double(cache[i].rect[k]) - rect[k]) <= g_MathEpsilon;
        if (same) return &cache[i];
    }
    return nullptr;
}

// The views loop of Run_Draw (views enabled).
void DrawViews(const DrawRoomState& room)
{
    if (room.clearBeforeViews) Draw_Clear(WindowColour());
    for (int32_t i = 0; i < DRAW_VIEW_COUNT; ++i) {
        const RoomView& view = room.settings->views[i];
        if (!view.visible) continue;
        SetCurrentView(i);
        const float savedScaleX = g_DrawFrame.portScaleX, savedScaleY = g_DrawFrame.portScaleY;
        bool pushed = false;
        int32_t depthAfterPush = 0;
        if (view.surfaceId >= 0 && Surface_Exists(view.surfaceId)) {
            FlushBatch();
            if (CameraMode()) g_CameraManager.SetActiveCamera(view.camera);
            pushed = Surface_PushTarget(0, view.surfaceId);
            depthAfterPush = g_SurfaceState.stackCount;
        }
        if (pushed) {
            // The push sets this only when the target changes: not for the
            // surface that is already the target (the application surface).
            GR_SetViewport(0, 0, Surface_GetWidth(view.surfaceId), Surface_GetHeight(view.surfaceId));
        } else {
            GR_SetViewport(ToInt(double(view.xport) * savedScaleX), ToInt(double(view.yport) * savedScaleY),
                           ToInt(double(view.wport) * savedScaleX), ToInt(double(view.hport) * savedScaleY));
        }
        if (CameraMode()) {
            if (CCamera* camera = g_CameraManager.SetActiveCamera(view.camera)) {
                camera->RunBeginScript();
                // The begin script may destroy the camera.
                if ((camera = g_CameraManager.GetCamera(view.camera)) != nullptr) camera->Apply();
            }
        } else {
            GR_SetViewArea(view.xview, view.yview, view.wview, view.hview, view.angle);
        }
        Draw_View(ViewAreaRect());
        if (pushed) PopOwnTarget(depthAfterPush);
        g_DrawFrame.portScaleX = savedScaleX;
        g_DrawFrame.portScaleY = savedScaleY;
        if (CameraMode()) {
            if (CCamera* camera = g_CameraManager.SetActiveCamera(view.camera)) camera->RunEndScript();
            g_CameraManager.SetActiveCamera(-1);
        }
    }
    FlushBatch();
}

void DrawWholeRoom(const DrawRoomState& room, bool haveRoom)
{
    SetCurrentView(0);
    FlushBatch();
    GR_SetViewport(0, 0, AppSurface_GetWidth(), AppSurface_GetHeight());
    const float width = haveRoom ? float(room.settings->width) : float(AppSurface_GetWidth());
    const float height = haveRoom ? float(room.settings->height) : float(AppSurface_GetHeight());
    if (CameraMode())
        Camera_SetDefaultViewRect(0.0f, 0.0f, width, height, 0.0f);
    else
        GR_SetViewArea(0.0f, 0.0f, width, height, 0.0f);
    Draw_View({0, 0, int32_t(width), int32_t(height)});
}

void DrawCursor()
{
    const DrawPipelineHooks& h = g_DrawPipelineHooks;
    const int32_t sprite = g_ClassicGameValues.cursorSprite;
    if (!h.drawCursorSprite || !Sprite_Exists(sprite)) return;
    int32_t dw = 0, dh = 0;
    DisplaySize(&dw, &dh);
    Matrix view;
    Matrix_SetTranslation(view, -float(dw) / 2.0f, -float(dh) / 2.0f, GUI_EYE_Z);
    GR_SetMatrix(MATRIX_VIEW, view);
    int32_t mx = 0, my = 0;
    if (h.mouseWindowPosition) h.mouseWindowPosition(&mx, &my);
    h.drawCursorSprite(sprite, h.stepCount ? h.stepCount() : 0, float(mx), float(my));
}

void ViewRectangleForQuads(float out[4])
{
    const DrawRect& v = g_DrawFrame.view;
    out[0] = float(v.left);
    out[1] = float(v.top);
    out[2] = float(v.right);
    out[3] = float(v.bottom);
}

} // namespace

// ---- Instances and events ----------------------------------------------------------

bool Draw_IsDrawable(const CInstance* instance)
{
    const uint32_t flags = instance->instanceFlags;
    return (flags & INSTFLAG_VISIBLE) && !(flags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED));
}

void Draw_Instance(CInstance* instance, bool layerElement)
{
    if (!instance || !Draw_IsDrawable(instance)) return;
    if (layerElement && (instance->instanceFlags & INSTFLAG_SEQUENCE_DRIVEN)) return;
    const DrawPipelineHooks& h = g_DrawPipelineHooks;
    if (h.objectHasEvent && h.objectHasEvent(instance, EVENT_DRAW, DRAW_SUBTYPE_NORMAL)) {
        CInstance* saved = g_DrawFrame.drawingInstance;
        g_DrawFrame.drawingInstance = instance;
        if (h.performEvent) h.performEvent(instance, EVENT_DRAW, DRAW_SUBTYPE_NORMAL);
        g_DrawFrame.drawingInstance = saved;
        return;
    }
    if (h.drawInstanceSprite) h.drawInstanceSprite(instance, (instance->instanceFlags & INSTFLAG_PLAIN_TRANSFORM) != 0);
}

void Draw_InstanceEvent(CInstance* instance, int32_t subtype)
{
    const DrawPipelineHooks& h = g_DrawPipelineHooks;
    if (!instance || !Draw_IsDrawable(instance)) return;
    if (!h.objectHasEvent || !h.objectHasEvent(instance, EVENT_DRAW, subtype)) return;
    if (g_PendingClear.requested && !g_PendingClear.done) {
        g_PendingClear.done = true;
        Draw_Clear(WindowColour());
    }
    if (h.performEvent) h.performEvent(instance, EVENT_DRAW, subtype);
}

void Draw_PerformEvent(const DrawRect& view, int32_t subtype) { RunEventWalk(view, subtype, true, false); }

bool Draw_PerformPreDraw(const DrawRect& view, bool clearRequest)
{
    return RunEventWalk(view, DRAW_SUBTYPE_PRE, false, clearRequest);
}

// ---- Views -----------------------------------------------------------------------

void Draw_View(const DrawRect& view)
{
    const DrawPipelineHooks& h = g_DrawPipelineHooks;
    if (h.profilerPush) h.profilerPush(PROFILE_KIND_DRAW, PROFILE_DRAW_VIEW);
    SetViewRect(view);
    DrawRoomState room;
    const bool haveRoom = CurrentRoom(&room);

    int flags = 0;
    uint32_t colour = 0;
    if (g_GraphicsLayer.is3D || (haveRoom && room.clearDisplay)) flags |= CLEAR_DEPTH;
    if (haveRoom && room.settings->showBackgroundColour) {
        flags |= CLEAR_COLOUR;
        colour = (uint32_t(room.settings->backgroundColour) & 0xFFFFFFu) | OPAQUE_BLACK;
    }
    if (flags) {
        const int64_t start = NowMicros();
        GR_Clear(colour, 1.0f, 0, flags | CLEAR_DEPTH | CLEAR_STENCIL);
        g_DrawFrame.clearResolveTime += NowMicros() - start;
    }

    Draw_PerformEvent(view, DRAW_SUBTYPE_BEGIN);
    if (haveRoom && room.hasLayers) {
        if (h.drawLayers)
            h.drawLayers(view);
        else
            DrawInstancesByDepth(room, true);
    } else if (haveRoom) {
        const RoomBackground* backgrounds = room.settings->backgrounds;
        GR_SetDepth(LEGACY_BACKGROUND_DEPTH);
        for (int32_t i = 0; i < ROOM_BACKGROUND_COUNT; ++i) {
            if (backgrounds[i].visible && !backgrounds[i].foreground && h.drawLegacyBackground)
                h.drawLegacyBackground(i, view);
        }
        if (h.drawLegacyRoom)
            h.drawLegacyRoom(view);
        else
            DrawInstancesByDepth(room, false);
        GR_SetDepth(LEGACY_FOREGROUND_DEPTH);
        for (int32_t i = 0; i < ROOM_BACKGROUND_COUNT; ++i) {
            if (backgrounds[i].visible && backgrounds[i].foreground && h.drawLegacyBackground)
                h.drawLegacyBackground(i, view);
        }
        GR_SetDepth(LEGACY_END_DEPTH);
    }
    Draw_PerformEvent(view, DRAW_SUBTYPE_END);
    if (h.profilerPop) h.profilerPop();
}

void Draw_UpdateCameras()
{
    DrawRoomState room;
    if (!CurrentRoom(&room)) return;
    const DrawPipelineHooks& h = g_DrawPipelineHooks;
    RoomSettings& settings = *room.settings;
    if (!settings.viewsEnabled) {
        if (h.clearViewMapping)
            for (int32_t i = 0; i < DRAW_VIEW_COUNT; ++i) h.clearViewMapping(i);
        return;
    }
    for (int32_t i = 0; i < DRAW_VIEW_COUNT; ++i) {
        RoomView& view = settings.views[i];
        if (!view.visible) continue;
        if (CameraMode()) {
            SetCurrentView(i);
            if (CCamera* camera = g_CameraManager.GetCamera(view.camera)) camera->Update();
            SetCurrentView(0);
        } else {
            FollowLegacyView(view, settings);
        }
    }
    // 64-bit: script-set ports may reach the ends of int32.
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (int32_t i = 0; i < DRAW_VIEW_COUNT; ++i) {
        const RoomView& view = settings.views[i];
        if (h.clearViewMapping) h.clearViewMapping(i);
        if (!view.visible) continue;
        if (h.setViewMapping)
            h.setViewMapping(i, view.xview, view.yview, view.wview, view.hview, float(view.xport), float(view.yport),
                             float(view.wport), float(view.hport), view.angle, view.surfaceId, view.camera);
        const int64_t r = int64_t(view.xport) + view.wport, b = int64_t(view.yport) + view.hport;
        left = any ? std::min<int64_t>(left, view.xport) : view.xport;
        top = any ? std::min<int64_t>(top, view.yport) : view.yport;
        right = any ? std::max(right, r) : r;
        bottom = any ? std::max(bottom, b) : b;
        any = true;
    }
    // No visible port (or an empty union) leaves the scale at 1.
    if (any && right > left && bottom > top) {
        g_DrawFrame.portScaleX = float(AppSurface_GetWidth()) / float(right - left);
        g_DrawFrame.portScaleY = float(AppSurface_GetHeight()) / float(bottom - top);
    }
}

// ---- Cameras -----------------------------------------------------------------------

void Camera_SetViewRect(float x, float y, float width, float height, float angle, CCamera* camera)
{
    if (!camera) return;
    const float rect[5] = {x, y, width, height, angle};
    const bool is2D = camera->Is2D();
    if (is2D) {
        if (CameraCacheEntry* entry = FindCacheEntry(rect)) {
            camera->CopyViewFrom(*entry->view);
            entry->stamp = g_DrawFrame.frameStamp;
            camera->Apply();
            return;
        }
    }
    camera->SetX(x);
    camera->SetY(y);
    camera->SetWidth(width);
    camera->SetHeight(height);
    camera->SetAngle(angle);
    const float cx = x + width / 2.0f;
    const float cy = y + height / 2.0f;
    if (is2D)
        camera->Build2DView(cx, cy);
    else
        camera->Build3DView(cx, cy);
    camera->Apply();
    if (is2D)
        StoreCacheEntry(*camera, rect);
    else
        // The 3-D camera's applied area is the room; the graphics layer keeps
        // the rectangle asked for, and culls against it.
        GR_RecordViewArea(x, y, width, height, angle);
}

void Camera_SetDefaultViewRect(float x, float y, float width, float height, float angle)
{
    CCamera* camera = g_CameraManager.GetCamera(g_DefaultCameraId);
    if (!camera) {
        GR_SetViewArea(x, y, width, height, angle);
        return;
    }
    Camera_SetViewRect(x, y, width, height, angle, camera);
    g_CameraManager.SetActiveCamera(camera->GetID());
}

// ---- GUI ---------------------------------------------------------------------------

void Draw_GUIMatrices(Matrix* view, Matrix* inverse, float* scaleX, float* scaleY, float* offsetX, float* offsetY)
{
    int32_t dw = 0, dh = 0;
    DisplaySize(&dw, &dh);
    const GuiSettings& g = g_GuiSettings;
    float guiWidth = float(g.width), guiHeight = float(g.height);
    if (g.width < 0 || g.height < 0) {
        const bool none = Surface_GetApplicationSurface() == APPLICATION_SURFACE_NONE;
        guiWidth = none ? float(dw) : float(AppSurface_GetWidth());
        guiHeight = none ? float(dh) : float(AppSurface_GetHeight());
    }
    float sx, sy, ox, oy;
    if (g.maximise) {
        sx = g.scaleX;
        sy = g.scaleY;
        ox = -std::floor(float(dw) / 2.0f);
        oy = -std::floor(float(dh) / 2.0f);
        if (g.offsetX != GUI_OFFSET_UNSET) ox += float(g.offsetX);
        if (g.offsetY != GUI_OFFSET_UNSET) oy += float(g.offsetY);
    } else {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        AppSurface_GetScreenRect(&left, &top, &right, &bottom);
        const float rw = float(right - left), rh = float(bottom - top);
        // A GUI of no size would give an infinite scale: it draws unscaled.
        sx = guiWidth > 0.0f ? rw / guiWidth : 1.0f;
        sy = guiHeight > 0.0f ? rh / guiHeight : 1.0f;
        ox = -rw / 2.0f;
        oy = -rh / 2.0f;
    }
    if (view) {
        Matrix_SetIdentity(*view);
        view->m[0] = sx;
        view->m[5] = sy;
        view->m[12] = ox;
        view->m[13] = oy;
        view->m[14] = GUI_EYE_Z;
    }
    if (inverse) {
        Matrix_SetIdentity(*inverse);
        inverse->m[0] = sx != 0.0f ? 1.0f / sx : 0.0f;
        inverse->m[5] = sy != 0.0f ? 1.0f / sy : 0.0f;
        inverse->m[12] = sx != 0.0f ? -(float(dw) / 2.0f + ox) / sx : 0.0f;
        inverse->m[13] = sy != 0.0f ? -(float(dh) / 2.0f + oy) / sy : 0.0f;
        inverse->m[14] = -1.0f;
    }
    if (scaleX) *scaleX = sx;
    if (scaleY) *scaleY = sy;
    if (offsetX) *offsetX = ox;
    if (offsetY) *offsetY = oy;
}

void Draw_SetGUIView()
{
    int32_t dw = 0, dh = 0;
    DisplaySize(&dw, &dh);
    Matrix view, inverse;
    float sx = 1.0f, sy = 1.0f, ox = 0.0f, oy = 0.0f;
    Draw_GUIMatrices(&view, &inverse, &sx, &sy, &ox, &oy);
    GR_SetMatrix(MATRIX_VIEW, view);
    std::copy(inverse.m, inverse.m + 16, g_DrawFrame.guiInverse);
    const float hw = float(dw) / 2.0f, hh = float(dh) / 2.0f;
    // A maximise scale of 0 gives infinite edges: ToInt keeps them defined.
    SetViewRect({ToInt(std::floor((-hw - ox) / sx)), ToInt(std::floor((-hh - oy) / sy)),
                 ToInt(std::ceil((hw - ox) / sx)), ToInt(std::ceil((hh - oy) / sy))});
}

void Draw_SetupGUI()
{
    int32_t dw = 0, dh = 0;
    DisplaySize(&dw, &dh);
    GR_SetViewport(0, 0, dw, dh);
    Matrix projection;
    Matrix_BuildOrtho(projection, float(dw), -float(dh), PROJECTION_NEAR, PROJECTION_FAR);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    Draw_SetGUIView();
}

bool Draw_InGUIPass() { return g_DrawFrame.guiPass; }

// ---- The frame -------------------------------------------------------------------

void Run_Draw()
{
    const DrawPipelineHooks& h = g_DrawPipelineHooks;
    DrawFrameState& f = g_DrawFrame;
    if (h.profilerPush) h.profilerPush(PROFILE_KIND_DRAW, PROFILE_RUN_DRAW);
    ++f.frameStamp;
    f.clearResolveTime = 0;

    AppSurface_Upkeep();
    const bool inUse = g_AppSurface.inUse;
    const bool cameraMode = CameraMode();
    const bool savedDepthTest = g_GraphicsLayer.is3D;
    if (cameraMode) g_GraphicsLayer.is3D = false;

    int32_t dw = 0, dh = 0;
    DisplaySize(&dw, &dh);
    const DrawRect display{0, 0, dw, dh};
    GR_SetViewport(0, 0, dw, dh);
    if (cameraMode) {
        Camera_SetDefaultViewRect(0.0f, 0.0f, float(dw), float(dh), 0.0f);
    } else {
        GR_SetViewArea(0.0f, 0.0f, float(dw), float(dh), 0.0f);
    }

    DrawRoomState room;
    const bool haveRoom = CurrentRoom(&room);
    f.portScaleX = f.portScaleY = 1.0f;
    const bool clearRequest = haveRoom && room.clearDisplay && inUse;
    const bool preDrawCleared = Draw_PerformPreDraw(display, clearRequest);
    const bool clearNeeded = clearRequest && !preDrawCleared;
    if (cameraMode) g_GraphicsLayer.is3D = savedDepthTest;

    const int32_t app = Surface_GetApplicationSurface();
    const bool pushed = inUse && app >= 0 && Surface_Exists(app) && Surface_PushTarget(0, app);
    const int32_t depthAfterPush = g_SurfaceState.stackCount;

    Draw_UpdateCameras();
    const float portScaleX = f.portScaleX, portScaleY = f.portScaleY;
    if (haveRoom && !room.hasLayers && h.sortTilesByDepth) h.sortTilesByDepth();
    // The room may have gone or changed in the events above.
    const bool roomNow = CurrentRoom(&room);
    if (roomNow && room.settings->viewsEnabled)
        DrawViews(room);
    else
        DrawWholeRoom(room, roomNow);

    if (pushed) {
        const int64_t start = NowMicros();
        PopOwnTarget(depthAfterPush);
        f.clearResolveTime += NowMicros() - start;
    }

    g_GraphicsLayer.is3D = false;
    GR_SetViewport(0, 0, dw, dh);
    GR_SetViewArea(0.0f, 0.0f, float(dw), float(dh), 0.0f);
    f.portScaleX = f.portScaleY = 1.0f;
    if (clearNeeded) Draw_Clear(WindowColour());
    Draw_PerformEvent(display, DRAW_SUBTYPE_POST);

    const bool savedPerspective = g_GraphicsLayer.perspective;
    if (g_SurfaceState.stackCount != 0) {
        GR_SetDepthTest(savedDepthTest);
        g_GraphicsLayer.perspective = savedPerspective;
        SetCurrentView(0);
        if (h.profilerPop) h.profilerPop();
        Error_Raise("%s", UNBALANCED_STACK);
        return;
    }

    f.portScaleX = portScaleX;
    f.portScaleY = portScaleY;
    if (cameraMode) GR_SetDepth(0.0f);
    if (g_AppSurface.drawToWindow && inUse)
        AppSurface_DrawToWindow(app, 0.0f, 0.0f, float(dw), float(dh), g_Display.keepAspect, true);

    g_GraphicsLayer.is3D = savedDepthTest;
    GR_SetDepthTest(false);
    if (!cameraMode) GR_SetDepth(0.0f);

    f.guiPass = true;
    Draw_SetupGUI();
    for (int32_t subtype : {DRAW_SUBTYPE_GUI_BEGIN, DRAW_SUBTYPE_GUI, DRAW_SUBTYPE_GUI_END})
        Draw_PerformEvent(f.view, subtype);
    f.guiPass = false;

    DrawCursor();

    GR_SetDepthTest(savedDepthTest);
    g_GraphicsLayer.perspective = savedPerspective;
    SetCurrentView(0);
    if (h.profilerPop) h.profilerPop();
}

void Window_ResizeForRoom()
{
    DrawRoomState room;
    if (!CurrentRoom(&room)) return;
    const RoomSettings& settings = *room.settings;
    int64_t wanted[2] = {settings.width, settings.height};
    if (settings.viewsEnabled) {
        wanted[0] = wanted[1] = 8;
        for (const RoomView& view : settings.views) {
            if (!view.visible) continue;
            wanted[0] = std::max(wanted[0], int64_t(view.xport) + view.wport);
            wanted[1] = std::max(wanted[1], int64_t(view.yport) + view.hport);
        }
    }
    int fw = 0, fh = 0;
    GR_D3D_GetFrameBufferSize(fw, fh);
    const int32_t width = int32_t(std::min<int64_t>(wanted[0], fw));
    const int32_t height = int32_t(std::min<int64_t>(wanted[1], fh));
    if (width != g_Display.windowedWidth || height != g_Display.windowedHeight) GR_SetScreenSize(width, height);
}

void DrawPipeline_Install()
{
    g_SurfaceServices.setDefaultViewRect = Camera_SetDefaultViewRect;
    g_SurfaceServices.drawingGUI = Draw_InGUIPass;
    g_SurfaceServices.setupGUI = Draw_SetupGUI;
    g_QuadDrawServices.depth = GR_GetDepth;
    g_QuadDrawServices.drawAlpha = DrawState_GetAlpha;
    g_QuadDrawServices.cornerIds = DrawState_CornerIds;
    g_QuadDrawServices.viewRectangle = ViewRectangleForQuads;
}

#ifdef ENGINE_TESTING_HOOKS
void DrawPipeline_TestReset()
{
    g_DrawPipelineHooks = DrawPipelineHooks{};
    // What DrawPipeline_Install pointed at this module goes back to unset,
    // so that later users of the surfaces and the quad emitters see their
    // own defaults (the graphics layer's view area, not a stale frame view).
    SurfaceServices& surfaces = g_SurfaceServices;
    if (surfaces.setDefaultViewRect == Camera_SetDefaultViewRect) surfaces.setDefaultViewRect = nullptr;
    if (surfaces.drawingGUI == Draw_InGUIPass) surfaces.drawingGUI = nullptr;
    if (surfaces.setupGUI == Draw_SetupGUI) surfaces.setupGUI = nullptr;
    QuadDrawServices& quads = g_QuadDrawServices;
    if (quads.depth == GR_GetDepth) quads.depth = nullptr;
    if (quads.drawAlpha == DrawState_GetAlpha) quads.drawAlpha = nullptr;
    if (quads.cornerIds == DrawState_CornerIds) quads.cornerIds = nullptr;
    if (quads.viewRectangle == ViewRectangleForQuads) quads.viewRectangle = nullptr;
    g_GuiSettings = GuiSettings{};
    g_DrawFrame = DrawFrameState{};
    g_PendingClear = {};
    AppSurface_TestReset();
    CameraCacheEntry* cache = CameraCache();
    for (int32_t i = 0; i < CAMERA_CACHE_SIZE; ++i) cache[i] = CameraCacheEntry{};
}
#endif
