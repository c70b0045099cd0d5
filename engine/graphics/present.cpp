#include "engine/graphics/present.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/core/console.h"
#include "engine/core/timing.h"
#include "engine/core/window_pump.h"
#include "engine/graphics/display.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/state_objects.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/transform.h"
#include "engine/graphics/vertex_batch.h"
#include "platform/gpu/gpu_swap_chain.h"

PacingState g_Pacing;

#ifdef ENGINE_TESTING_HOOKS
PresentTestCounters g_PresentTestCounters;
#endif

namespace {

constexpr int64_t kMaxSleep = 1000000;
// After a present refused as an invalid call the buffers are rebuilt and the
// thread rests this long before the next frame.
constexpr int64_t kInvalidCallRest = 1000000;

int SdlMonitorOfWindow()
{
    SDL_Window* window = GR_D3D_OutputWindow();
    if (!window) return -1;
    const int index = SDL_GetWindowDisplayIndex(window);
    return index < 0 ? -1 : index;
}

int SdlDisplayFrequency(int monitor)
{
    SDL_DisplayMode mode;
    if (monitor < 0 || SDL_GetCurrentDisplayMode(monitor, &mode) != 0) return 0;
    return mode.refresh_rate;
}

PresentPlatform g_platform = GR_D3D_DefaultPresentPlatform();

bool HaveDevice()
{
    return GR_D3D_Device() != nullptr && g_Display.deviceReady;
}

// One refresh period in µs; a rate that is not positive counts as 60 Hz.
float RefreshPeriod()
{
    const float rate = g_Pacing.refreshRate > 0.0f ? g_Pacing.refreshRate : 60.0f;
    return 1000000.0f / rate;
}

// One frame period in whole µs; a rate below 1 counts as 1.
int64_t FramePeriod()
{
    const int32_t rate = std::max<int32_t>(g_Pacing.frameRate, 1);
    return static_cast<int64_t>(1000000.0f / static_cast<float>(rate));
}

// A wait sample enters the ring; the oldest leaves when it is full.
void RecordWait(int64_t duration, float period)
{
    PacingState& p = g_Pacing;
    const double longWait = 1.1 * double(period);
    const int32_t next = (p.writeIndex + 1) % PACING_RING_SIZE;
    if (next == p.readIndex) {
        if (double(p.waits[p.readIndex]) > longWait) --p.longWaits;
        p.readIndex = (p.readIndex + 1) % PACING_RING_SIZE;
    }
    p.waits[p.writeIndex] = duration;
    if (double(duration) > longWait) ++p.longWaits;
    p.writeIndex = next;
}

} // namespace

PresentPlatform GR_D3D_DefaultPresentPlatform()
{
    PresentPlatform platform;
    platform.monitorOfWindow = SdlMonitorOfWindow;
    platform.displayFrequency = SdlDisplayFrequency;
    return platform;
}

PresentPlatform GR_D3D_SetPresentPlatform(const PresentPlatform& platform)
{
    const PresentPlatform previous = g_platform;
    g_platform = platform;
    return previous;
}

bool GR_BeginScene()
{
    if (!HaveDevice()) return false;
    GR_D3D_BeginFrame();
    return true;
}

bool GR_EndScene(bool present)
{
    if (!HaveDevice()) return false;
    GR_D3D_EndFrame();
    if (present) {
        const int64_t start = Timing_Time();
        GR_D3D_PresentFrame();
        g_Pacing.presentTime = (Timing_Time() - start) - g_Pacing.pacingTime;
    } else {
        GR_D3D_WaitForVSync();
        g_Pacing.presentTime = 0;
    }
    return true;
}

void GR_D3D_BeginFrame()
{
    if (g_Pacing.sceneOpen || !HaveDevice()) return;
    Texture_RebindStages();
    Texture_SetTarget(0, Texture_GetScreenTarget());
    g_Pacing.sceneOpen = true;
}

void GR_D3D_EndFrame()
{
    if (!g_Pacing.sceneOpen) return;
    if (HaveDevice()) {
        GR_Batch_Flush();
        GR_Batch_EndFrame();
    }
    g_Pacing.sceneOpen = false;
}

