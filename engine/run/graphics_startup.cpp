#include "engine/run/graphics_startup.h"

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "engine/core/error.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"
#include "engine/graphics/application_surface.h"
#include "engine/graphics/display.h"
#include "engine/graphics/gpu_backend.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/shader_manager.h"
#include "engine/run/command_line.h"
#include "engine/run/game_window.h"
#include "engine/run/start.h"
#include "platform/gpu/gpu_device.h"
#include "platform/system/message_box.h"

namespace {

std::unique_ptr<GpuGraphicsBackend> g_Backend;

} // namespace

bool Game_InitGraphics(std::string* failure)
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
    if (!GR_D3D_Init(window.window, width, height, flags)) {
        const char* error = SDL_GetError();
        *failure = std::string("the graphics device did not start") + (error && *error ? ": " : "") + error;
        return false;
    }
    // The application surface is a texture of the window's size: a size the
    // device cannot hold would leave every frame blank.
    const GpuDevice* device = GR_D3D_Device();
    const int32_t largest = device ? device->GetMaxTextureSize() : 0;
    if (largest > 0 && (width > largest || height > largest)) {
        const std::string reason = "chunk GEN8: window size " + std::to_string(width) + " x " +
                                   std::to_string(height) + " is larger than the graphics device's largest texture, " +
                                   std::to_string(largest);
        GameFile_Refuse(reason.c_str());
        failure->clear();
        return false;
    }
    AppSurface_RequestSize(width, height);
    return true;
}

bool Game_CreateWindow(std::string* failure)
{
    if (g_CommandLine.headless) return true;
    if (!Window_Create(g_RunState.headerWindowWidth, g_RunState.headerWindowHeight, failure)) return false;
    // Error reports open a dialog only on a display someone can answer.
    g_ErrorState.display = Platform_HasDisplay();
    return true;
}

void Game_ShutdownGraphics()
{
    // Device objects first (surfaces, shaders, the display with its device),
    // then the backend itself; the window goes in a later step.
    if (!g_Backend) return;
    GR_Shutdown();
    Shader_FreeAll();
    if (GR_GetBackend() == g_Backend.get()) GR_SetBackend(nullptr);
    g_Backend.reset();
}
