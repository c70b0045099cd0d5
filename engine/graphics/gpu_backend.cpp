#include "engine/graphics/gpu_backend.h"

#include "engine/graphics/display.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/shader_manager.h"
#include "engine/graphics/state_objects.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/vertex_batch.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_swap_chain.h"

#include <cstdio>

namespace {

// The colour targets bound at the current level of the target stack.
int CollectLevelTargets(CTexture* out[TEXTURE_COLOUR_TARGETS])
{
    const int level = Texture_GetTargetLevel();
    int count = 0;
    for (int i = 0; i < TEXTURE_COLOUR_TARGETS; ++i) {
        CTexture* texture = Texture_GetTarget(level, i);
        if (texture) out[count++] = texture;
    }
    return count;
}

// Freeing the whole texture table also empties the surface table.
void InstallSurfaceCallback()
{
    TextureCallbacks callbacks = Texture_GetCallbacks();
    callbacks.clearSurfaces = Surface_ClearTable;
    Texture_SetCallbacks(callbacks);
}

} // namespace

GpuGraphicsBackend::GpuGraphicsBackend() { InstallSurfaceCallback(); }

GpuGraphicsBackend::GpuGraphicsBackend(GpuDevice& device) : m_borrowed(true)
{
    InstallSurfaceCallback();
    GR_D3D_UseDevice(&device);
}

GpuGraphicsBackend::~GpuGraphicsBackend()
{
    if (m_borrowed)
        GR_D3D_UseDevice(nullptr);
    else
        GR_D3D_Shutdown();
}

bool GpuGraphicsBackend::InitDisplay(void* window, int width, int height, uint32_t startFlags)
{
    m_startFlags = startFlags;
    return GR_D3D_InitDisplay(static_cast<SDL_Window*>(window), width, height, startFlags);
}

bool GpuGraphicsBackend::ResetDisplay() { return g_Display.deviceReady && GR_D3D_Reset(); }

void GpuGraphicsBackend::ShutdownDisplay() { GR_D3D_Shutdown(); }

bool GpuGraphicsBackend::DeviceReady() const { return g_Display.deviceReady; }

int GpuGraphicsBackend::DesktopColourDepth() const { return GpuDisplay_GetBitsPerPixel(); }

void GpuGraphicsBackend::GetFrameBufferSize(int& width, int& height) const { GR_D3D_GetFrameBufferSize(width, height); }

void GpuGraphicsBackend::GetDisplaySize(int& width, int& height) const { GR_D3D_GetDisplaySize(width, height); }

bool GpuGraphicsBackend::InterpolationSetting() const { return (m_startFlags & START_FLAG_INTERPOLATE) != 0; }

void GpuGraphicsBackend::SetViewport(int x, int y, int width, int height)
{
    GR_D3D_SetDeviceViewport(x, y, width, height);
}

std::vector<uint32_t> GpuGraphicsBackend::ReadPixels(int x, int y, int width, int height)
{
    return GR_D3D_ReadScreenPixels(x, y, width, height);
}

void GpuGraphicsBackend::ApplyPendingWindowSize() { GR_D3D_ApplyRequestedWindowSize(); }

RenderTargetSet GpuGraphicsBackend::CollectClearTargets()
{
    CTexture* targets[TEXTURE_COLOUR_TARGETS] = {};
    const int count = CollectLevelTargets(targets);
    if (count == 0) {
        const int colourCount = GR_D3D_BackBufferView() ? 1 : 0;
        return {colourCount, false, g_Display.displayWidth, g_Display.displayHeight};
    }
    for (int i = 0; i < count; ++i) {
        if (!targets[i]->device) Texture_EnsureUploaded(targets[i], false, -1);
    }
    const TextureDeviceRecord* first = targets[0]->device.get();
    const bool depth = first && first->depthView;
    return {count, depth, targets[0]->width, targets[0]->height};
}

