// Test support for the renderer: a recording GraphicsBackend, a fixture that
// installs it and resets the graphics layer's globals (so each test starts
// from a fresh process state), and point-through-matrix helpers. The fake
// keeps device-state writes in their own list (they come by the hundred);
// every other call is one line in `log`.
#pragma once

#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/transform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class FakeGraphicsBackend : public GraphicsBackend {
public:
    struct StateCall {
        int sampler; // -1 for a render state
        int state;
        int32_t value;
        bool operator==(const StateCall&) const = default;
    };

    bool ready = true;
    bool initResult = true;
    bool resetResult = true;
    int colourDepth = 32;
    int frameWidth = 1024, frameHeight = 768;
    int displayWidth = 640, displayHeight = 480;
    bool interpolation = true;
    RenderTargetSet targets = {1, true, 640, 480};
    int requestedShader = -1;
    int nextTextureSlot = 7;
    std::vector<uint32_t> pixels = {0x11223344u};

    std::vector<std::string> log;
    std::vector<StateCall> stateCalls;
    std::vector<std::vector<uint8_t>> queued; // vertices of each AllocVerts
    std::vector<Matrix> shaderMatrices;        // last 5 slots handed on

    int Count(const std::string& entry) const
    {
        int n = 0;
        for (const std::string& line : log) n += line == entry;
        return n;
    }

    bool InitDisplay(void*, int width, int height, uint32_t flags) override
    {
        Add("InitDisplay " + std::to_string(width) + "x" + std::to_string(height) + " " +
            std::to_string(flags));
        ready = initResult;
        return initResult;
    }
    bool ResetDisplay() override
    {
        Add("ResetDisplay");
        return resetResult;
    }
    void ShutdownDisplay() override
    {
        Add("ShutdownDisplay");
        ready = false;
    }
    bool DeviceReady() const override { return ready; }
    int DesktopColourDepth() const override { return colourDepth; }
    void GetFrameBufferSize(int& w, int& h) const override
    {
        w = frameWidth;
        h = frameHeight;
    }
    void GetDisplaySize(int& w, int& h) const override
    {
        w = displayWidth;
        h = displayHeight;
    }
    bool InterpolationSetting() const override { return interpolation; }
    void SetViewport(int x, int y, int w, int h) override
    {
        Add("SetViewport " + std::to_string(x) + " " + std::to_string(y) + " " +
            std::to_string(w) + " " + std::to_string(h));
    }
    std::vector<uint32_t> ReadPixels(int x, int y, int w, int h) override
    {
        Add("ReadPixels " + std::to_string(x) + " " + std::to_string(y));
        return pixels;
    }
    void ApplyPendingWindowSize() override { Add("ApplyPendingWindowSize"); }

    RenderTargetSet CollectClearTargets() override { return targets; }
    void ClearColourTarget(int index, float r, float g, float b, float a) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "ClearColour %d %.4f %.4f %.4f %.4f", index, r, g, b, a);
        Add(text);
    }
    void ClearDepthStencil(float depth, int stencil) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "ClearDepthStencil %.2f %d", depth, stencil);
        Add(text);
    }
    void SaveBoundTargets() override { Add("SaveBoundTargets"); }
    void RestoreBoundTargets() override { Add("RestoreBoundTargets"); }
    void SetColourTarget0(int index) override { Add("SetColourTarget0 " + std::to_string(index)); }
    void ReleaseSurfaceTextures() override { Add("ReleaseSurfaceTextures"); }

    void SetDeviceRenderState(int state, int32_t value) override
    {
        stateCalls.push_back({-1, state, value});
    }
    void SetDeviceSamplerState(int sampler, int state, int32_t value) override
    {
        stateCalls.push_back({sampler, state, value});
    }
    void SetDeviceStateDefaults() override { Add("SetDeviceStateDefaults"); }
    void SaveStateBlock() override { Add("SaveStateBlock"); }
    void RestoreStateBlock() override { Add("RestoreStateBlock"); }
    void MarkTransformDirty() override { Add("MarkTransformDirty"); }

    void FlushBatch() override { Add("FlushBatch"); }
    void* AllocVerts(int type, int format, int count) override
    {
        Add("AllocVerts " + std::to_string(type) + " " + std::to_string(format) + " " +
            std::to_string(count));
        queued.emplace_back(static_cast<size_t>(format * count));
        return queued.back().data();
    }
    void SetBatchTextureStage(int stage) override
    {
        Add("SetBatchTextureStage " + std::to_string(stage));
    }

    void SetShaderMatrices(const Matrix* slots) override
    {
        shaderMatrices.assign(slots, slots + 5);
    }
    int RequestedShader() const override { return requestedShader; }
    void RequestShader(int shader) override
    {
        requestedShader = shader;
        Add("RequestShader " + std::to_string(shader));
    }
    void ApplyShader() override { Add("ApplyShader"); }

    void FreeTextureTable() override { Add("FreeTextureTable"); }
    int AddTextureFromPixels(const uint32_t* data, int w, int h) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "AddTextureFromPixels %dx%d %08X", w, h, data[0]);
        Add(text);
        return nextTextureSlot;
    }
    void FreeTexture(int slot) override { Add("FreeTexture " + std::to_string(slot)); }
    void ClearTextureStage(int stage) override
    {
        Add("ClearTextureStage " + std::to_string(stage));
    }
    void FreeVertexBuffers() override { Add("FreeVertexBuffers"); }
    void InitOverlayTiming() override { Add("InitOverlayTiming"); }

private:
    void Add(std::string entry) { log.push_back(std::move(entry)); }
};

// Installs a fresh fake and resets the graphics layer's process-wide state.
class GraphicsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        g_RenderStateManager = RenderStateManager{};
        g_GraphicsLayer = GraphicsLayer{};
        g_Transform = TransformState{};
        m_previous = GR_SetBackend(&fake);
    }
    void TearDown() override { GR_SetBackend(m_previous); }

    FakeGraphicsBackend fake;

private:
    GraphicsBackend* m_previous = nullptr;
};

struct Vec4 {
    float x, y, z, w;
};

// p x M for the row vector (x, y, z, 1).
inline Vec4 TransformPoint(const Matrix& m, float x, float y, float z)
{
    const float* e = m.m;
    return {x * e[0] + y * e[4] + z * e[8] + e[12], x * e[1] + y * e[5] + z * e[9] + e[13],
            x * e[2] + y * e[6] + z * e[10] + e[14], x * e[3] + y * e[7] + z * e[11] + e[15]};
}

inline void ExpectMatrixNear(const Matrix& actual, const Matrix& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

inline Matrix MatrixFrom(std::initializer_list<float> values)
{
    Matrix m{};
    int i = 0;
    for (float v : values) m.m[i++] = v;
    return m;
}