bool GR_D3D_PresentFrame()
{
    if (g_Pacing.showPending) {
        if (SDL_Window* window = GR_D3D_OutputWindow()) {
            SDL_ShowWindow(window);
            g_Pacing.windowVisible = true;
        }
        Win_ProcessMessages();
        g_Pacing.showPending = false;
    }
    GR_D3D_DrawScreenTexture();
    GR_D3D_Present();
    GR_D3D_UpdateRefreshRate();
    return true;
}

void GR_D3D_DrawScreenTexture()
{
    CTexture* screen = Texture_GetScreenTarget();
    if (!HaveDevice() || !screen || !GR_D3D_BackBufferView()) return;
    // A full target stack leaves no level for the back buffer; the frame
    // then stays unshown rather than overwrite a surface's level.
    if (!Texture_PushTargets()) return;
    for (int i = 0; i < TEXTURE_COLOUR_TARGETS; ++i) Texture_SetTarget(i, nullptr);

    Matrix saved[3];
    GR_SaveMatricesAsIdentity(saved);

    StateManagerM& states = g_StateManager;
    states.SetRenderState(RS_BLENDENABLE, 0);
    states.SaveBlock();
    states.SetRenderState(RS_COLORWRITEENABLE, 15);
    states.SetRenderState(RS_ALPHATESTENABLE, 0);
    states.SetRenderState(RS_CULLMODE, 0);
    states.SetRenderState(RS_ZTESTENABLE, 0);
    GR_D3D_SetDeviceViewport(0, 0, g_Display.swapChainWidth, g_Display.swapChainHeight);

    // A screen target of the back buffer's size is copied, not drawn: the
    // same pixels without a pass that shades every one of them.
    const bool sameSize =
        screen->width == g_Display.swapChainWidth && screen->height == g_Display.swapChainHeight;
    if (!sameSize || !Texture_CopyWhole(nullptr, screen)) {
        // Clip-space corners; v = 0 is the target's top row.
        constexpr uint32_t kWhite = 0xFFFFFFFFu;
        const VertexTextured strip[4] = {
            {0.0f, 1.0f, kWhite, -1.0f, -1.0f, 0.0f},
            {0.0f, 0.0f, kWhite, -1.0f, 1.0f, 0.0f},
            {1.0f, 1.0f, kWhite, 1.0f, -1.0f, 0.0f},
            {1.0f, 0.0f, kWhite, 1.0f, 1.0f, 0.0f},
        };
        if (void* room = GR_Batch_AllocVerts(PR_TRIANGLESTRIP, screen, VF_TEXTURED, 4))
            std::memcpy(room, strip, sizeof strip);
    }
    GR_Batch_Flush();

    GR_RestoreSavedMatrices(saved);
    states.RestoreBlock();
    states.SetRenderState(RS_BLENDENABLE, 1);
    GR_D3D_SetDeviceViewport(0, 0, g_Display.displayWidth, g_Display.displayHeight);
    Texture_PopTargets();
}

void GR_D3D_Present()
{
    PacingState& p = g_Pacing;
    p.pacingTime = 0;
    if (g_Display.sizeCountdown == 1) return;
    uint32_t interval = 0;
    if (p.sleepTiming || p.vblankFallback) {
        interval = p.verticalSync ? 1 : 0;
    } else {
        const int64_t start = Timing_Time();
        const bool noWait = GR_D3D_WaitForVSync();
        p.pacingTime = Timing_Time() - start;
        interval = (noWait && p.swapInterval == 0) ? 0 : 1;
    }
    GpuSwapChain* swapChain = GR_D3D_SwapChain();
    if (!swapChain) return;
    const GpuResult result = swapChain->Present(interval, 0);
#ifdef ENGINE_TESTING_HOOKS
    ++g_PresentTestCounters.presents;
    g_PresentTestCounters.lastSyncInterval = interval;
#endif
    if (result == GPU_ERROR_DEVICE_REMOVED || result == GPU_ERROR_DEVICE_RESET) {
        GR_D3D_RecreateDevice();
    } else if (result == GPU_ERROR_INVALID_CALL) {
        if (p.windowActive) {
            GR_D3D_SetupSwapChain(GR_D3D_OutputWindow(), g_Display.swapChainWidth, g_Display.swapChainHeight,
                                  g_Display.startFlags);
            Texture_RecreateScreenTarget(g_Display.frameBufferWidth, g_Display.frameBufferHeight);
            Timing_Sleep(kInvalidCallRest, false);
        }
    } else {
        GR_D3D_CheckHResult(result, "", __FILE__, __LINE__);
    }
}

