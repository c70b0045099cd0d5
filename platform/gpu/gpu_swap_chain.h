// GpuSwapChain: the window's back buffer and its presentation. The back
// buffer is the window's own GL framebuffer, shown as a GpuTexture2D that the
// swap chain owns (GetBuffer lends it); views of it may render into it but it
// cannot be sampled and binds without a depth view. Present swaps with the
// requested swap interval, set only when it changes, and records whether the
// driver took it. Created by GpuDevice::CreateSwapChain, which makes the GL
// context current on the window; destroy it before the device. Main thread only.
// The GpuDisplay_ functions report the desktop the start-up checks read.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/gpu_objects.h"
#include "platform/gpu/gpu_types.h"

struct SDL_Window;

struct GpuSwapChainDesc {
    uint32_t Width = 0;  // 0: the window's drawable size
    uint32_t Height = 0;
    GpuFormat Format = GPU_FORMAT_B8G8R8A8_UNORM;  // or R8G8B8A8_UNORM: the byte order of reads
    GpuSampleDesc SampleDesc;                      // must be 1 sample
    uint32_t BufferCount = 1;                      // recorded; GL double-buffers the window in any case
    SDL_Window* OutputWindow = nullptr;            // created under GpuDevice_SetWindowAttributes
    bool Windowed = true;
};

class GpuSwapChain final : public GpuObject {
public:
    ~GpuSwapChain() override;

    // Buffer 0 only; the texture stays owned by the swap chain until the next
    // ResizeBuffers or its destruction.
    GpuResult GetBuffer(uint32_t buffer, GpuTexture2D** texture);
    // GPU_ERROR_INVALID_CALL while a view of the back buffer exists, as in
    // Direct3D; width or height 0 takes the window's drawable size.
    GpuResult ResizeBuffers(uint32_t bufferCount, uint32_t width, uint32_t height, GpuFormat format,
                            uint32_t flags);
    // Full screen is the desktop-sized borderless kind; the mode is not changed.
    // GPU_ERROR_NOT_CURRENTLY_AVAILABLE when the window system refuses.
    GpuResult SetFullscreenState(bool fullscreen);
    GpuResult GetFullscreenState(bool* fullscreen) const;
    GpuResult Present(uint32_t syncInterval, uint32_t flags);
    // Whether the driver accepted the swap interval of the last Present.
    bool SwapIntervalHonoured() const { return m_intervalHonoured; }
    GpuResult GetDesc(GpuSwapChainDesc* desc) const;

private:
    friend class GpuDevice;
    GpuSwapChain(GpuDevice* device, const GpuSwapChainDesc& desc);
    void MakeBackBuffer();

    GpuSwapChainDesc m_desc;
    std::unique_ptr<GpuTexture2D> m_backBuffer;
    int32_t m_swapInterval = -1;  // last interval given to SDL; -1 none yet
    bool m_intervalHonoured = false;
    bool m_fullscreen = false;
};

// Bits per pixel of the desktop's current mode, 0 when unknown. A 24-bit
// mode counts as 32 (its pixels are stored in 32 bits), so the renderer's
// 16-or-32 check passes on the offscreen driver.
int GpuDisplay_GetBitsPerPixel();
int GpuDisplay_BitsPerPixelOfFormat(uint32_t sdlPixelFormat);
// Size of display 0's desktop; false when SDL video is not running.
bool GpuDisplay_GetDesktopSize(int* width, int* height);
