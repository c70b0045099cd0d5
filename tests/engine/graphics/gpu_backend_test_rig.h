// Test rig for the renderer over the real GPU device layer: a GpuTest device
// (offscreen driver) with a GpuGraphicsBackend installed, the graphics
// layer's globals reset, default states applied, the default white texture
// bound to every stage, an 8 x 8 texture target bound with a whole-target
// viewport and a 2-D view area of the same size (room pixel (x, y) is target
// pixel (x, y)). Pixels read back are 0xAABBGGRR. Shader reflection blobs
// come from the data-file writer's tools/datafile/shader_blob.h.
#pragma once

#include "tests/platform/gpu/gpu_test_rig.h"

#include "engine/graphics/draw_view.h"
#include "engine/graphics/gpu_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/shader_manager.h"
#include "engine/graphics/state_objects.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/transform.h"
#include "engine/graphics/vertex_batch.h"
#include "tools/datafile/shader_blob.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Two triangles of 16-byte vertices over room pixels [x0, x1) x [y0, y1).
inline void Quad16(float x0, float y0, float x1, float y1, uint32_t colour)
{
    const VertexPositionColour v[6] = {{x0, y0, 0, colour}, {x1, y0, 0, colour}, {x0, y1, 0, colour},
                                       {x0, y1, 0, colour}, {x1, y0, 0, colour}, {x1, y1, 0, colour}};
    std::memcpy(GR_Batch_AllocVerts(PR_TRIANGLELIST, nullptr, VF_POSITION_COLOUR, 6), v, sizeof v);
}

// The same with 24-byte textured vertices over the whole texture.
inline void Quad24(float x0, float y0, float x1, float y1, uint32_t colour, CTexture* texture = nullptr)
{
    const VertexTextured v[6] = {{0, 0, colour, x0, y0, 0}, {1, 0, colour, x1, y0, 0},
                                 {0, 1, colour, x0, y1, 0}, {0, 1, colour, x0, y1, 0},
                                 {1, 0, colour, x1, y0, 0}, {1, 1, colour, x1, y1, 0}};
    std::memcpy(GR_Batch_AllocVerts(PR_TRIANGLELIST, texture, VF_TEXTURED, 6), v, sizeof v);
}

class GpuBackendTest : public GpuTest {
protected:
    static constexpr int kSize = 8;

    void SetUp() override
    {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        g_RenderStateManager = RenderStateManager{};
        g_GraphicsLayer = GraphicsLayer{};
        g_Transform = TransformState{};
        Shader_FreeAll();
        for (int light = 0; light < LIGHT_COUNT; ++light) g_StateManager.EnableLight(light, false);
        g_StateManager.SetAmbient(0xFFFFFFFF);
        backend = std::make_unique<GpuGraphicsBackend>(*m_device);
        previous = GR_SetBackend(backend.get());
        Texture_CreateDefaults(kSize, kSize);
        Texture_RebindStages();
        target = MakeTarget(kSize, kSize);
        Bind(target);
        backend->SetViewport(0, 0, kSize, kSize);
        g_RenderStateManager.ResetDefaults();
        GR_ApplyDefaultStates();
        GR_SetViewArea(0.0f, 0.0f, float(kSize), float(kSize), 0.0f);
        g_DrawView = {0, 0, kSize, kSize};
    }

    void TearDown() override
    {
        if (backend) {
            GR_SetBackend(previous);
            Shader_FreeAll();
            Texture_FreeDefaults();
            backend.reset();
        }
        GpuTest::TearDown();
    }

    std::vector<uint32_t> Pixels()
    {
        GR_Batch_Flush();
        return Read(target.texture);
    }

    uint64_t DrawCalls() const { return GR_Batch_TestView().drawCalls; }

    std::unique_ptr<GpuGraphicsBackend> backend;
    GraphicsBackend* previous = nullptr;
    GpuTarget target;
};
