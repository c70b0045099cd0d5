#include "engine/scene/draw_pipeline.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/conversions.h"
#include "engine/core/engine_variables.h"
#include "engine/core/room_settings.h"
#include "engine/core/timing.h"
#include "engine/core/error.h"
#include "engine/core/profiler.h"
#include "engine/assets/sprite_table.h"
#include "engine/graphics/application_surface.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/camera_view.h"
#include "engine/graphics/display.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/gui_view.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/transform.h"
#include "engine/graphics/view_mapping.h"
#include "engine/input/input_latch.h"
#include "engine/scene/camera_follow.h"
#include "engine/scene/instance_draw.h"
#include "engine/scene/layer_draw.h"
#include "engine/scene/legacy_background_draw.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/instance.h"
#include "engine/world/layer.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"
#include "engine/world/step_counter.h"

DrawFrameState g_DrawFrame;

namespace {

constexpr const char* UNBALANCED_STACK =
    "Unbalanced surface stack. You MUST use surface_reset_target() for each set.";
constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;
constexpr uint32_t WHITE = 0xFFFFFF;
// Legacy draw depths around the room's own content.
constexpr float LEGACY_BACKGROUND_DEPTH = 12000.0f;
constexpr float LEGACY_FOREGROUND_DEPTH = -12000.0f;
constexpr float LEGACY_END_DEPTH = -13000.0f;
// Layer element kinds of the instance flags read here.
constexpr uint32_t INSTFLAG_SEQUENCE_DRIVEN = 0x10000;

uint32_t g_WindowColour = OPAQUE_BLACK;

// What the pipeline reads of the running room.
struct DrawRoomState {
    CRoom* room = nullptr; // size, colour, legacy backgrounds, views
    bool hasLayers = false;
};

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

bool CurrentRoom(DrawRoomState* out)
{
    *out = DrawRoomState{};
    if (!g_RunRoom) return false;
    out->room = g_RunRoom;
    out->hasLayers = Room_FirstLayer(g_RunRoom) != nullptr;
    return true;
}

void DisplaySize(int32_t* width, int32_t* height)
{
    int w = 0, h = 0;
    GR_D3D_GetDisplaySize(w, h);
    *width = w;
    *height = h;
}

// Script-set views may give any real: NaN and values beyond int32 become its
// most negative value instead of undefined behaviour.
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
    for (CInstance* instance = room.room->activeInstances.tail; instance;) {
        CInstance* previous = instance->roomPrev; // the visit may unlink it
        visit(instance);
        instance = previous;
    }
}

bool AnyObjectHasEvent(int32_t subtype) { return !Object_GetEventList(EVENT_DRAW, subtype).empty(); }

bool ObjectHasEvent(const CInstance* instance, int32_t subtype)
{
    return Object_HasEvent(Object_GetDef(instance->objectIndex), EVENT_DRAW, subtype);
}

// The live (not destroyed) instances of the objects that have the event;
// counting stops at 2.
struct EventInstances {
    int32_t live = 0;
    CInstance* first = nullptr; // null when live is 0
};

EventInstances FindEventInstances(int32_t subtype)
{
    EventInstances found;
    for (int32_t index : Object_GetEventList(EVENT_DRAW, subtype)) {
        const CObjectDef* def = Object_GetDef(index);
        if (!def) continue;
        for (CInstance* instance : def->instances) {
            if (instance->instanceFlags & INSTFLAG_DESTROYED) continue;
            if (!found.first) found.first = instance;
            if (++found.live > 1) return found;
        }
    }
    return found;
}

// A room with layers before any layer script made the layer-script instance:
// when the objects that have the event have no live instance, nothing runs;
// when they have exactly one (one object with one instance, whatever other
// objects without instances have the event), that instance's event runs
// inside its own layer alone. True when the event was handled here, false
// when the layers must be walked.
bool SingleInstanceShortcut(int32_t subtype, bool setDepth)
{
    const EventInstances found = FindEventInstances(subtype);
    if (found.live <= 0 || !found.first) return true;
    if (found.live != 1) return false;
    CInstance* instance = found.first;
    float depth = 0.0f;
    const int32_t layer = Draw_BeginInstanceLayer(instance, subtype, &depth);
    if (layer < 0) return true; // a missing or invisible layer: nothing at all
    // The begin script may have deactivated or hidden it: then only the
    // layer's scripts and shader run.
    if (Draw_IsDrawable(instance)) {
        if (setDepth) GR_SetDepth(depth);
        Draw_InstanceEvent(instance, subtype);
    }
    Draw_EndInstanceLayer(layer, subtype);
    return true;
}