void GpuGraphicsBackend::ClearColourTarget(int index, float r, float g, float b, float a)
{
    GpuContext* context = GR_D3D_Context();
    if (!context) return;
    CTexture* targets[TEXTURE_COLOUR_TARGETS] = {};
    const int count = CollectLevelTargets(targets);
    GpuRenderTargetView* view = nullptr;
    if (count == 0) {
        if (index == 0) view = GR_D3D_BackBufferView();
    } else if (index >= 0 && index < count && targets[index]->device) {
        view = targets[index]->device->targetView.get();
    }
    if (!view) return;
    const float colour[4] = {r, g, b, a};
    context->ClearRenderTargetView(view, colour);
}

void GpuGraphicsBackend::ClearDepthStencil(float depth, int stencil)
{
    GpuContext* context = GR_D3D_Context();
    if (!context) return;
    CTexture* targets[TEXTURE_COLOUR_TARGETS] = {};
    if (CollectLevelTargets(targets) == 0 || !targets[0]->device) return;
    GpuDepthStencilView* view = targets[0]->device->depthView.get();
    if (view)
        context->ClearDepthStencilView(view, GPU_CLEAR_DEPTH | GPU_CLEAR_STENCIL, depth, static_cast<uint8_t>(stencil));
}

// The level's record keeps the bound set: nothing to save.
void GpuGraphicsBackend::SaveBoundTargets() {}

void GpuGraphicsBackend::RestoreBoundTargets() { Texture_ApplyTargets(); }

void GpuGraphicsBackend::SetColourTarget0(int index)
{
    GpuContext* context = GR_D3D_Context();
    CTexture* targets[TEXTURE_COLOUR_TARGETS] = {};
    const int count = CollectLevelTargets(targets);
    if (!context || index < 0 || index >= count || !targets[index]->device) return;
    GpuRenderTargetView* view = targets[index]->device->targetView.get();
    GpuDepthStencilView* depth = targets[0]->device ? targets[0]->device->depthView.get() : nullptr;
    context->OMSetRenderTargets(1, &view, depth);
}

void GpuGraphicsBackend::ReleaseSurfaceTextures() { Surface_FreeAll(); }

void GpuGraphicsBackend::SetDeviceRenderState(int state, int32_t value) { g_StateManager.SetRenderState(state, value); }

void GpuGraphicsBackend::SetDeviceSamplerState(int sampler, int state, int32_t value)
{
    g_StateManager.SetSamplerState(sampler, state, value);
}

void GpuGraphicsBackend::SetDeviceStateDefaults() { g_StateManager.SetDefaults(); }

void GpuGraphicsBackend::SaveStateBlock() { g_StateManager.SaveBlock(); }

void GpuGraphicsBackend::RestoreStateBlock() { g_StateManager.RestoreBlock(); }

void GpuGraphicsBackend::MarkTransformDirty() { g_StateManager.MarkTransformDirty(); }

void GpuGraphicsBackend::FlushBatch() { GR_Batch_Flush(); }

void* GpuGraphicsBackend::AllocVerts(int primitiveType, int format, int count)
{
    return GR_Batch_AllocVerts(primitiveType, nullptr, format, count);
}

void GpuGraphicsBackend::SetBatchTextureStage(int stage) { GR_Batch_SetTextureStage(stage); }

void GpuGraphicsBackend::SetShaderMatrices(const Matrix* slots) { Shader_SetMatrices(slots); }

int GpuGraphicsBackend::RequestedShader() const
{
    const ShaderResource* shader = Shader_Requested();
    return shader ? shader->index : -1;
}

void GpuGraphicsBackend::RequestShader(int shader) { Shader_Request(Shader_Get(shader)); }

void GpuGraphicsBackend::ApplyShader() { Shader_Apply(); }

void GpuGraphicsBackend::FreeTextureTable() { Texture_FreeTable(); }

int GpuGraphicsBackend::AddTextureFromPixels(const uint32_t* pixels, int width, int height)
{
    return Texture_AddFromPixels(width, height, pixels, static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4);
}

void GpuGraphicsBackend::FreeTexture(int slot) { Texture_FreeSlot(slot); }

void GpuGraphicsBackend::ClearTextureStage(int stage) { Texture_SetStage(stage, nullptr, false); }

void GpuGraphicsBackend::FreeVertexBuffers() {}

void GpuGraphicsBackend::InitOverlayTiming() {}
