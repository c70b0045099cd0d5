#include "engine/graphics/display.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/console.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/present.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/shader_manager.h"
#include "engine/graphics/state_objects.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/transform.h"
#include "engine/graphics/vertex_batch.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_swap_chain.h"

DisplayState g_Display;

namespace {

constexpr const char* kOccluded =
    "Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n";

// The device objects. The back-buffer view dies before the swap chain that
// owns the back buffer, and both before the device.
struct DisplayObjects {
    std::unique_ptr<GpuDevice> ownedDevice;
    GpuDevice* borrowedDevice = nullptr;
    std::unique_ptr<GpuSwapChain> swapChain;
    std::unique_ptr<GpuRenderTargetView> backBufferView;
    SDL_Window* window = nullptr;
    bool modulesAttached = false;
    bool started = false; // start-up ran and no shutdown since
};

DisplayObjects g_objects;

GpuDevice* Device()
{
    return g_objects.borrowedDevice ? g_objects.borrowedDevice : g_objects.ownedDevice.get();
}

bool Check(GpuResult result, const char* call, int line)
{
    GR_D3D_CheckHResult(result, call, __FILE__, line);
    return !GpuFailed(result);
}

void ForgetBatchTexture(const CTexture* texture) { GR_Batch_ForgetTexture(texture); }

void MarkSamplerDirty(int stage) { g_StateManager.MarkSamplerDirty(stage); }

// Every module beneath the graphics layer makes its device objects on the
// device from here on; the built-in shader set is made at once.
void AttachModules(GpuDevice* device)
{
    if (g_objects.modulesAttached) return;
    TextureCallbacks callbacks = Texture_GetCallbacks();
    callbacks.forgetBatchTexture = ForgetBatchTexture;
    callbacks.markSamplerDirty = MarkSamplerDirty;
    callbacks.checkResult = GR_D3D_CheckHResult;
    Texture_SetCallbacks(callbacks);
    Texture_AttachDevice(device, uint32_t(g_Display.antiAliasLevel));
    g_StateManager.SetDevice(device);
    GR_Batch_SetDevice(device);
    Shader_SetDevice(device);
    GR_Batch_CreateDeviceObjects();
    g_objects.modulesAttached = true;
}

// Everything the modules made on the device goes; their sources stay (the
// textures re-upload and the shaders re-create on next use).
void DetachModules()
{
    if (!g_objects.modulesAttached) return;
    GR_Batch_SetDevice(nullptr);
    Shader_SetDevice(nullptr);
    g_StateManager.SetDevice(nullptr);
    Texture_AttachDevice(nullptr, 0);
    TextureCallbacks callbacks = Texture_GetCallbacks();
    callbacks.forgetBatchTexture = nullptr;
    callbacks.markSamplerDirty = nullptr;
    callbacks.checkResult = nullptr;
    Texture_SetCallbacks(callbacks);
    g_objects.modulesAttached = false;
}

// The objects of the other modules that exist only with a device: the
// default and screen textures, the built-in shaders, the dirty states.
void CreateDeviceDependents()
{
    AttachModules(Device());
    Texture_CreateDefaults(g_Display.frameBufferWidth, g_Display.frameBufferHeight);
    g_RenderStateManager.ForceApplyAll();
    g_Display.deviceReady = true;
}

void ReleaseDeviceDependents()
{
    g_Display.deviceReady = false;
    if (GraphicsBackend* backend = GR_GetBackend()) backend->ReleaseSurfaceTextures();
    Texture_FreeDefaults();
    DetachModules();
}

void ReleaseBackBuffer()
{
    if (GpuDevice* device = Device()) device->GetImmediateContext()->OMSetRenderTargets(0, nullptr, nullptr);
    Texture_SetDisplayTargets(nullptr, nullptr);
    g_objects.backBufferView.reset();
}

void ReleaseSwapChain()
{
    ReleaseBackBuffer();
    g_objects.swapChain.reset();
}

bool PrimaryScreenSize(int& width, int& height)
{
    return GpuDisplay_GetDesktopSize(&width, &height);
}

// Centres a window of the given client size on the primary screen; the
// divisions truncate.
void CentreWindow(int width, int height)
{
    SDL_Window* window = g_objects.window;
    if (!window) return;
    int screenWidth = 0, screenHeight = 0;
    if (!PrimaryScreenSize(screenWidth, screenHeight)) return;
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, (screenWidth - width) / 2, (screenHeight - height) / 2);
}

