#include "engine/run/graphics_startup.h"

#include <memory>

#include "engine/graphics/application_surface.h"
#include "engine/assets/background.h"
#include "engine/scene/draw_pipeline.h"
#include "engine/graphics/gpu_backend.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/scene/layer_draw.h"
#include "engine/scene/legacy_background_draw.h"
#include "engine/graphics/present.h"
#include "engine/graphics/shader_manager.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture_table.h"
#include "engine/input/input_latch.h"
#include "engine/world/instance.h"
#include "engine/run/command_line.h"
#include "engine/run/frame_loop.h"
#include "engine/run/game_options.h"
#include "engine/run/game_window.h"
#include "engine/data/gen8.h"
#include "engine/run/start.h"
#include "engine/run/startup_services.h"
#include "engine/runtime/step.h"
#include "engine/world/event_dispatch.h"
#include "engine/runtime/room_switch.h"
#include "engine/world/layer.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"
#include "engine/assets/sprite_table.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFF;

std::unique_ptr<GpuGraphicsBackend> g_Backend;
// The window colour of the options (alpha on top); opaque black until the
// OPTN chunk hands one over.
uint32_t g_WindowColour = kOpaque;

void CreateGameWindow()
{
    if (g_CommandLine.headless) return;
    Window_Create(g_RunState.headerWindowWidth, g_RunState.headerWindowHeight);
}

// With a device the present owns the display timing: the refresh rate, the
// vsync flag, the timing mode and the vertical-blank watchdog with its
// fallback to sleep timing. The frame loop takes a copy before each frame's
// pacing and leaves the watching to the present.
void ReadDisplayTiming(FrameLoopState* state)
{
    state->refreshRate = GR_D3D_GetRefreshRate();
    state->vsync = GR_D3D_GetVSync();
    state->sleepTimingChosen = g_Pacing.sleepTiming;
    state->sleepTimingForced = g_Pacing.vblankFallback;
    state->presentWatchesVsync = true;
}

// Device objects first (surfaces, shaders, the display with its device),
// then the backend itself; the window goes in a later step.
void ShutdownGraphics()
{
    if (!g_Backend) return;
    GR_Shutdown();
    Shader_FreeAll();
    if (GR_GetBackend() == g_Backend.get()) GR_SetBackend(nullptr);
    g_Backend.reset();
    if (g_FrameLoopHooks.readDisplayTiming == ReadDisplayTiming) g_FrameLoopHooks.readDisplayTiming = nullptr;
}

// ---- Frame loop --------------------------------------------------------------

void BeginScene() { GR_BeginScene(); }
void EndScene(bool present) { GR_EndScene(present); }

void WriteDisplayTiming(int32_t frameRate, int32_t swapInterval)
{
    GR_D3D_SetFrameRate(frameRate);
    GR_D3D_SetSwapInterval(swapInterval);
}

void DisplayReset() { GR_ResetGraphics(); }

// ---- Draw pipeline over the running room ----------------------------------------

bool RunningRoom(DrawRoomState* out)
{
    CRoom* room = g_RunRoom;
    if (!room) return false;
    out->settings = room;
    out->clearDisplay = room->clearDisplayBuffer;
    // Bit 1 of the room record's flags.
    out->clearBeforeViews = room->viewsSecondFlag;
    out->hasLayers = Room_FirstLayer(room) != nullptr;
    out->instances = &room->activeInstances;
    return true;
}

void SortTilesByDepth()
{
    if (g_RunRoom) g_RunRoom->SortTiles();
}

bool ObjectHasEvent(CInstance* instance, int32_t type, int32_t subtype)
{
    return Object_HasEvent(Object_GetDef(instance->objectIndex), type, subtype);
}

bool AnyObjectHasEvent(int32_t type, int32_t subtype) { return !Object_GetEventList(type, subtype).empty(); }

void PerformDrawEvent(CInstance* instance, int32_t type, int32_t subtype)
{
    PerformEvent(instance, instance, type, subtype);
}

void DrawInstanceSprite(CInstance* instance, bool simple)
{
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    if (!sprite) return;
    if (simple) {
        sprite->DrawInstanceSimple(instance);
    } else {
        sprite->DrawInstance(instance);
    }
}

void DrawCursorSprite(int32_t index, int32_t frame, float x, float y)
{
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) return;
    const bool culling = g_SurfaceState.viewCulling;
    g_SurfaceState.viewCulling = false;
    sprite->Draw(float(frame), x, y, 1.0f, 1.0f, 0.0f, kWhite, 1.0f);
    g_SurfaceState.viewCulling = culling;
}

