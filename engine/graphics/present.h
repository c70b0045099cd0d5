// Presentation and frame pacing: opening and closing the frame's scene,
// copying the screen render target to the back buffer, the present with its
// swap interval, and the vertical-blank pacing with its fallback to sleep
// timing. Two timing modes: vertical-blank timing (the default) and sleep
// timing (chosen by a built-in, or the fallback when the platform has no
// vertical-blank wait or its waits run long). Invariant: a frame is never
// presented faster than the frame loop's own pacing allows: in sleep timing
// the frame loop sleeps and Present only honours the vertical-sync flag, so a
// driver that ignores the swap interval cannot speed the game up. The state
// is plain data for the whole process (g_Pacing); main thread only.
#pragma once

#include <cstdint>

constexpr int PACING_RING_SIZE = 60;
// Ten waits above 1.1 refresh periods among the last 60 mean the waits are
// not tracking the vertical blank.
constexpr int PACING_LONG_WAIT_LIMIT = 10;

struct PacingState {
    int32_t frameRate = 60;       // written by the frame loop every frame
    float refreshRate = 60.0f;    // Hz, used on both sides of the pacing
    float compositorRate = 60.0f; // last rate the compositor reported
    bool compositorKnown = false; // a compositor reading ever succeeded
    bool verticalSync = true;     // start flags bit 1, or display_reset
    bool sleepTiming = false;     // display_set_timing_method chose sleep timing
    bool vblankFallback = false;  // vertical-blank waits failed or ran long
    int32_t swapInterval = 0;     // written by the frame loop every frame
    int64_t lastStamp = -1;       // µs at the end of the last pacing call
    int64_t timingError = 0;      // µs, kept within one refresh period
    int64_t waits[PACING_RING_SIZE] = {};
    int32_t writeIndex = 0, readIndex = 0;
    int32_t longWaits = 0;        // samples in the ring above 1.1 periods
    int monitor = -1;             // display the window was last on; -1 none
    int64_t pacingTime = 0;       // µs the last present spent pacing
    int64_t presentTime = 0;      // µs of the last present without its pacing
    bool sceneOpen = false;
    bool showPending = false;     // the window is shown after its first frame
    bool windowVisible = false;   // the window is shown (the mouse events need it)
    bool windowActive = true;     // kept by the window code
};

extern PacingState g_Pacing;

// What the platform offers the pacing. A null member is "not available".
struct PresentPlatform {
    // Waits for the next vertical blank of the output showing the swap chain;
    // false when there is no such output (nothing waited). SDL2 has none.
    bool (*waitForVBlank)() = nullptr;
    // The compositor's refresh rate; false when it cannot say.
    bool (*compositorRate)(float* hz) = nullptr;
    // The display the window is on (-1 unknown) and its refresh rate in Hz
    // (0 unknown).
    int (*monitorOfWindow)() = nullptr;
    int (*displayFrequency)(int monitor) = nullptr;
};
// The default: no vertical-blank wait, no compositor, SDL's display index and mode.
PresentPlatform GR_D3D_DefaultPresentPlatform();
// Installs a platform (tests install fakes) and returns the previous one.
PresentPlatform GR_D3D_SetPresentPlatform(const PresentPlatform& platform);

// False without a device; otherwise opens the scene.
bool GR_BeginScene();
// False without a device; otherwise closes the scene, then presents (present
// set) or only paces.
bool GR_EndScene(bool present);
// Stages rebound, the screen render target made target 0, scene open.
void GR_D3D_BeginFrame();
// The batch flushed and its frame-end upkeep run, scene closed.
void GR_D3D_EndFrame();
// Shows the window after its first frame, copies the screen render target
// to the back buffer, presents, and keeps the refresh-rate estimate.
bool GR_D3D_PresentFrame();
void GR_D3D_DrawScreenTexture();
// Pacing and Present; nothing is presented while a size change is due this
// frame (size countdown 1).
void GR_D3D_Present();
// True when no vertical-blank wait was made because the swap interval is
// below 1 or the frame is already late.
bool GR_D3D_WaitForVSync();
// The refresh-rate upkeep after each present (compositor, monitor change,
// the monitor's own rate).
void GR_D3D_UpdateRefreshRate();

void GR_D3D_SetVSync(bool on);
bool GR_D3D_GetVSync();
// display_set_timing_method: true chooses sleep timing.
void GR_D3D_SetSleepTiming(bool on);
// Vertical-blank timing in force: neither sleep timing nor the fallback.
// While it is, the frame loop may leave the pacing to the present.
bool GR_D3D_VBlankTimingActive();
// Every size change re-enables vertical-blank timing.
void GR_D3D_ClearVBlankFallback();
// Empties the ring of wait durations and its long-wait count.
void GR_D3D_ResetWaitRing();
void GR_D3D_SetFrameRate(int32_t framesPerSecond);
void GR_D3D_SetSwapInterval(int32_t interval);
float GR_D3D_GetRefreshRate();
// Whether the driver kept the swap interval of the last present.
bool GR_D3D_SwapIntervalHonoured();

#ifdef ENGINE_TESTING_HOOKS
struct PresentTestCounters {
    uint64_t presents = 0;  // swap-chain presents made
    uint32_t lastSyncInterval = 0;
};
extern PresentTestCounters g_PresentTestCounters;
#endif