void ApplyFullscreenState(GpuResult refused)
{
    if (!g_Display.fullscreenWanted) {
        g_Display.fullscreenInEffect = false;
        return;
    }
    if (refused) {
        g_OutputConsole.Output("%s", kOccluded);
        g_Display.fullscreenInEffect = false;
    } else {
        g_Display.fullscreenInEffect = true;
    }
}

bool HasRequestedSize()
{
    return g_Display.requestedWidth >= 0 && g_Display.requestedHeight >= 0;
}

} // namespace

void GR_D3D_CheckHResult(GpuResult result, const char* call, const char* file, int line)
{
    if (!GpuFailed(result) || g_Display.deviceLost) return;
    const char* path = file ? file : "";
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') name = p;
    }
    char text[1024];
    int length = std::snprintf(text, sizeof text, "Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s",
                               uint32_t(result), call ? call : "", line, name);
    if (length < 0) length = 0;
    if (result == GPU_ERROR_DEVICE_REMOVED) {
        g_Display.deviceLost = true;
        // The layer keeps no separate removal reason: the result is the reason.
        const GpuResult reason = result;
        if (size_t(length) < sizeof text)
            std::snprintf(text + length, sizeof text - size_t(length), "\nDevice lost - reason: 0x%x\n",
                          uint32_t(reason));
        if (reason == GPU_ERROR_DEVICE_REMOVED) {
            g_OutputConsole.Output("%s", text);
            return;
        }
    }
    Platform_ShowMessage(text);
}

bool GR_D3D_CreateDevice()
{
    g_Display.deviceLost = false;
    if (g_objects.borrowedDevice) return true;
    g_objects.ownedDevice.reset();
    GpuDeviceDesc desc;
    desc.window = g_objects.window;
    const GpuResult result = GpuDevice::Create(desc, &g_objects.ownedDevice);
    GR_D3D_CheckHResult(result, "", __FILE__, __LINE__);
    GpuDevice* device = g_objects.ownedDevice.get();
    if (!device) return false;
    g_OutputConsole.Output(device->GetDriverType() == GPU_DRIVER_TYPE_WARP ? "DirectX11: Using warp device\n"
                                                                           : "DirectX11: Using hardware device\n");
    g_Display.featureLevel = device->GetFeatureLevel();
    return true;
}

void GR_D3D_UseDevice(GpuDevice* device)
{
    if (device == g_objects.borrowedDevice) return;
    if (g_objects.borrowedDevice) GR_D3D_Shutdown();
    g_objects.borrowedDevice = device;
    if (!device) return;
    g_Display.deviceLost = false;
    g_Display.featureLevel = device->GetFeatureLevel();
    AttachModules(device);
    g_Display.deviceReady = true;
}