// The single-instance shortcut of a draw event: the live instances of the
// objects that have it, and the begin and end of one instance's layer.
void EventInstances(int32_t type, int32_t subtype, DrawEventInstances* out)
{
    for (int32_t index : Object_GetEventList(type, subtype)) {
        const CObjectDef* def = Object_GetDef(index);
        if (!def) continue;
        for (CInstance* instance : def->instances) {
            if (instance->instanceFlags & INSTFLAG_DESTROYED) continue;
            if (!out->first) out->first = instance;
            if (++out->live > 1) return;
        }
    }
}

int32_t StepCount() { return int32_t(g_RunState.stepCount); }

void MouseWindowPosition(int32_t* x, int32_t* y)
{
    const IOFrameState& frame = IO_GetFrameState();
    *x = frame.deviceX[0];
    *y = frame.deviceY[0];
}

void SetWindowColour(uint32_t colour) { g_WindowColour = (colour & 0xFFFFFFu) | kOpaque; }
uint32_t WindowColour() { return g_WindowColour; }

// The diagnostics hooks may be installed after this wiring: read at each call.
void ProfilerPush(int32_t kind, int32_t id)
{
    if (g_FrameDiagnostics.profilerPush) g_FrameDiagnostics.profilerPush(kind, id);
}
void ProfilerPop()
{
    if (g_FrameDiagnostics.profilerPop) g_FrameDiagnostics.profilerPop();
}

void InstallDrawPipeline()
{
    DrawPipeline_Install();
    DrawPipelineHooks& h = g_DrawPipelineHooks;
    h.room = RunningRoom;
    h.sortTilesByDepth = SortTilesByDepth;
    h.drawLayers = Draw_Layers;
    h.layerDrawEvent = Draw_LayerDrawEvent;
    h.drawLegacyRoom = Draw_LegacyRoom;
    h.drawLegacyBackground = Draw_LegacyBackground;
    h.layerScriptInstanceExists = Layer_HasScriptInstance;
    h.eventInstances = EventInstances;
    h.beginInstanceLayer = Draw_BeginInstanceLayer;
    h.endInstanceLayer = Draw_EndInstanceLayer;
    h.objectHasEvent = ObjectHasEvent;
    h.anyObjectHasEvent = AnyObjectHasEvent;
    h.performEvent = PerformDrawEvent;
    h.drawInstanceSprite = DrawInstanceSprite;
    h.drawCursorSprite = DrawCursorSprite;
    h.stepCount = StepCount;
    h.mouseWindowPosition = MouseWindowPosition;
    h.windowColour = WindowColour;
    h.profilerPush = ProfilerPush;
    h.profilerPop = ProfilerPop;
    g_StepHooks.draw = Run_Draw;
    g_RoomSwitchHooks.windowResizeForRoom = [](CRoom*) { Window_ResizeForRoom(); };
}

} // namespace

bool Game_InitGraphics()
{
    if (g_CommandLine.headless) return true;
    if (!g_Backend) g_Backend = std::make_unique<GpuGraphicsBackend>();
    GR_SetBackend(g_Backend.get());
    const GameWindowState& window = g_GameWindow;
    // The game's own size, also when the window was fitted to a smaller
    // screen: the swap chain and the application surface start at it.
    // Without a window the device still starts; nothing is shown.
    const int32_t width = g_RunState.headerWindowWidth;
    const int32_t height = g_RunState.headerWindowHeight;
    const uint32_t flags = g_GameHeader.infoFlags;
    if (!GR_D3D_Init(window.window, width, height, flags)) return false;
    g_FrameLoopHooks.readDisplayTiming = ReadDisplayTiming;
    AppSurface_RequestSize(width, height);
    return true;
}

void GraphicsStartup_Install()
{
    GameWindow_Install();
    StartupServices& s = g_StartupServices;
    s.createWindow = CreateGameWindow;
    s.initGraphics = Game_InitGraphics;
    s.shutdown[int32_t(ShutdownStep::Sprites)] = Sprite_FreeAll;
    s.shutdown[int32_t(ShutdownStep::Backgrounds)] = Background_Shutdown;
    s.shutdown[int32_t(ShutdownStep::Textures)] = Texture_FreeAll;
    s.shutdown[int32_t(ShutdownStep::GraphicsDevice)] = ShutdownGraphics;

    FrameLoopHooks& f = g_FrameLoopHooks;
    f.beginScene = BeginScene;
    f.endScene = EndScene;
    f.writeDisplayTiming = WriteDisplayTiming;
    f.displayResetStep = GR_ApplyPendingWindowSize;
    f.displayReset = DisplayReset;

    g_StepHooks.inputUpdate = IO_UpdateStep;
    g_OptionHooks.setWindowColour = SetWindowColour;
    InstallDrawPipeline();
}
