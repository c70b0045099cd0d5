// GpuGraphicsBackend: the GraphicsBackend over the GPU device layer. Its
// constructor attaches the device to the modules beneath the graphics layer
// (vertex batch, shader manager and built-in shader set, device-state block,
// texture table) and its destructor detaches them, so every device object
// they made is gone before the device; the device itself is the caller's and
// must outlive the backend. The display, swap chain, surfaces, read-back,
// script vertex buffers and debug overlay are not wired yet: those calls do
// nothing harmful (see each). Also the one reporter of failed device calls.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/graphics_backend.h"
#include "platform/gpu/gpu_types.h"

class GpuDevice;

// Reports a failed device call ("Win32 function failed: HRESULT: 0x%x\n\nCall:
// %s at line %d in file %s") through the message box; the caller goes on
// with what exists. Nothing for a success.
void GR_D3D_CheckHResult(GpuResult result, const char* call, const char* file, int line);

class GpuGraphicsBackend final : public GraphicsBackend {
public:
    explicit GpuGraphicsBackend(GpuDevice& device);
    ~GpuGraphicsBackend() override;
    GpuGraphicsBackend(const GpuGraphicsBackend&) = delete;
    GpuGraphicsBackend& operator=(const GpuGraphicsBackend&) = delete;

    // Display: the device exists before the backend, so start-up only keeps
    // the start flags and reset has nothing to rebuild; shutdown releases
    // the modules' device objects. Sizes are 0 until a swap chain exists.
    bool InitDisplay(void* window, int width, int height, uint32_t startFlags) override;
    bool ResetDisplay() override;
    void ShutdownDisplay() override;
    bool DeviceReady() const override;
    int DesktopColourDepth() const override;
    void GetFrameBufferSize(int& width, int& height) const override;
    void GetDisplaySize(int& width, int& height) const override;
    bool InterpolationSetting() const override;
    void SetViewport(int x, int y, int width, int height) override;
    // Empty: read-back of the screen render target is not wired yet.
    std::vector<uint32_t> ReadPixels(int x, int y, int width, int height) override;
    void ApplyPendingWindowSize() override;

    // Targets and surfaces are not wired yet: no targets to clear.
    RenderTargetSet CollectClearTargets() override;
    void ClearColourTarget(int index, float r, float g, float b, float a) override;
    void ClearDepthStencil(float depth, int stencil) override;
    void SaveBoundTargets() override;
    void RestoreBoundTargets() override;
    void SetColourTarget0(int index) override;
    void ReleaseSurfaceTextures() override;

    void SetDeviceRenderState(int state, int32_t value) override;
    void SetDeviceSamplerState(int sampler, int state, int32_t value) override;
    void SetDeviceStateDefaults() override;
    void SaveStateBlock() override;
    void RestoreStateBlock() override;
    void MarkTransformDirty() override;

    void FlushBatch() override;
    void* AllocVerts(int primitiveType, int format, int count) override;
    void SetBatchTextureStage(int stage) override;

    void SetShaderMatrices(const Matrix* slots) override;
    int RequestedShader() const override;
    void RequestShader(int shader) override;
    void ApplyShader() override;

    void FreeTextureTable() override;
    int AddTextureFromPixels(const uint32_t* pixels, int width, int height) override;
    void FreeTexture(int slot) override;
    void ClearTextureStage(int stage) override;
    // Nothing yet: script vertex buffers and the overlay are not wired.
    void FreeVertexBuffers() override;
    void InitOverlayTiming() override;

private:
    void Attach();
    void Detach();

    GpuDevice& m_device;
    bool m_attached = false;
    uint32_t m_startFlags = 0;
};