bool GR_D3D_InitDisplay(SDL_Window* window, int width, int height, uint32_t flags)
{
    g_objects.window = window;
    g_objects.started = true;
    if (flags & START_FLAG_FULLSCREEN) {
        g_Display.savedWidth = width;
        g_Display.savedHeight = height;
        g_Display.fullscreenWanted = true;
        g_Display.fullscreenInEffect = true;
        int screenWidth = width, screenHeight = height;
        PrimaryScreenSize(screenWidth, screenHeight);
        width = screenWidth;
        height = screenHeight;
        g_Display.displayWidth = width;
        g_Display.displayHeight = height;
    } else {
        g_Display.fullscreenWanted = false;
        g_Display.fullscreenInEffect = false;
        g_Display.windowedWidth = width;
        g_Display.windowedHeight = height;
    }
    // Windowed, the frame buffer is the window's client area, which the
    // window code made at the size asked for.
    g_Display.frameBufferWidth = width;
    g_Display.frameBufferHeight = height;
    g_Display.antiAliasLevel = 0;
    GR_D3D_SetVSync((flags & START_FLAG_VSYNC) != 0);

    if (!Device() && !GR_D3D_CreateDevice()) return false;
    GR_D3D_SetupSwapChain(window, width, height, flags);
    CreateDeviceDependents();
    g_Display.interpolation = (flags & START_FLAG_INTERPOLATE) != 0;
    g_Display.keepAspect = (flags & START_FLAG_KEEP_ASPECT) != 0;

    GpuDevice* device = Device();
    g_Display.sampleCounts = 0;
    for (uint32_t n = 2; n <= 16; n *= 2) {
        uint32_t levels = 0;
        Check(device->CheckMultisampleQualityLevels(GPU_FORMAT_R8G8B8A8_UNORM, n, &levels),
              "GR_D3D_Device->CheckMultisampleQualityLevels", __LINE__);
        if (levels > 0) g_Display.sampleCounts |= n;
    }
    for (uint32_t n = 2; n <= 16; n *= 2) {
        uint32_t levels = 0;
        Check(device->CheckMultisampleQualityLevels(GPU_FORMAT_D24_UNORM_S8_UINT, n, &levels),
              "GR_D3D_Device->CheckMultisampleQualityLevels", __LINE__);
        if (levels == 0) g_Display.sampleCounts &= ~n;
    }
    return true;
}

void GR_D3D_SetupSwapChain(SDL_Window* window, int width, int height, uint32_t flags)
{
    GpuDevice* device = Device();
    if (!device) return;
    GpuContext* context = device->GetImmediateContext();
    g_objects.window = window;
    g_Display.startFlags = flags;
    g_Display.displayWidth = width;
    g_Display.displayHeight = height;
    g_Display.swapChainWidth = width;
    g_Display.swapChainHeight = height;

    if (g_objects.swapChain) {
        g_OutputConsole.Output("Resizing swap chain...\n");
        g_Display.resizing = true;
        ReleaseBackBuffer();
        GpuSwapChain& swapChain = *g_objects.swapChain;
        GpuResult result =
            swapChain.ResizeBuffers(2, uint32_t(width), uint32_t(height), GPU_FORMAT_B8G8R8A8_UNORM, 0);
        const GpuResult state = swapChain.SetFullscreenState(g_Display.fullscreenWanted);
        ApplyFullscreenState(state == GPU_ERROR_NOT_CURRENTLY_AVAILABLE ? state : GPU_OK);
        result = swapChain.ResizeBuffers(2, uint32_t(width), uint32_t(height), GPU_FORMAT_B8G8R8A8_UNORM, 0);
        g_Display.resizing = false;
        if (result == GPU_ERROR_DEVICE_REMOVED) {
            GR_D3D_RecreateDevice();
            return;
        }
        Check(result, "", __LINE__);
    } else {
        ReleaseBackBuffer();
        context->Flush();
        g_Display.adapter = device->GetAdapterDesc();
        int desktopWidth = 0, desktopHeight = 0;
        if (GpuDisplay_GetDesktopSize(&desktopWidth, &desktopHeight)) {
            g_Display.desktopWidth = desktopWidth;
            g_Display.desktopHeight = desktopHeight;
        }
        // Without a window there is nothing to present to: frames are drawn
        // into the screen render target only.
        if (window) {
            GpuSwapChainDesc desc;
            desc.Width = uint32_t(width);
            desc.Height = uint32_t(height);
            desc.Format = GPU_FORMAT_B8G8R8A8_UNORM;
            desc.BufferCount = 1;
            desc.OutputWindow = window;
            desc.Windowed = !g_Display.fullscreenWanted;
            const GpuResult result = device->CreateSwapChain(desc, &g_objects.swapChain);
            Check(result, "pDXGIFactory->CreateSwapChain", __LINE__);
            ApplyFullscreenState(result == GPU_STATUS_OCCLUDED ? result : GPU_OK);
        } else {
            g_Display.fullscreenInEffect = false;
        }
    }

    if (g_objects.swapChain) {
        GpuTexture2D* backBuffer = nullptr;
        if (Check(g_objects.swapChain->GetBuffer(0, &backBuffer), "g_SwapChain->GetBuffer", __LINE__) &&
            Check(device->CreateRenderTargetView(backBuffer, nullptr, &g_objects.backBufferView),
                  "GR_D3D_Device->CreateRenderTargetView", __LINE__)) {
            const GpuTexture2DDesc& desc = backBuffer->GetDesc();
            GpuViewport viewport;
            viewport.Width = float(desc.Width);
            viewport.Height = float(desc.Height);
            context->RSSetViewports(1, &viewport);
            GpuRenderTargetView* view = g_objects.backBufferView.get();
            context->OMSetRenderTargets(1, &view, nullptr);
            const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            context->ClearRenderTargetView(view, black);
            // The back buffer binds without a depth view (it is the window's
            // own framebuffer): there is no default depth target.
            Texture_SetDisplayTargets(view, nullptr);
        }
    }
    g_Display.requestedWidth = -1;
    g_Display.requestedHeight = -1;
}

