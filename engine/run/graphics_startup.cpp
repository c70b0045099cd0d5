#include "engine/run/graphics_startup.h"

#include <memory>

#include "engine/graphics/application_surface.h"
#include "engine/assets/background.h"
#include "engine/scene/draw_pipeline.h"
#include "engine/graphics/font.h"
#include "engine/graphics/gpu_backend.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/present.h"
#include "engine/graphics/shader_manager.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture_table.h"
#include "engine/input/input_latch.h"
#include "engine/run/command_line.h"
#include "engine/run/frame_loop.h"
#include "engine/run/game_options.h"
#include "engine/run/game_window.h"
#include "engine/data/gen8.h"
#include "engine/run/start.h"
#include "engine/run/startup_services.h"
#include "engine/runtime/step.h"
#include "engine/runtime/room_switch.h"
#include "engine/world/room.h"
#include "engine/assets/sprite_table.h"

namespace {

std::unique_ptr<GpuGraphicsBackend> g_Backend;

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

void InstallDrawPipeline()
{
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
    s.shutdown[int32_t(ShutdownStep::Fonts)] = Font_FreeAll;
    s.shutdown[int32_t(ShutdownStep::CurrentFont)] = Text_Shutdown;
    s.shutdown[int32_t(ShutdownStep::Textures)] = Texture_FreeAll;
    s.shutdown[int32_t(ShutdownStep::GraphicsDevice)] = ShutdownGraphics;

    FrameLoopHooks& f = g_FrameLoopHooks;
    f.beginScene = BeginScene;
    f.endScene = EndScene;
    f.writeDisplayTiming = WriteDisplayTiming;
    f.displayResetStep = GR_ApplyPendingWindowSize;
    f.displayReset = DisplayReset;

    g_StepHooks.inputUpdate = IO_UpdateStep;
    g_OptionHooks.setWindowColour = Draw_SetWindowColour;
    InstallDrawPipeline();
}
