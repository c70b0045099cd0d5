// The seam between the graphics layer (state cache, view set-up, transforms,
// clears) and everything beneath it: the device and swap chain, the
// device-state block that turns cached states into state objects, the vertex
// batch, shaders, textures, surfaces and the window. The graphics layer calls
// only through this interface; a start-up step installs the implementation
// that binds it to the GPU layer, and tests install a recording fake.
// The installer owns the backend and keeps it alive while installed; with
// none installed every device-dependent operation does nothing. Main thread.
#pragma once

#include <cstdint>
#include <vector>

struct Matrix;

// The colour and depth targets bound at the current surface-stack level, or
// the back buffer and the default depth target (with the display size) when
// no surface is bound.
struct RenderTargetSet {
    int colourCount; // 1..4; targets are named by index 0..colourCount-1
    bool hasDepth;
    int width;
    int height;
};

class GraphicsBackend {
public:
    virtual ~GraphicsBackend() = default;

    // Display: device and swap chain.
    virtual bool InitDisplay(void* window, int width, int height, uint32_t startFlags) = 0;
    virtual bool ResetDisplay() = 0;
    virtual void ShutdownDisplay() = 0;
    // True between a completed start-up (or rebuild) and the next release.
    virtual bool DeviceReady() const = 0;
    virtual int DesktopColourDepth() const = 0; // bits per pixel
    virtual void GetFrameBufferSize(int& width, int& height) const = 0;
    virtual void GetDisplaySize(int& width, int& height) const = 0;
    // The game's texture interpolation setting (start flags bit 3).
    virtual bool InterpolationSetting() const = 0;
    // Sets the device viewport and the scissor rectangle to the same area.
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    // Pixels of a rectangle of the screen render target; empty on failure.
    virtual std::vector<uint32_t> ReadPixels(int x, int y, int width, int height) = 0;
    virtual void ApplyPendingWindowSize() = 0;

    // Render targets and surfaces.
    virtual RenderTargetSet CollectClearTargets() = 0;
    virtual void ClearColourTarget(int index, float r, float g, float b, float a) = 0;
    virtual void ClearDepthStencil(float depth, int stencil) = 0;
    virtual void SaveBoundTargets() = 0;
    virtual void RestoreBoundTargets() = 0;
    virtual void SetColourTarget0(int index) = 0;
    virtual void ReleaseSurfaceTextures() = 0;

    // Device-state block: the back end of the render-state cache.
    virtual void SetDeviceRenderState(int state, int32_t value) = 0;
    virtual void SetDeviceSamplerState(int sampler, int state, int32_t value) = 0;
    virtual void SetDeviceStateDefaults() = 0;
    virtual void SaveStateBlock() = 0;
    virtual void RestoreStateBlock() = 0;
    virtual void MarkTransformDirty() = 0;

    // Vertex batch. AllocVerts returns room for count untextured vertices of
    // a built-in format, valid until the next batch operation.
    virtual void FlushBatch() = 0;
    virtual void* AllocVerts(int primitiveType, int format, int count) = 0;
    virtual void SetBatchTextureStage(int stage) = 0;

    // Shaders. SetShaderMatrices hands the five transform slots (view,
    // projection, world, world-view, world-view-projection) to the current
    // user shader's dk_Matrices; it does nothing when no shader is current.
    virtual void SetShaderMatrices(const Matrix* slots) = 0;
    virtual int RequestedShader() const = 0; // -1: none
    virtual void RequestShader(int shader) = 0;
    virtual void ApplyShader() = 0;

    // Textures, vertex buffers, debug overlay.
    virtual void FreeTextureTable() = 0;
    virtual int AddTextureFromPixels(const uint32_t* pixels, int width, int height) = 0;
    virtual void FreeTexture(int slot) = 0;
    virtual void ClearTextureStage(int stage) = 0;
    virtual void FreeVertexBuffers() = 0;
    virtual void InitOverlayTiming() = 0;
};

// Installs a backend (null: none) and returns the previous one.
GraphicsBackend* GR_SetBackend(GraphicsBackend* backend);
GraphicsBackend* GR_GetBackend();
// A backend is installed and its device is ready.
bool GR_HasDevice();