bool GR_D3D_Reset()
{
    DisplayState& d = g_Display;
    GR_D3D_ClearVBlankFallback();
    if (!d.fullscreenWanted && d.savedWidth >= 0) {
        if (!HasRequestedSize()) {
            d.requestedWidth = d.savedWidth;
            d.requestedHeight = d.savedHeight;
        }
        d.savedWidth = -1;
        d.savedHeight = -1;
    }
    const bool requested = HasRequestedSize();
    const int targetWidth = requested ? d.requestedWidth : d.displayWidth;
    const int targetHeight = requested ? d.requestedHeight : d.displayHeight;
    const bool sameSize = targetWidth == d.displayWidth && targetHeight == d.displayHeight;
    if (sameSize) d.keepCentred = true;

    if (d.fullscreenWanted) {
        int screenWidth = 0, screenHeight = 0;
        if (PrimaryScreenSize(screenWidth, screenHeight)) {
            d.displayWidth = d.frameBufferWidth = screenWidth;
            d.displayHeight = d.frameBufferHeight = screenHeight;
        }
    }
    if (requested) {
        if (!d.fullscreenWanted) {
            d.displayWidth = d.requestedWidth;
            d.displayHeight = d.requestedHeight;
        }
        d.windowedWidth = d.requestedWidth;
        d.windowedHeight = d.requestedHeight;
    }

    if (d.fullscreenWanted) {
        if (!d.keepCentred) {
            g_OutputConsole.Output("Resizing fullscreen window...");
            CentreWindow(d.displayWidth, d.displayHeight);
        }
        GR_D3D_SetupSwapChain(g_objects.window, d.displayWidth, d.displayHeight, d.startFlags);
    } else {
        if (!sameSize) {
            d.frameBufferWidth = d.displayWidth = targetWidth;
            d.frameBufferHeight = d.displayHeight = targetHeight;
        }
        GR_D3D_SetupSwapChain(g_objects.window, d.displayWidth, d.displayHeight, d.startFlags);
        if (!d.keepCentred) {
            g_OutputConsole.Output("Resizing window...");
            CentreWindow(d.displayWidth, d.displayHeight);
        }
    }

    d.keepCentred = false;
    if (Device()) Texture_RecreateScreenTarget(d.frameBufferWidth, d.frameBufferHeight);
    GR_SetScreenSize(d.displayWidth, d.displayHeight);
    GR_Clear(0, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
    d.requestedWidth = -1;
    d.requestedHeight = -1;
    return true;
}

void GR_D3D_RecreateDevice()
{
    ReleaseSwapChain();
    if (GpuDevice* device = Device()) device->GetImmediateContext()->Flush();
    ReleaseDeviceDependents();
    g_objects.ownedDevice.reset();
    if (!GR_D3D_CreateDevice()) return;
    GR_D3D_SetupSwapChain(g_objects.window, g_Display.swapChainWidth, g_Display.swapChainHeight,
                          g_Display.startFlags);
    CreateDeviceDependents();
}

void GR_D3D_Shutdown()
{
    ReleaseDeviceDependents();
    ReleaseSwapChain();
    if (GpuDevice* device = Device()) device->GetImmediateContext()->Flush();
    g_objects.ownedDevice.reset();
    g_objects.window = nullptr;
    g_objects.started = false;
    g_Pacing.sceneOpen = false;
    g_Pacing.windowVisible = false;
}

void GR_D3D_SetAALevel(int level)
{
    if (level == 0 || (uint32_t(level) & g_Display.sampleCounts) == 0)
        g_Display.antiAliasLevel = 0;
    else
        g_Display.antiAliasLevel = level;
    Texture_SetSampleCount(uint32_t(g_Display.antiAliasLevel));
}

bool GR_D3D_SupportsShaders() { return true; }

GpuDevice* GR_D3D_Device() { return Device(); }

GpuContext* GR_D3D_Context()
{
    GpuDevice* device = Device();
    return device ? device->GetImmediateContext() : nullptr;
}

GpuSwapChain* GR_D3D_SwapChain() { return g_objects.swapChain.get(); }

GpuRenderTargetView* GR_D3D_BackBufferView() { return g_objects.backBufferView.get(); }

SDL_Window* GR_D3D_OutputWindow() { return g_objects.window; }

void GR_D3D_GetFrameBufferSize(int& width, int& height)
{
    if (!g_objects.started) {
        width = INT_MAX;
        height = INT_MAX;
        return;
    }
    width = g_Display.frameBufferWidth;
    height = g_Display.frameBufferHeight;
}

void GR_D3D_GetDisplaySize(int& width, int& height)
{
    width = g_Display.displayWidth;
    height = g_Display.displayHeight;
}

int GR_D3D_GetDesktopWidth() { return g_Display.desktopWidth; }

int GR_D3D_GetDesktopHeight() { return g_Display.desktopHeight; }

bool GR_D3D_GetFullscreen() { return g_Display.fullscreenWanted; }

void GR_D3D_ApplyRequestedWindowSize()
{
    if (g_Display.fullscreenWanted || !HasRequestedSize()) return;
    if (g_objects.window) SDL_SetWindowSize(g_objects.window, g_Display.requestedWidth, g_Display.requestedHeight);
    GR_SetScreenSize(g_Display.requestedWidth, g_Display.requestedHeight);
}

namespace {

// The part of (x, y, w, h) inside a w' x h' texture: its corner in the
// texture, its size and where it lands in the block; false when nothing.
struct ClippedRect {
    int64_t left, top, width, height, outX, outY;
};
bool ClipToTexture(const CTexture* texture, int x, int y, int width, int height, ClippedRect* r)
{
    *r = {x, y, width, height, 0, 0};
    if (r->left < 0) {
        r->outX = -r->left;
        r->width += r->left;
        r->left = 0;
    }
    if (r->top < 0) {
        r->outY = -r->top;
        r->height += r->top;
        r->top = 0;
    }
    r->width = std::min<int64_t>(r->width, int64_t(texture->width) - r->left);
    r->height = std::min<int64_t>(r->height, int64_t(texture->height) - r->top);
    return r->width > 0 && r->height > 0;
}

} // namespace

std::vector<uint32_t> GR_ReadPixels(CTexture* screen, int x, int y, int width, int height)
{
    GpuDevice* device = Device();
    if (!device || !screen || width <= 0 || height <= 0) return {};
    GR_Batch_Flush();
    ClippedRect r;
    if (!ClipToTexture(screen, x, y, width, height, &r)) return {};

    // Staging holds only the part inside the target: the rest reads as 0.
    GpuTexture2DDesc desc;
    desc.Width = uint32_t(r.width);
    desc.Height = uint32_t(r.height);
    desc.Format = GPU_FORMAT_R8G8B8A8_UNORM;
    desc.Usage = GPU_USAGE_STAGING;
    desc.CPUAccessFlags = GPU_CPU_ACCESS_READ;
    std::unique_ptr<GpuTexture2D> staging;
    if (!Check(device->CreateTexture2D(desc, nullptr, &staging), "GR_D3D_Device->CreateTexture2D", __LINE__))
        return {};
    Texture_EnsureUploaded(screen, true, -1);
    if (!screen->device || !screen->device->texture) return {};
    GpuContext* context = device->GetImmediateContext();
    const GpuBox box{uint32_t(r.left), uint32_t(r.top), 0, uint32_t(r.left + r.width), uint32_t(r.top + r.height), 1};
    context->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, screen->device->texture.get(), 0, &box);
    GpuMappedSubresource mapped;
    if (!Check(context->Map(staging.get(), 0, GPU_MAP_READ, 0, &mapped), "GR_D3D_Context->Map", __LINE__)) return {};
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    for (int64_t row = 0; row < r.height; ++row) {
        const uint8_t* from = static_cast<const uint8_t*>(mapped.pData) + size_t(row) * mapped.RowPitch;
        std::memcpy(&pixels[size_t(r.outY + row) * size_t(width) + size_t(r.outX)], from, size_t(r.width) * 4);
    }
    context->Unmap(staging.get(), 0);
    return pixels;
}

