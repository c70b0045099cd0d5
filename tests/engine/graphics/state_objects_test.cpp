// The device-state block: what requested render and sampler states become
// on the device, the cache of state objects, and the built-in constant
// buffers with the lights.
#include "tests/engine/graphics/gpu_backend_test_rig.h"

#include "engine/graphics/texture_table.h"

#include <bit>
#include <functional>

namespace {

using StateObjectsTest = GpuBackendTest;

void DrawSomething()
{
    Quad16(0, 0, 1, 1, kWhite);
    GR_Batch_Flush();
}

TEST_F(StateObjectsTest, EqualRequestedStatesReuseOneCachedObject)
{
    // Drawn with a texture on stage 0, so that its sampler states reach the device.
    const uint32_t pixel = kRed;
    CTexture* texture = Texture_GetRecord(Texture_AddFromPixels(1, 1, &pixel, 4));
    auto draw = [texture] {
        Quad24(0, 0, 1, 1, kWhite, texture);
        GR_Batch_Flush();
    };
    struct Case {
        const char* name;
        std::function<void(int32_t)> set;
        int32_t a, b;
        std::function<const void*()> current;
    };
    const Case cases[] = {
        {"blend", [](int32_t v) { g_RenderStateManager.SetRenderState(RS_DESTBLEND, v); }, 6, 2,
         [] { return static_cast<const void*>(g_StateManager.CurrentBlendState()); }},
        {"depth-stencil", [](int32_t v) { g_RenderStateManager.SetRenderState(RS_ZFUNC, v); }, 4, 7,
         [] { return static_cast<const void*>(g_StateManager.CurrentDepthStencilState()); }},
        {"rasterizer", [](int32_t v) { g_RenderStateManager.SetRenderState(RS_CULLMODE, v); }, 0, 2,
         [] { return static_cast<const void*>(g_StateManager.CurrentRasterizerState()); }},
        {"sampler", [](int32_t v) { g_RenderStateManager.SetSamplerState(0, SS_MAGFILTER, v); }, 1, 0,
         [] { return static_cast<const void*>(g_StateManager.CurrentSamplerState(0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(c.a);
        draw();
        const void* first = c.current();
        c.set(c.b);
        draw();
        const void* second = c.current();
        const uint32_t created = g_StateManager.testCounters.objectsCreated;
        c.set(c.a);
        draw();
        EXPECT_NE(first, nullptr);
        EXPECT_NE(second, first);
        EXPECT_EQ(c.current(), first);
        EXPECT_EQ(g_StateManager.testCounters.objectsCreated, created);
    }
}

TEST_F(StateObjectsTest, UnchangedStatesCostNoObjectOrUpload)
{
    DrawSomething();
    const StateManagerM::TestCounters before = g_StateManager.testCounters;
    for (int i = 0; i < 3; ++i) DrawSomething();
    EXPECT_EQ(g_StateManager.testCounters.objectsCreated, before.objectsCreated);
    EXPECT_EQ(g_StateManager.testCounters.bufferUploads, before.bufferUploads);
    EXPECT_EQ(g_StateManager.Dirty(), 0u);
}

TEST_F(StateObjectsTest, BlendFactorsMapPerChannel)
{
    struct Case {
        int32_t requested;
        GpuBlend colour;
        GpuBlend alpha;
    };
    const Case cases[] = {
        {0, GPU_BLEND_ZERO, GPU_BLEND_ZERO},
        {1, GPU_BLEND_ZERO, GPU_BLEND_ZERO},
        {2, GPU_BLEND_ONE, GPU_BLEND_ONE},
        {3, GPU_BLEND_SRC_COLOR, GPU_BLEND_SRC_ALPHA},
        {4, GPU_BLEND_INV_SRC_COLOR, GPU_BLEND_INV_SRC_ALPHA},
        {5, GPU_BLEND_SRC_ALPHA, GPU_BLEND_SRC_ALPHA},
        {8, GPU_BLEND_INV_DEST_ALPHA, GPU_BLEND_INV_DEST_ALPHA},
        {9, GPU_BLEND_DEST_COLOR, GPU_BLEND_DEST_ALPHA},
        {10, GPU_BLEND_INV_DEST_COLOR, GPU_BLEND_INV_DEST_ALPHA},
        {11, GPU_BLEND_SRC_ALPHA_SAT, GPU_BLEND_SRC_ALPHA_SAT},
        {12, GPU_BLEND_ZERO, GPU_BLEND_ZERO},
        {13, GPU_BLEND_ZERO, GPU_BLEND_ZERO},
        {15, GPU_BLEND_INV_BLEND_FACTOR, GPU_BLEND_INV_BLEND_FACTOR},
        {16, GPU_BLEND_ZERO, GPU_BLEND_ZERO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        g_StateManager.SetRenderState(RS_SRCBLEND, c.requested);
        g_StateManager.SetRenderState(RS_SRCBLENDALPHA, c.requested);
        const GpuRenderTargetBlendDesc desc = g_StateManager.BlendDesc().RenderTarget[0];
        EXPECT_EQ(desc.SrcBlend, c.colour);
        EXPECT_EQ(desc.SrcBlendAlpha, c.alpha);
    }
}

TEST_F(StateObjectsTest, CullModesCullByOnScreenWinding)
{
    // Clockwise on screen (y down): (0,0) (8,0) (0,8); counter-clockwise: (0,0) (0,8) (8,0).
    struct Case {
        int32_t cullMode;
        bool clockwise;
        bool drawn;
    };
    const Case cases[] = {{0, true, true},  {0, false, true}, {1, true, false},
                          {1, false, true}, {2, true, true},  {2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cullMode) + (c.clockwise ? " clockwise" : " counter-clockwise"));
        Bind(target);
        g_RenderStateManager.SetRenderState(RS_CULLMODE, c.cullMode);
        const float second[2] = {c.clockwise ? 8.0f : 0.0f, c.clockwise ? 0.0f : 8.0f};
        const VertexPositionColour triangle[3] = {
            {0, 0, 0, kRed}, {second[0], second[1], 0, kRed}, {second[1], second[0], 0, kRed}};
        std::memcpy(GR_Batch_AllocVerts(PR_TRIANGLELIST, nullptr, VF_POSITION_COLOUR, 3), triangle, sizeof triangle);
        EXPECT_EQ(Pixels()[9], c.drawn ? kRed : kBlack);
    }
}

TEST_F(StateObjectsTest, AnisotropicMipFilterOverridesTheOthers)
{
    struct Case {
        int32_t mag, min, mip;
        GpuFilter filter;
    };
    const Case cases[] = {
        {0, 0, 0, GPU_FILTER_MIN_MAG_MIP_POINT},       {1, 0, 0, GPU_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT},
        {0, 1, 0, GPU_FILTER_MIN_LINEAR_MAG_MIP_POINT}, {1, 1, 1, GPU_FILTER_MIN_MAG_MIP_LINEAR},
        {0, 0, 2, GPU_FILTER_ANISOTROPIC},             {1, 1, 2, GPU_FILTER_ANISOTROPIC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mag) + std::to_string(c.min) + std::to_string(c.mip));
        g_StateManager.SetSamplerState(2, SS_MAGFILTER, c.mag);
        g_StateManager.SetSamplerState(2, SS_MINFILTER, c.min);
        g_StateManager.SetSamplerState(2, SS_MIPFILTER, c.mip);
        EXPECT_EQ(g_StateManager.SamplerDesc(2).Filter, c.filter);
    }
    g_StateManager.SetSamplerState(2, SS_ADDRESSU, 0);
    g_StateManager.SetSamplerState(2, SS_ADDRESSV, 3);
    EXPECT_EQ(g_StateManager.SamplerDesc(2).AddressU, GPU_TEXTURE_ADDRESS_WRAP);
    EXPECT_EQ(g_StateManager.SamplerDesc(2).AddressV, GPU_TEXTURE_ADDRESS_CLAMP);
}

TEST_F(StateObjectsTest, SamplerStatesOfAnEmptyStageWaitForItsTexture)
{
    DrawSomething();
    g_StateManager.SetSamplerState(5, SS_MAGFILTER, 0);
    EXPECT_EQ(g_StateManager.Dirty() & (DIRTY_SAMPLER0 << 5), 0u);
    const uint32_t pixel = kRed;
    Texture_SetStage(5, Texture_GetRecord(Texture_AddFromPixels(1, 1, &pixel, 4)), false);
    EXPECT_NE(g_StateManager.Dirty() & (DIRTY_SAMPLER0 << 5), 0u);
    DrawSomething();
    ASSERT_NE(g_StateManager.CurrentSamplerState(5), nullptr);
    EXPECT_EQ(g_StateManager.CurrentSamplerState(5)->GetDesc().Filter, g_StateManager.SamplerDesc(5).Filter);
}

TEST_F(StateObjectsTest, FogRangeIsTheReciprocalOfAPositiveSpan)
{
    struct Case {
        float start, end, rcp;
    };
    const Case cases[] = {{10, 20, 0.1f}, {5, 5, 1.0f}, {20, 10, 1.0f}, {0, 0.5f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        g_StateManager.SetRenderState(RS_FOGSTART, std::bit_cast<int32_t>(c.start));
        g_StateManager.SetRenderState(RS_FOGEND, std::bit_cast<int32_t>(c.end));
        const VertexMaterialConstants material = g_StateManager.BuildVertexMaterialConstants();
        EXPECT_FLOAT_EQ(material.fogStart, c.start);
        EXPECT_FLOAT_EQ(material.rcpFogRange, c.rcp);
    }
}

TEST_F(StateObjectsTest, EnabledLightsFillTheArrayOfTheirKind)
{
    g_StateManager.SetPointLight(3, 1, 2, 3, 50, 0x0000FF);
    g_StateManager.SetDirectionalLight(5, 0, 0, 1, 0xFF0000);
    g_StateManager.SetDirectionalLight(6, 0, 1, 0, 0x00FF00); // never enabled
    g_StateManager.SetPointLight(9, 0, 0, 0, 1, 0xFFFFFF);    // ignored
    g_StateManager.EnableLight(3, true);
    g_StateManager.EnableLight(5, true);
    g_StateManager.SetAmbient(0x204080);
    const LightingConstants c = g_StateManager.BuildLightingConstants();
    const float neutral[8] = {0, 1, 0, 1, 0, 0, 0, 0};
    const float point3[8] = {1, 2, 3, 50, 1, 0, 0, 1};
    const float directional5[8] = {0, 0, 1, 0, 0, 0, 1, 1};
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 8; ++k) {
            EXPECT_FLOAT_EQ(c.point[i][k], i == 3 ? point3[k] : neutral[k]);
            EXPECT_FLOAT_EQ(c.directional[i][k], i == 5 ? directional5[k] : neutral[k]);
        }
    }
    EXPECT_FLOAT_EQ(c.ambient[0], 0x80 / 255.0f);
    EXPECT_FLOAT_EQ(c.ambient[2], 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(c.ambient[3], 1.0f);
}

TEST_F(StateObjectsTest, LitModelsShadeWithTheLightingBuffer)
{
    // A quad facing the viewer (-z) under a directional light shining along +z.
    g_StateManager.SetDirectionalLight(0, 0, 0, 1, 0x0000FF);
    g_StateManager.EnableLight(0, true);
    g_StateManager.SetAmbient(0x400000); // blue 0x40
    struct Case {
        bool lighting;
        uint32_t expected;
    };
    const Case cases[] = {{true, 0xFF4000FF}, {false, kWhite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lighting);
        g_RenderStateManager.SetRenderState(RS_LIGHTING, c.lighting ? 1 : 0);
        VertexModel quad[6];
        const float corners[6][2] = {{0, 0}, {8, 0}, {0, 8}, {0, 8}, {8, 0}, {8, 8}};
        for (int i = 0; i < 6; ++i) quad[i] = {corners[i][0], corners[i][1], 0, 0, 0, -1, kWhite, 0, 0};
        std::memcpy(GR_Batch_AllocVerts(PR_TRIANGLELIST, nullptr, VF_MODEL, 6), quad, sizeof quad);
        EXPECT_EQ(Pixels()[27], c.expected);
    }
}

TEST_F(StateObjectsTest, PixelBufferCarriesFogColourAndAlphaReference)
{
    g_StateManager.SetRenderState(RS_FOGENABLE, 1);
    g_StateManager.SetRenderState(RS_FOGCOLOR, 0xFF336699);
    g_StateManager.SetRenderState(RS_ALPHATESTENABLE, 1);
    g_StateManager.SetRenderState(RS_ALPHATESTREF, 51);
    const PixelConstants c = g_StateManager.BuildPixelConstants();
    EXPECT_EQ(c.fogEnable, 1);
    EXPECT_FLOAT_EQ(c.fogColour[0], 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(c.fogColour[1], 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(c.fogColour[2], 0x33 / 255.0f);
    EXPECT_EQ(c.alphaTestEnable, 1);
    EXPECT_FLOAT_EQ(c.alphaRef, 0.2f);
}

TEST_F(StateObjectsTest, FogMixesByViewDepth)
{
    // The 2-D camera sits 16000 units in front of the z = 0 plane.
    struct Case {
        int start, end;
        uint32_t expected;
    };
    const Case cases[] = {{0, 16000, kBlue}, {16000, 32000, kRed}, {8000, 24000, 0xFF800080}, {20000, 20000, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        GR_SetFog(true, 0xFF0000, c.start, c.end);
        Quad16(0, 0, 8, 8, kRed);
        const uint32_t pixel = Pixels()[0];
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(int(Channel(pixel, channel)), int(Channel(c.expected, channel)), 1) << channel;
    }
}

TEST_F(StateObjectsTest, AlphaTestDiscardsPixelsAtOrBelowTheReference)
{
    struct Case {
        uint32_t alpha;
        bool drawn;
    };
    const Case cases[] = {{0x7F, false}, {0x80, false}, {0x81, true}};
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
    g_RenderStateManager.SetRenderState(RS_ALPHATESTENABLE, 1);
    g_RenderStateManager.SetRenderState(RS_ALPHATESTREF, 0x80);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        Bind(target);
        Quad16(0, 0, 8, 8, (c.alpha << 24) | 0xFF);
        EXPECT_EQ(Pixels()[0], c.drawn ? ((c.alpha << 24) | 0xFF) : kBlack);
    }
}

TEST_F(StateObjectsTest, RestoredBlockIsSentAgain)
{
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
    DrawSomething();
    g_StateManager.SaveBlock();
    g_StateManager.SetRenderState(RS_BLENDENABLE, 1);
    g_StateManager.SetRenderState(RS_CULLMODE, 2);
    DrawSomething();
    g_StateManager.RestoreBlock();
    EXPECT_EQ(g_StateManager.Dirty() & (DIRTY_BLEND | DIRTY_RASTERIZER), uint32_t(DIRTY_BLEND | DIRTY_RASTERIZER));
    EXPECT_EQ(g_StateManager.Dirty() & (DIRTY_TRANSFORM | DIRTY_LIGHTING), 0u);
    DrawSomething();
    EXPECT_FALSE(g_StateManager.CurrentBlendState()->GetDesc().RenderTarget[0].BlendEnable);
    EXPECT_EQ(g_StateManager.CurrentRasterizerState()->GetDesc().CullMode, GPU_CULL_NONE);
}

} // namespace