bool GR_D3D_WaitForVSync()
{
    PacingState& p = g_Pacing;
    const int64_t previous = p.lastStamp;
    const int64_t now = Timing_Time();
    if (p.lastStamp == -1) p.lastStamp = now;
    const float period = RefreshPeriod();
    const int64_t frame = FramePeriod();

    bool result = false;
    if (g_Display.sizeCountdown == 1) {
        result = false;
    } else if (p.swapInterval < 1) {
        result = true;
    } else if ((now - p.lastStamp) - p.timingError >= frame) {
        result = true;
    } else {
        int64_t sleep = frame - static_cast<int64_t>(0.9 * double(period)) - (now - p.lastStamp) + p.timingError;
        sleep = std::clamp<int64_t>(sleep, 0, kMaxSleep);
        Timing_Wait(sleep, true);
        if (!g_platform.waitForVBlank) {
            g_OutputConsole.Output(
                "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
            p.vblankFallback = true;
            GR_D3D_ResetWaitRing();
        } else {
            const int64_t start = Timing_Time();
            const bool waited = g_platform.waitForVBlank();
            const int64_t duration = Timing_Time() - start;
            if (!waited) {
                g_OutputConsole.Output(
                    "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
                p.vblankFallback = true;
                GR_D3D_ResetWaitRing();
            } else {
                RecordWait(duration, period);
                if (p.longWaits >= PACING_LONG_WAIT_LIMIT) {
                    g_OutputConsole.Output("Vsync wait times out of bounds - reverting to sleep based timing\n");
                    p.vblankFallback = true;
                    GR_D3D_ResetWaitRing();
                }
            }
        }
    }

    p.lastStamp = Timing_Time();
    if (previous != -1) {
        p.timingError += frame - (p.lastStamp - previous);
        const int64_t bound = static_cast<int64_t>(period);
        p.timingError = std::max(std::min(p.timingError, bound), -bound);
    }
    return result;
}

void GR_D3D_UpdateRefreshRate()
{
    PacingState& p = g_Pacing;
    float compositor = 0.0f;
    if (g_platform.compositorRate && g_platform.compositorRate(&compositor) && compositor > 0.0f) {
        p.compositorRate = compositor;
        p.refreshRate = compositor;
        p.compositorKnown = true;
    }
    const int monitor = g_platform.monitorOfWindow ? g_platform.monitorOfWindow() : -1;
    if (monitor != p.monitor) {
        p.monitor = monitor;
        p.vblankFallback = false;
        GR_D3D_ResetWaitRing();
    }
    const int frequency = g_platform.displayFrequency ? g_platform.displayFrequency(monitor) : 0;
    if (frequency > 0 && p.refreshRate > 0.0f) {
        const float f = static_cast<float>(frequency);
        const float ratio = std::max(f / p.refreshRate, p.refreshRate / f);
        if (ratio > 1.01f) p.refreshRate = f;
    } else if (frequency > 0) {
        p.refreshRate = static_cast<float>(frequency);
    }
    // Without a compositor reading there is no cap to apply.
    if (p.compositorKnown && p.compositorRate <= p.refreshRate) p.refreshRate = p.compositorRate;
}

void GR_D3D_SetVSync(bool on) { g_Pacing.verticalSync = on; }

bool GR_D3D_GetVSync() { return g_Pacing.verticalSync; }

void GR_D3D_SetSleepTiming(bool on) { g_Pacing.sleepTiming = on; }

bool GR_D3D_VBlankTimingActive() { return !g_Pacing.sleepTiming && !g_Pacing.vblankFallback; }

void GR_D3D_ClearVBlankFallback() { g_Pacing.vblankFallback = false; }

void GR_D3D_ResetWaitRing()
{
    g_Pacing.longWaits = 0;
    g_Pacing.writeIndex = 0;
    g_Pacing.readIndex = 0;
}

void GR_D3D_SetFrameRate(int32_t framesPerSecond) { g_Pacing.frameRate = framesPerSecond; }

void GR_D3D_SetSwapInterval(int32_t interval) { g_Pacing.swapInterval = interval; }

float GR_D3D_GetRefreshRate() { return g_Pacing.refreshRate; }

bool GR_D3D_SwapIntervalHonoured()
{
    GpuSwapChain* swapChain = GR_D3D_SwapChain();
    return swapChain && swapChain->SwapIntervalHonoured();
}