void GR_WritePixels(const void* pixels, CTexture* texture, int x, int y, int width, int height)
{
    GpuDevice* device = Device();
    if (!device || !texture || !pixels || width <= 0 || height <= 0) return;
    GR_Batch_Flush();
    ClippedRect r;
    if (!ClipToTexture(texture, x, y, width, height, &r)) return;
    Texture_EnsureUploaded(texture, true, -1);
    if (!texture->device || !texture->device->texture) return;
    GpuContext* context = device->GetImmediateContext();
    const auto* block = static_cast<const uint8_t*>(pixels);
    const uint32_t pitch = uint32_t(width) * 4;
    if (r.outX == 0 && r.outY == 0 && r.width == width && r.height == height) {
        const GpuBox box{uint32_t(r.left), uint32_t(r.top), 0, uint32_t(r.left + width), uint32_t(r.top + height), 1};
        context->UpdateSubresource(texture->device->texture.get(), 0, &box, block, pitch, 0);
        return;
    }
    for (int64_t row = 0; row < r.height; ++row) {
        const GpuBox box{uint32_t(r.left), uint32_t(r.top + row), 0, uint32_t(r.left + r.width),
                         uint32_t(r.top + row + 1), 1};
        const uint8_t* from = block + size_t(r.outY + row) * pitch + size_t(r.outX) * 4;
        context->UpdateSubresource(texture->device->texture.get(), 0, &box, from, pitch, 0);
    }
}

std::vector<uint32_t> GR_D3D_ReadScreenPixels(int x, int y, int width, int height)
{
    return GR_ReadPixels(Texture_GetScreenTarget(), x, y, width, height);
}

void GR_D3D_SetDeviceViewport(int x, int y, int width, int height)
{
    GpuContext* context = GR_D3D_Context();
    if (!context) return;
    GpuViewport viewport;
    viewport.TopLeftX = float(x);
    viewport.TopLeftY = float(y);
    viewport.Width = float(width);
    viewport.Height = float(height);
    context->RSSetViewports(1, &viewport);
    const GpuRect scissor{x, y, x + width, y + height};
    context->RSSetScissorRects(1, &scissor);
}
