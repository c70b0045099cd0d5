#include "platform/gpu/gpu_swap_chain.h"

#include <SDL.h>

#include "platform/system/assert.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_device.h"

GpuResult GpuDevice::CreateSwapChain(const GpuSwapChainDesc& desc, std::unique_ptr<GpuSwapChain>* swapChain)
{
    ENGINE_ASSERT(swapChain != nullptr);
    swapChain->reset();
    if (desc.OutputWindow == nullptr || (SDL_GetWindowFlags(desc.OutputWindow) & SDL_WINDOW_OPENGL) == 0 ||
        desc.SampleDesc.Count != 1 ||
        (desc.Format != GPU_FORMAT_B8G8R8A8_UNORM && desc.Format != GPU_FORMAT_R8G8B8A8_UNORM))
        return GPU_E_INVALIDARG;
    MakeCurrent(desc.OutputWindow);
    if (m_window != desc.OutputWindow) return GPU_E_FAIL;
    std::unique_ptr<GpuSwapChain> made(new GpuSwapChain(this, desc));
    GpuResult result = GPU_OK;
    if (!desc.Windowed && GpuFailed(made->SetFullscreenState(true))) result = GPU_STATUS_OCCLUDED;
    *swapChain = std::move(made);
    return result;
}

GpuSwapChain::GpuSwapChain(GpuDevice* device, const GpuSwapChainDesc& desc) : GpuObject(device), m_desc(desc)
{
    m_desc.Windowed = true;
    MakeBackBuffer();
}

GpuSwapChain::~GpuSwapChain()
{
    m_backBuffer.reset();
    if (m_fullscreen) SDL_SetWindowFullscreen(m_desc.OutputWindow, 0);
    if (m_device->m_ownWindow != nullptr) m_device->MakeCurrent(m_device->m_ownWindow);
}

void GpuSwapChain::MakeBackBuffer()
{
    if (m_desc.Width == 0 || m_desc.Height == 0) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(m_desc.OutputWindow, &width, &height);
        if (m_desc.Width == 0) m_desc.Width = uint32_t(width);
        if (m_desc.Height == 0) m_desc.Height = uint32_t(height);
    }
    GpuTexture2DDesc desc;
    desc.Width = m_desc.Width;
    desc.Height = m_desc.Height;
    desc.Format = m_desc.Format;
    desc.BindFlags = GPU_BIND_RENDER_TARGET;
    m_backBuffer.reset(new GpuTexture2D(m_device, desc));
    m_backBuffer->m_backBuffer = true;
}

GpuResult GpuSwapChain::GetBuffer(uint32_t buffer, GpuTexture2D** texture)
{
    ENGINE_ASSERT(texture != nullptr);
    *texture = buffer == 0 ? m_backBuffer.get() : nullptr;
    return buffer == 0 ? GPU_OK : GPU_E_INVALIDARG;
}

GpuResult GpuSwapChain::ResizeBuffers(uint32_t bufferCount, uint32_t width, uint32_t height, GpuFormat format,
                                      uint32_t flags)
{
    if (m_backBuffer->m_views != 0) return GPU_ERROR_INVALID_CALL;
    if (format != GPU_FORMAT_UNKNOWN && format != GPU_FORMAT_B8G8R8A8_UNORM &&
        format != GPU_FORMAT_R8G8B8A8_UNORM)
        return GPU_E_INVALIDARG;
    if (bufferCount != 0) m_desc.BufferCount = bufferCount;
    if (format != GPU_FORMAT_UNKNOWN) m_desc.Format = format;
    m_desc.Width = width;
    m_desc.Height = height;
    MakeBackBuffer();
    return GPU_OK;
}

GpuResult GpuSwapChain::SetFullscreenState(bool fullscreen)
{
    if (SDL_SetWindowFullscreen(m_desc.OutputWindow, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return GPU_ERROR_NOT_CURRENTLY_AVAILABLE;
    m_fullscreen = fullscreen;
    m_desc.Windowed = !fullscreen;
    return GPU_OK;
}

GpuResult GpuSwapChain::GetFullscreenState(bool* fullscreen) const
{
    ENGINE_ASSERT(fullscreen != nullptr);
    *fullscreen = m_fullscreen;
    return GPU_OK;
}

GpuResult GpuSwapChain::GetDesc(GpuSwapChainDesc* desc) const
{
    ENGINE_ASSERT(desc != nullptr);
    *desc = m_desc;
    return GPU_OK;
}

GpuResult GpuSwapChain::Present(uint32_t syncInterval, uint32_t flags)
{
    if (syncInterval > 4 || flags != 0) return GPU_E_INVALIDARG;
    m_device->MakeCurrent(m_desc.OutputWindow);
    if (int32_t(syncInterval) != m_swapInterval) {
        m_swapInterval = int32_t(syncInterval);
        // Drivers may accept the call and keep another interval; only a read-back tells.
        const bool accepted = SDL_GL_SetSwapInterval(int(syncInterval)) == 0;
        m_intervalHonoured = accepted && SDL_GL_GetSwapInterval() == int(syncInterval);
    }
    SDL_GL_SwapWindow(m_desc.OutputWindow);
    return GPU_OK;
}

int GpuDisplay_BitsPerPixelOfFormat(uint32_t sdlPixelFormat)
{
    const int bits = int(SDL_BITSPERPIXEL(sdlPixelFormat));
    return bits == 24 ? 32 : bits;
}

int GpuDisplay_GetBitsPerPixel()
{
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetCurrentDisplayMode(0, &mode) != 0) return 0;
    return GpuDisplay_BitsPerPixelOfFormat(mode.format);
}

bool GpuDisplay_GetDesktopSize(int* width, int* height)
{
    ENGINE_ASSERT(width != nullptr && height != nullptr);
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}
