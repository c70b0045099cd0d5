#include "engine/graphics/gpu_backend.h"

#include "engine/graphics/graphics_services.h"
#include "engine/graphics/shader_manager.h"
#include "engine/graphics/state_objects.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/vertex_batch.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_swap_chain.h"

#include <cstdio>

namespace {

// Bit 3 of the start flags: the game's texture interpolation setting.
constexpr uint32_t START_FLAG_INTERPOLATE = 0x8;

void ForgetBatchTexture(const CTexture* texture) { GR_Batch_ForgetTexture(texture); }

void MarkSamplerDirty(int stage) { g_StateManager.MarkSamplerDirty(stage); }

} // namespace

void GR_D3D_CheckHResult(GpuResult result, const char* call, const char* file, int line)
{
    if (!GpuFailed(result)) return;
    char text[512];
    std::snprintf(text, sizeof text, "Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s",
                  static_cast<uint32_t>(result), call ? call : "", line, file ? file : "");
    Platform_ShowMessage(text);
}

GpuGraphicsBackend::GpuGraphicsBackend(GpuDevice& device) : m_device(device) { Attach(); }

GpuGraphicsBackend::~GpuGraphicsBackend() { Detach(); }

void GpuGraphicsBackend::Attach()
{
    if (m_attached) return;
    TextureCallbacks callbacks;
    callbacks.forgetBatchTexture = ForgetBatchTexture;
    callbacks.markSamplerDirty = MarkSamplerDirty;
    callbacks.checkResult = GR_D3D_CheckHResult;
    Texture_SetCallbacks(callbacks);
    Texture_AttachDevice(&m_device, 1);
    g_StateManager.SetDevice(&m_device);
    GR_Batch_SetDevice(&m_device);
    Shader_SetDevice(&m_device);
    GR_Batch_CreateDeviceObjects();
    m_attached = true;
}

// Everything made on the device goes before the device does.
void GpuGraphicsBackend::Detach()
{
    if (!m_attached) return;
    GR_Batch_SetDevice(nullptr);
    Shader_SetDevice(nullptr);
    g_StateManager.SetDevice(nullptr);
    Texture_AttachDevice(nullptr, 0);
    Texture_SetCallbacks(TextureCallbacks{});
    m_attached = false;
}

bool GpuGraphicsBackend::InitDisplay(void*, int, int, uint32_t startFlags)
{
    m_startFlags = startFlags;
    Attach();
    return true;
}

bool GpuGraphicsBackend::ResetDisplay() { return m_attached; }

void GpuGraphicsBackend::ShutdownDisplay() { Detach(); }

bool GpuGraphicsBackend::DeviceReady() const { return m_attached; }

int GpuGraphicsBackend::DesktopColourDepth() const { return GpuDisplay_GetBitsPerPixel(); }

void GpuGraphicsBackend::GetFrameBufferSize(int& width, int& height) const
{
    width = 0;
    height = 0;
}

void GpuGraphicsBackend::GetDisplaySize(int& width, int& height) const
{
    width = 0;
    height = 0;
}

bool GpuGraphicsBackend::InterpolationSetting() const { return (m_startFlags & START_FLAG_INTERPOLATE) != 0; }

void GpuGraphicsBackend::SetViewport(int x, int y, int width, int height)
{
    GpuContext* context = m_device.GetImmediateContext();
    GpuViewport viewport;
    viewport.TopLeftX = static_cast<float>(x);
    viewport.TopLeftY = static_cast<float>(y);
    viewport.Width = static_cast<float>(width);
    viewport.Height = static_cast<float>(height);
    context->RSSetViewports(1, &viewport);
    const GpuRect scissor{x, y, x + width, y + height};
    context->RSSetScissorRects(1, &scissor);
}

std::vector<uint32_t> GpuGraphicsBackend::ReadPixels(int, int, int, int) { return {}; }

void GpuGraphicsBackend::ApplyPendingWindowSize() {}

RenderTargetSet GpuGraphicsBackend::CollectClearTargets() { return {0, false, 0, 0}; }

void GpuGraphicsBackend::ClearColourTarget(int, float, float, float, float) {}

void GpuGraphicsBackend::ClearDepthStencil(float, int) {}

void GpuGraphicsBackend::SaveBoundTargets() {}

void GpuGraphicsBackend::RestoreBoundTargets() {}

void GpuGraphicsBackend::SetColourTarget0(int) {}

void GpuGraphicsBackend::ReleaseSurfaceTextures() {}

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