bool RunEventWalk(const DrawRect& view, int32_t subtype, bool setDepth, bool clearRequest)
{
    DrawView_Set(view);
    g_PendingClear = {clearRequest, false};
    DrawRoomState room;
    const bool haveRoom = CurrentRoom(&room);
    if (haveRoom && !room.hasLayers) {
        if (AnyObjectHasEvent(subtype))
            ForEachInstanceByDepth(room, [subtype](CInstance* instance) { Draw_InstanceEvent(instance, subtype); });
    } else if (haveRoom && Layer_HasScriptInstance()) {
        // Layer scripts have run: every visible layer's begin and end
        // scripts run for the event even when no object has it.
        Draw_LayerDrawEvent(subtype, setDepth);
    } else if (haveRoom && AnyObjectHasEvent(subtype) && !SingleInstanceShortcut(subtype, setDepth)) {
        Draw_LayerDrawEvent(subtype, setDepth);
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

// The views loop of Run_Draw (views enabled).
void DrawViews(const DrawRoomState& room)
{
    // Bit 1 of the room record's flags.
    if (room.room->viewsSecondFlag) Draw_Clear(g_WindowColour);
    for (int32_t i = 0; i < DRAW_VIEW_COUNT; ++i) {
        const RoomView& view = room.room->views[i];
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
    const float width = haveRoom ? float(room.room->width) : float(AppSurface_GetWidth());
    const float height = haveRoom ? float(room.room->height) : float(AppSurface_GetHeight());
    if (CameraMode())
        Camera_SetDefaultViewRect(0.0f, 0.0f, width, height, 0.0f);
    else
        GR_SetViewArea(0.0f, 0.0f, width, height, 0.0f);
    Draw_View({0, 0, int32_t(width), int32_t(height)});
}

// The cursor sprite: its frame is the step count (wrapped by the sprite),
// drawn in window space at the mouse, unscaled, white, opaque, with culling
// suspended.
void DrawCursor()
{
    const CSprite* sprite = Sprite_Get(g_ClassicGameValues.cursorSprite);
    if (!sprite) return;
    int32_t dw = 0, dh = 0;
    DisplaySize(&dw, &dh);
    Matrix view;
    Matrix_SetTranslation(view, -float(dw) / 2.0f, -float(dh) / 2.0f, GUI_EYE_Z);
    GR_SetMatrix(MATRIX_VIEW, view);
    const IOFrameState& input = IO_GetFrameState();
    const int32_t frame = int32_t(g_StepCount);
    const bool culling = g_SurfaceState.viewCulling;
    g_SurfaceState.viewCulling = false;
    sprite->Draw(float(frame), float(input.deviceX[0]), float(input.deviceY[0]), 1.0f, 1.0f, 0.0f, WHITE, 1.0f);
    g_SurfaceState.viewCulling = culling;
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
    if (ObjectHasEvent(instance, DRAW_SUBTYPE_NORMAL)) {
        CInstance* saved = g_DrawFrame.drawingInstance;
        g_DrawFrame.drawingInstance = instance;
        PerformEvent(instance, instance, EVENT_DRAW, DRAW_SUBTYPE_NORMAL);
        g_DrawFrame.drawingInstance = saved;
        return;
    }
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    if (!sprite) return;
    if (instance->instanceFlags & INSTFLAG_PLAIN_TRANSFORM)
        Draw_InstanceSpriteSimple(*sprite, instance);
    else
        Draw_InstanceSprite(*sprite, instance);
}

void Draw_InstanceEvent(CInstance* instance, int32_t subtype)
{
    if (!instance || !Draw_IsDrawable(instance)) return;
    if (!ObjectHasEvent(instance, subtype)) return;
    if (g_PendingClear.requested && !g_PendingClear.done) {
        g_PendingClear.done = true;
        Draw_Clear(g_WindowColour);
    }
    PerformEvent(instance, instance, EVENT_DRAW, subtype);
}

void Draw_PerformEvent(const DrawRect& view, int32_t subtype) { RunEventWalk(view, subtype, true, false); }

bool Draw_PerformPreDraw(const DrawRect& view, bool clearRequest)
{
    return RunEventWalk(view, DRAW_SUBTYPE_PRE, false, clearRequest);
}

void Draw_SetWindowColour(uint32_t colour) { g_WindowColour = (colour & 0xFFFFFFu) | OPAQUE_BLACK; }
uint32_t Draw_GetWindowColour() { return g_WindowColour; }

// ---- Views -----------------------------------------------------------------------

void Draw_View(const DrawRect& view)
{
    const ProfilerScope span(PROFILE_KIND_ENGINE, PROFILE_DRAW_THE_ROOM);
    DrawView_Set(view);
    DrawRoomState room;
    const bool haveRoom = CurrentRoom(&room);

    int flags = 0;
    uint32_t colour = 0;
    if (g_GraphicsLayer.is3D || (haveRoom && room.room->clearDisplayBuffer)) flags |= CLEAR_DEPTH;
    if (haveRoom && room.room->showBackgroundColour) {
        flags |= CLEAR_COLOUR;
        colour = (uint32_t(room.room->backgroundColour) & 0xFFFFFFu) | OPAQUE_BLACK;
    }
    if (flags) {
        const int64_t start = NowMicros();
        GR_Clear(colour, 1.0f, 0, flags | CLEAR_DEPTH | CLEAR_STENCIL);
        g_DrawFrame.clearResolveTime += NowMicros() - start;
    }

    Draw_PerformEvent(view, DRAW_SUBTYPE_BEGIN);
    if (haveRoom && room.hasLayers) {
        Draw_Layers(view);
    } else if (haveRoom) {
        const RoomBackground* backgrounds = room.room->backgrounds;
        GR_SetDepth(LEGACY_BACKGROUND_DEPTH);
        for (int32_t i = 0; i < ROOM_BACKGROUND_COUNT; ++i) {
            if (backgrounds[i].visible && !backgrounds[i].foreground) Draw_LegacyBackground(i, view);
        }
        Draw_LegacyRoom(view);
        GR_SetDepth(LEGACY_FOREGROUND_DEPTH);
        for (int32_t i = 0; i < ROOM_BACKGROUND_COUNT; ++i) {
            if (backgrounds[i].visible && backgrounds[i].foreground) Draw_LegacyBackground(i, view);
        }
        GR_SetDepth(LEGACY_END_DEPTH);
    }
    Draw_PerformEvent(view, DRAW_SUBTYPE_END);
}

void Draw_UpdateCameras()
{
    DrawRoomState room;
    if (!CurrentRoom(&room)) return;
    RoomSettings& settings = *room.room;
    if (!settings.viewsEnabled) {
        for (int32_t i = 0; i < DRAW_VIEW_COUNT; ++i) View_ClearMapping(i);
        return;
    }
    for (int32_t i = 0; i < DRAW_VIEW_COUNT; ++i) {
        RoomView& view = settings.views[i];
        if (!view.visible) continue;
        if (CameraMode()) {
            SetCurrentView(i);
            if (CCamera* camera = g_CameraManager.GetCamera(view.camera)) Camera_Update(camera);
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
        View_ClearMapping(i);
        if (!view.visible) continue;
        View_SetMapping(i, view.xview, view.yview, view.wview, view.hview, float(view.xport), float(view.yport),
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
    View_SetPortScale(g_DrawFrame.portScaleX, g_DrawFrame.portScaleY);
}

// ---- The frame -------------------------------------------------------------------

void Run_Draw()
{
    DrawFrameState& f = g_DrawFrame;
    // Closed before the unbalanced-stack error is raised.
    std::optional<ProfilerScope> span(std::in_place, PROFILE_KIND_ENGINE, PROFILE_DRAW_ROOM);
    CameraView_NextFrame();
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
    const bool clearRequest = haveRoom && room.room->clearDisplayBuffer && inUse;
    const bool preDrawCleared = Draw_PerformPreDraw(display, clearRequest);
    const bool clearNeeded = clearRequest && !preDrawCleared;
    if (cameraMode) g_GraphicsLayer.is3D = savedDepthTest;

    const int32_t app = Surface_GetApplicationSurface();
    const bool pushed = inUse && app >= 0 && Surface_Exists(app) && Surface_PushTarget(0, app);
    const int32_t depthAfterPush = g_SurfaceState.stackCount;

    Draw_UpdateCameras();
    const float portScaleX = f.portScaleX, portScaleY = f.portScaleY;
    if (haveRoom && !room.hasLayers) room.room->SortTiles();
    // The room may have gone or changed in the events above.
    const bool roomNow = CurrentRoom(&room);
    if (roomNow && room.room->viewsEnabled)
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
    if (clearNeeded) Draw_Clear(g_WindowColour);
    Draw_PerformEvent(display, DRAW_SUBTYPE_POST);

    const bool savedPerspective = g_GraphicsLayer.perspective;
    if (g_SurfaceState.stackCount != 0) {
        GR_SetDepthTest(savedDepthTest);
        g_GraphicsLayer.perspective = savedPerspective;
        SetCurrentView(0);
        span.reset();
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

    g_GuiView.active = true;
    GuiView_Setup();
    for (int32_t subtype : {DRAW_SUBTYPE_GUI_BEGIN, DRAW_SUBTYPE_GUI, DRAW_SUBTYPE_GUI_END})
        Draw_PerformEvent(g_DrawView, subtype);
    g_GuiView.active = false;

    DrawCursor();

    GR_SetDepthTest(savedDepthTest);
    g_GraphicsLayer.perspective = savedPerspective;
    SetCurrentView(0);
}

void Window_ResizeForRoom()
{
    DrawRoomState room;
    if (!CurrentRoom(&room)) return;
    const RoomSettings& settings = *room.room;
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

#ifdef ENGINE_TESTING_HOOKS
void DrawPipeline_TestReset()
{
    g_WindowColour = OPAQUE_BLACK;
    g_GuiSettings = GuiSettings{};
    g_GuiView = GuiViewState{};
    g_DrawFrame = DrawFrameState{};
    g_DrawView = DrawRect{};
    g_PendingClear = {};
    AppSurface_TestReset();
    CameraView_TestReset();
}
#endif
