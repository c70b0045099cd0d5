// The display: the GPU device, the swap chain of the game window with its
// back buffer, and the sizes the renderer lays out against (swap-chain,
// display, frame-buffer, windowed and desktop sizes, the requested window
// size and its countdown). One display exists per process; it owns the device
// it created (or borrows one handed in) and everything made on it is released
// before the device goes. Invariant: while device ready is set, the texture
// table, vertex batch, shader manager and device-state block are attached to
// the device and the screen render target exists at the frame-buffer size.
// Main thread only; nothing here is locked.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_types.h"

struct CTexture;
struct SDL_Window;
class GpuContext;
class GpuSwapChain;
class GpuRenderTargetView;

// Start flags read here.
constexpr uint32_t START_FLAG_FULLSCREEN = 0x1;
constexpr uint32_t START_FLAG_VSYNC = 0x2;
constexpr uint32_t START_FLAG_INTERPOLATE = 0x8;
constexpr uint32_t START_FLAG_KEEP_ASPECT = 0x10;
constexpr uint32_t START_FLAG_BORDERLESS = 0x4000;

// The sizes and flags of the display; plain data that the window code, the
// frame loop and the display built-ins read and (where said) write.
struct DisplayState {
    uint32_t startFlags = 0;
    int swapChainWidth = 0, swapChainHeight = 0;
    int displayWidth = 0, displayHeight = 0;
    // 0 x 0 until start-up: no limit is known yet (see GR_D3D_GetFrameBufferSize).
    int frameBufferWidth = 0, frameBufferHeight = 0;
    int desktopWidth = 0, desktopHeight = 0;
    int windowedWidth = 0, windowedHeight = 0;
    int savedWidth = -1, savedHeight = -1; // windowed size kept while full screen
    // Written by the window code and the window procedure; -1 x -1: none.
    int requestedWidth = -1, requestedHeight = -1;
    // Frames until the requested size is applied; the frame loop counts it
    // down, and 1 means the reset runs at the start of the next frame.
    int sizeCountdown = 0;
    bool fullscreenWanted = false;
    bool fullscreenInEffect = false;
    bool resizing = false;     // the swap-chain buffers are being resized
    bool keepCentred = false;  // the next size change does not re-centre
    bool deviceLost = false;   // silences the result check until re-creation
    bool deviceReady = false;
    bool interpolation = false; // start flags bit 3
    bool keepAspect = false;    // start flags bit 4
    int antiAliasLevel = 0;
    uint32_t sampleCounts = 0;  // n (2, 4, 8, 16) set when both formats take n samples
    GpuFeatureLevel featureLevel = GPU_FEATURE_LEVEL_10_0;
    GpuAdapterDesc adapter;
};

extern DisplayState g_Display;

// Start-up with the game window (null: no swap chain, nothing is shown),
// the screen size and the start flags. Creates the device unless one was
// handed in with GR_D3D_UseDevice. False only when no device can be made
// (after the failure report); start-up cannot go on then.
bool GR_D3D_InitDisplay(SDL_Window* window, int width, int height, uint32_t flags);
// Makes the device ("DirectX11: Using hardware device\n" or "... warp device\n").
bool GR_D3D_CreateDevice();
// Creates the swap chain on the first call, resizes it afterwards; then the
// back-buffer view is rebuilt, bound and cleared to opaque black.
void GR_D3D_SetupSwapChain(SDL_Window* window, int width, int height, uint32_t flags);
// Applies the requested size and the full-screen state; returns true.
bool GR_D3D_Reset();
// Full rebuild after device loss: device, swap chain, defaults, batch, shaders.
void GR_D3D_RecreateDevice();
// Releases everything, the device last; the display can be started again.
void GR_D3D_Shutdown();

// Hands in a device that the caller owns and keeps alive until shutdown (or
// null to forget it): the modules are attached to it at once and the device
// is ready; start-up then only adds the swap chain. Re-creation keeps it.
void GR_D3D_UseDevice(GpuDevice* device);

// Level 0, or a level sharing a bit with the supported sample counts; else 0.
void GR_D3D_SetAALevel(int level);
bool GR_D3D_SupportsShaders();

// The single reporter of failed device calls; see gpu_backend.h.
void GR_D3D_CheckHResult(GpuResult result, const char* call, const char* file, int line);

GpuDevice* GR_D3D_Device();
GpuContext* GR_D3D_Context();
GpuSwapChain* GR_D3D_SwapChain();
GpuRenderTargetView* GR_D3D_BackBufferView();
SDL_Window* GR_D3D_OutputWindow();

// The frame-buffer size; before start-up no limit is known and both read as
// INT_MAX, so that the start-up's screen size is the size asked for.
void GR_D3D_GetFrameBufferSize(int& width, int& height);
void GR_D3D_GetDisplaySize(int& width, int& height);
int GR_D3D_GetDesktopWidth();
int GR_D3D_GetDesktopHeight();
bool GR_D3D_GetFullscreen();

// Run each frame while the size countdown is above 1: a windowed game with a
// requested size gets that client size (top-left corner kept) and the
// graphics layer's screen size follows.
void GR_D3D_ApplyRequestedWindowSize();

// The w x h pixels at (x, y) of the screen render target, 0xAABBGGRR, rows
// top first; the rectangle is clipped to the target and pixels outside it
// are 0. Empty when nothing of it lies inside or the device fails. Flushes
// the batch first.
// The w x h pixels at (x, y) of a texture through a staging copy of the part
// inside it; the rest of the block reads 0. Empty without a device. The one
// read-back of textures (surfaces, buffers, the screen).
std::vector<uint32_t> GR_ReadPixels(CTexture* texture, int x, int y, int width, int height);
// Writes the w x h block (rows top first, 4 bytes red, green, blue, alpha)
// into the texture at (x, y), clipped to the texture; nothing without a
// device or when nothing of the rectangle lies inside. Flushes first.
void GR_WritePixels(const void* pixels, CTexture* texture, int x, int y, int width, int height);
std::vector<uint32_t> GR_D3D_ReadScreenPixels(int x, int y, int width, int height);

// The device viewport and scissor rectangle, without touching the graphics
// layer's stored viewport.
void GR_D3D_SetDeviceViewport(int x, int y, int width, int height);
