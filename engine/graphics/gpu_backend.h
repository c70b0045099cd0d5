// GpuGraphicsBackend: the GraphicsBackend over the GPU device layer. The
// display (display.h) owns the device, the swap chain and the attachment of
// the modules beneath the graphics layer (vertex batch, shader manager and
// built-in shader set, device-state block, texture table): every device
// object they made is gone before the device. A default-made backend gets its
// device at InitDisplay; one made over a device borrows it (the caller keeps
// it alive past the backend) and is ready at once. Script vertex buffers and
// the debug overlay are not wired yet: those calls do nothing harmful (see
// each). Making a backend hooks the surface table to the texture table's
// Texture_FreeAll. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/graphics_backend.h"
#include "platform/gpu/gpu_types.h"

class GpuDevice;

// Reports a failed device call ("Win32 function failed: HRESULT: 0x%x\n\nCall:
// %s at line %d in file %s") through the message box; the caller goes on
// with what exists. Nothing for a success or after a device loss (a lost
// device is reported once, on the output console). Defined in display.cpp.
void GR_D3D_CheckHResult(GpuResult result, const char* call, const char* file, int line);

class GpuGraphicsBackend final : public GraphicsBackend {
public:
    // The device comes with InitDisplay and is the display's.
    GpuGraphicsBackend();
    // Borrows the device: the modules are attached to it at once.
    explicit GpuGraphicsBackend(GpuDevice& device);
    ~GpuGraphicsBackend() override;
    GpuGraphicsBackend(const GpuGraphicsBackend&) = delete;
    GpuGraphicsBackend& operator=(const GpuGraphicsBackend&) = delete;

    // Display: start-up, size reset and shutdown of the display (display.h);
    // window is the game's SDL_Window (null: nothing is shown).
    bool InitDisplay(void* window, int width, int height, uint32_t startFlags) override;
    bool ResetDisplay() override;
    void ShutdownDisplay() override;
    bool DeviceReady() const override;
    int DesktopColourDepth() const override;
    void GetFrameBufferSize(int& width, int& height) const override;
    void GetDisplaySize(int& width, int& height) const override;
    bool InterpolationSetting() const override;
    void SetViewport(int x, int y, int width, int height) override;
    // The rectangle clipped to the screen render target; pixels outside it
    // are 0. Empty when nothing of it lies inside or the device fails.
    std::vector<uint32_t> ReadPixels(int x, int y, int width, int height) override;
    void ApplyPendingWindowSize() override;

    // The colour targets of the current target-stack level (uploaded), and
    // the depth view of the first one; with none, the back buffer at the
    // display size (it has no depth target).
    RenderTargetSet CollectClearTargets() override;
    void ClearColourTarget(int index, float r, float g, float b, float a) override;
    void ClearDepthStencil(float depth, int stencil) override;
    // Target 0 alone becomes colour target index of the current level (with
    // the first target's depth) until the level's set is bound again.
    void SaveBoundTargets() override;
    void RestoreBoundTargets() override;
    void SetColourTarget0(int index) override;
    // Every surface freed (Surface_FreeAll).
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
    bool m_borrowed = false;
    uint32_t m_startFlags = 0;
};
