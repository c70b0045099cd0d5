#include "engine/graphics/graphics_layer.h"

#include "engine/graphics/graphics_services.h"
#include "tests/engine/graphics/graphics_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>

namespace {

using GraphicsLayerTest = GraphicsFixture;

// Position of the first log entry equal to `entry` at or after `from`; -1 when absent.
int IndexOf(const std::vector<std::string>& log, const std::string& entry, int from = 0)
{
    for (int i = from; i < static_cast<int>(log.size()); ++i) {
        if (log[i] == entry) return i;
    }
    return -1;
}

// Sampler states handed to the device-state block (only a full apply sends them).
int SamplerCalls(const FakeGraphicsBackend& fake)
{
    return static_cast<int>(std::count_if(fake.stateCalls.begin(), fake.stateCalls.end(),
                                          [](const auto& call) { return call.sampler >= 0; }));
}

TEST_F(GraphicsLayerTest, BlendModesSetColourAndAlphaFactors)
{
    struct Case {
        int mode;
        int32_t source, destination;
    };
    const Case cases[] = {{0, 5, 6}, {1, 5, 2}, {2, 5, 4}, {3, 1, 4}, {7, 5, 6}, {-1, 5, 6}};
    for (const Case& c : cases) {
        GR_SetBlendMode(BLEND_SUBTRACT == c.mode ? BLEND_ADD : BLEND_SUBTRACT);
        GR_SetBlendMode(c.mode);
        const RenderStateManager& rs = g_RenderStateManager;
        EXPECT_EQ(rs.GetRenderState(RS_SRCBLEND), c.source) << c.mode;
        EXPECT_EQ(rs.GetRenderState(RS_SRCBLENDALPHA), c.source) << c.mode;
        EXPECT_EQ(rs.GetRenderState(RS_DESTBLEND), c.destination) << c.mode;
        EXPECT_EQ(rs.GetRenderState(RS_DESTBLENDALPHA), c.destination) << c.mode;
    }
}

TEST_F(GraphicsLayerTest, InterpolationAndRepeatWriteEverySampler)
{
    const RenderStateManager& rs = g_RenderStateManager;
    for (bool on : {false, true}) {
        GR_SetInterpolation(on);
        GR_SetTextureRepeat(on);
        EXPECT_EQ(GR_GetInterpolation(), on);
        for (int s = 0; s < SAMPLER_COUNT; ++s) {
            EXPECT_EQ(rs.GetSamplerState(s, SS_MAGFILTER), on ? 1 : 0) << s;
            EXPECT_EQ(rs.GetSamplerState(s, SS_MINFILTER), on ? 1 : 0) << s;
            EXPECT_EQ(rs.GetSamplerState(s, SS_ADDRESSU), on ? 0 : 1) << s;
            EXPECT_EQ(rs.GetSamplerState(s, SS_ADDRESSV), on ? 0 : 1) << s;
            EXPECT_EQ(g_GraphicsLayer.repeat[s], on) << s;
        }
    }
}

TEST_F(GraphicsLayerTest, FogSetsItsStatesAndDisablingLeavesTheRest)
{
    const RenderStateManager& rs = g_RenderStateManager;
    GR_SetFog(true, 0x00ABCDEF, 10, 20);
    EXPECT_EQ(rs.GetRenderState(RS_FOGENABLE), 1);
    EXPECT_EQ(rs.GetRenderState(RS_FOGTABLEMODE), 3);
    EXPECT_EQ(static_cast<uint32_t>(rs.GetRenderState(RS_FOGCOLOR)), 0xFFABCDEFu);
    EXPECT_EQ(rs.GetRenderState(RS_FOGSTART), std::bit_cast<int32_t>(10.0f));
    EXPECT_EQ(rs.GetRenderState(RS_FOGEND), std::bit_cast<int32_t>(20.0f));
    EXPECT_TRUE(g_GraphicsLayer.fogEnabled);

    GR_SetFog(false, 0x123456, 1, 2);
    EXPECT_EQ(rs.GetRenderState(RS_FOGENABLE), 0);
    EXPECT_EQ(rs.GetRenderState(RS_FOGEND), std::bit_cast<int32_t>(20.0f));
    EXPECT_FALSE(g_GraphicsLayer.fogEnabled);
}

TEST_F(GraphicsLayerTest, DepthTestStateFollowsThe3DFlagAndTheZTestFlag)
{
    const RenderStateManager& rs = g_RenderStateManager;
    GR_SetZTest(true);
    EXPECT_EQ(rs.GetRenderState(RS_ZTESTENABLE), 0); // 2-D: no depth test

    EXPECT_TRUE(GR_SetDepthTest(true));
    EXPECT_EQ(fake.Count("FlushBatch"), 1);
    EXPECT_TRUE(g_GraphicsLayer.is3D);
    EXPECT_TRUE(g_GraphicsLayer.perspective);
    EXPECT_EQ(rs.GetRenderState(RS_ZTESTENABLE), 1);

    GR_SetDepthTest(true); // unchanged flag: no flush
    EXPECT_EQ(fake.Count("FlushBatch"), 1);
    GR_SetZTest(false);
    EXPECT_EQ(rs.GetRenderState(RS_ZTESTENABLE), 0);

    GR_SetLighting(true);
    EXPECT_EQ(rs.GetRenderState(RS_LIGHTING), 1);
}

TEST_F(GraphicsLayerTest, ViewBoundsCoverTheTurnedViewArea)
{
    struct Case {
        const char* name;
        float x, y, w, h, angle;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {"unturned: margin 0.999", 10, 20, 200, 100, 0, 9.001f, 19.001f, 210.999f, 120.999f},
        {"below the angle threshold", 0, 0, 200, 100, 0.0009f, -0.999f, -0.999f, 200.999f,
         100.999f},
        {"90 degrees swaps the extents", 0, 0, 200, 100, 90, 50, -50, 150, 150},
        {"-90 degrees likewise", 0, 0, 200, 100, -90, 50, -50, 150, 150},
        {"180 degrees keeps them", 0, 0, 200, 100, 180, 0, 0, 200, 100},
    };
    for (const Case& c : cases) {
        GR_SetViewArea(c.x, c.y, c.w, c.h, c.angle);
        const float* b = g_GraphicsLayer.viewBounds;
        EXPECT_NEAR(b[0], c.left, 1e-3f) << c.name;
        EXPECT_NEAR(b[1], c.top, 1e-3f) << c.name;
        EXPECT_NEAR(b[2], c.right, 1e-3f) << c.name;
        EXPECT_NEAR(b[3], c.bottom, 1e-3f) << c.name;
    }
}

TEST_F(GraphicsLayerTest, ViewArea2DMapsTheRectangleToClipSpaceWithYDown)
{
    GR_SetViewArea(100, 50, 480, 270, 0);
    EXPECT_TRUE(g_GraphicsLayer.projectionOrtho);
    EXPECT_EQ(g_GraphicsLayer.projectionNear, 1.0f);
    EXPECT_EQ(g_GraphicsLayer.projectionFar, 32000.0f);
    Matrix wvp;
    GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, wvp);
    const Vec4 topLeft = TransformPoint(wvp, 100, 50, 0);
    const Vec4 bottomRight = TransformPoint(wvp, 580, 320, 0);
    EXPECT_NEAR(topLeft.x, -1.0f, 1e-5f);
    EXPECT_NEAR(topLeft.y, 1.0f, 1e-5f);
    EXPECT_NEAR(bottomRight.x, 1.0f, 1e-5f);
    EXPECT_NEAR(bottomRight.y, -1.0f, 1e-5f);
    EXPECT_NEAR(topLeft.z, 15999.0f / 31999.0f, 1e-6f);
    EXPECT_FLOAT_EQ(topLeft.w, 1.0f);

    // Turned by 90 degrees, the area's top-right corner shows at the top left.
    GR_SetViewArea(0, 0, 200, 200, 90);
    GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, wvp);
    const Vec4 turned = TransformPoint(wvp, 200, 0, 0);
    EXPECT_NEAR(turned.x, -1.0f, 1e-5f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-5f);
}

TEST_F(GraphicsLayerTest, ViewArea3DUsesPerspectiveOrUpwardOrtho)
{
    GR_SetDepthTest(true);
    GR_SetViewArea(0, 0, 400, 300, 0);
    EXPECT_FALSE(g_GraphicsLayer.projectionOrtho);
    Matrix wvp;
    GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, wvp);
    // The eye sits one view width back: the z = 0 plane fills the view.
    Vec4 corner = TransformPoint(wvp, 400, 300, 0);
    EXPECT_NEAR(corner.x / corner.w, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y / corner.w, 1.0f, 1e-5f);

    GR_SetPerspectiveFlag(false);
    GR_SetViewArea(0, 0, 400, 300, 0);
    EXPECT_TRUE(g_GraphicsLayer.projectionOrtho);
    GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, wvp);
    corner = TransformPoint(wvp, 400, 300, 0);
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f); // +h in 3-D: y grows upwards
}

TEST_F(GraphicsLayerTest, CullRectIsTheViewBoundsThroughTheInverseWorld)
{
    struct Case {
        const char* name;
        Matrix world;
        int left, top, right, bottom;
    };
    Matrix moved, scaled, singular;
    Matrix_SetTranslation(moved, 100, 50, 0);
    scaled = MatrixFrom({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    singular = MatrixFrom({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 5, 7, 0, 1});
    Matrix identity;
    Matrix_SetIdentity(identity);
    const Case cases[] = {
        {"identity: margins truncate toward zero", identity, 0, 0, 480, 270},
        {"moved world", moved, -100, -50, 380, 220},
        {"scaled world", scaled, 0, 0, 240, 135},
        {"singular world is used as it is", singular, 5, 7, 5, 7},
    };
    for (const Case& c : cases) {
        GR_SetMatrix(MATRIX_WORLD, c.world);
        GR_SetViewArea(0, 0, 480, 270, 0);
        GR_UpdateCullRect();
        const int* r = g_GraphicsLayer.cullRect;
        EXPECT_EQ(r[0], c.left) << c.name;
        EXPECT_EQ(r[1], c.top) << c.name;
        EXPECT_EQ(r[2], c.right) << c.name;
        EXPECT_EQ(r[3], c.bottom) << c.name;
    }

    // Not stale: a world change alone does not move the rectangle until marked.
    GR_SetMatrix(MATRIX_WORLD, moved);
    GR_UpdateCullRect();
    EXPECT_EQ(g_GraphicsLayer.cullRect[0], 5);
    GR_MarkCullRectDirty();
    GR_UpdateCullRect();
    EXPECT_EQ(g_GraphicsLayer.cullRect[0], -100);
}

TEST_F(GraphicsLayerTest, InitRefusesColourDepthsOtherThan16And32)
{
    struct Case {
        int depth;
        bool starts;
    };
    const Case cases[] = {{16, true}, {32, true}, {24, false}, {8, false}, {0, false}};
    for (const Case& c : cases) {
        fake.log.clear();
        fake.ready = false;
        fake.colourDepth = c.depth;
        testing::internal::CaptureStdout();
        const bool started = GR_D3D_Init(nullptr, 640, 480, 0);
        const std::string message = testing::internal::GetCapturedStdout();
        EXPECT_EQ(started, c.starts) << c.depth;
        EXPECT_EQ(fake.Count("InitDisplay 640x480 0"), c.starts ? 1 : 0) << c.depth;
        EXPECT_EQ(message,
                  c.starts ? ""
                           : "This program requires 16-bit (High Color) or 32-bit (Full Color) "
                             "mode. Please change this in your display properties and run "
                             "again.\n")
            << c.depth;
    }
}

TEST_F(GraphicsLayerTest, InitBringsUpDisplayStatesViewAndWhiteTexture)
{
    fake.ready = false;
    fake.interpolation = false;
    g_RenderStateManager.SetRenderState(RS_CULLMODE, 2);
    ASSERT_TRUE(GR_D3D_Init(nullptr, 800, 1000, 5));

    // The screen size is clamped to the frame buffer before the display starts.
    int width = 0, height = 0;
    GR_GetScreenSize(width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 768);

    const std::vector<std::string>& log = fake.log;
    const int init = IndexOf(log, "InitDisplay 800x768 5");
    const int freeTable = IndexOf(log, "FreeTextureTable", init);
    const int defaults = IndexOf(log, "SetDeviceStateDefaults", freeTable);
    const int viewport = IndexOf(log, "SetViewport 0 0 640 480", defaults);
    const int overlay = IndexOf(log, "InitOverlayTiming", viewport);
    const int white = IndexOf(log, "AddTextureFromPixels 1x1 FFFFFFFF", overlay);
    EXPECT_EQ(init, 0);
    EXPECT_GT(freeTable, init);
    EXPECT_GT(defaults, freeTable);
    EXPECT_GT(viewport, defaults);
    EXPECT_GT(overlay, viewport);
    EXPECT_GT(white, overlay);
    EXPECT_EQ(g_GraphicsLayer.whiteTextureSlot, fake.nextTextureSlot);

    // Every state is back at its default (interpolation from the game's
    // setting) and on the device: nothing is left dirty.
    const RenderStateManager& rs = g_RenderStateManager;
    EXPECT_EQ(rs.GetRenderState(RS_CULLMODE), 0);
    EXPECT_EQ(rs.GetSamplerState(5, SS_MAGFILTER), 0);
    EXPECT_EQ(rs.AnyDirty(), 0u);
    EXPECT_EQ(SamplerCalls(fake), SAMPLER_COUNT * SS_COUNT);
    EXPECT_EQ(g_GraphicsLayer.viewArea[2], 640.0f);
    EXPECT_EQ(g_GraphicsLayer.viewArea[3], 480.0f);

    // A second start-up keeps the white texture it has.
    GR_D3D_Init(nullptr, 800, 600, 5);
    EXPECT_EQ(fake.Count("AddTextureFromPixels 1x1 FFFFFFFF"), 1);
}

TEST_F(GraphicsLayerTest, ApplyDefaultStatesKeepsFogAndDepthFlags)
{
    GR_SetDepthTest(true);
    GR_SetFog(true, 0x00102030, 100, 70000);
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
    g_RenderStateManager.ApplyDirty();
    fake.stateCalls.clear();

    GR_ApplyDefaultStates();
    const RenderStateManager& rs = g_RenderStateManager;
    EXPECT_EQ(rs.GetRenderState(RS_BLENDENABLE), 1);
    EXPECT_EQ(rs.GetRenderState(RS_ZTESTENABLE), 1);
    EXPECT_EQ(rs.GetRenderState(RS_FOGENABLE), 1);
    EXPECT_EQ(rs.GetRenderState(RS_FOGSTART), std::bit_cast<int32_t>(100.0f));
    // Fog distances go through 16-bit integers: 70000 wraps to 4464.
    EXPECT_EQ(rs.GetRenderState(RS_FOGEND), std::bit_cast<int32_t>(4464.0f));
    EXPECT_EQ(fake.stateCalls.size(), static_cast<size_t>(RS_COUNT + SAMPLER_COUNT * SS_COUNT));
    EXPECT_LT(IndexOf(fake.log, "SetBatchTextureStage 0"), IndexOf(fake.log, "ClearTextureStage 0"));

    // Without a device nothing happens.
    fake.ready = false;
    fake.log.clear();
    fake.stateCalls.clear();
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
    GR_ApplyDefaultStates();
    EXPECT_TRUE(fake.log.empty());
    EXPECT_TRUE(fake.stateCalls.empty());
    EXPECT_EQ(rs.GetRenderState(RS_BLENDENABLE), 0);
}

TEST_F(GraphicsLayerTest, ResetReappliesRequestedStatesOrTheLayerDefaults)
{
    struct Case {
        const char* name;
        bool version2;
        bool displayResets;
        bool result;
        int32_t blendEnableAfter;
    };
    const Case cases[] = {
        {"old format: the layer's defaults come back", false, true, true, 1},
        {"new format: requested states survive", true, true, true, 0},
        {"display reset fails", false, false, false, 0},
    };
    const bool savedFlag = Game_Version2Flag;
    for (const Case& c : cases) {
        g_RenderStateManager.ResetDefaults();
        g_RenderStateManager.ApplyDirty();
        g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
        g_RenderStateManager.SetRenderState(RS_SRCBLEND, 1);
        fake.log.clear();
        fake.stateCalls.clear();
        fake.resetResult = c.displayResets;
        Game_Version2Flag = c.version2;

        EXPECT_EQ(GR_ResetGraphics(), c.result) << c.name;
        const RenderStateManager& rs = g_RenderStateManager;
        EXPECT_EQ(rs.GetRenderState(RS_BLENDENABLE), c.blendEnableAfter) << c.name;
        EXPECT_EQ(rs.GetRenderState(RS_SRCBLEND), 1) << c.name;
        EXPECT_EQ(IndexOf(fake.log, "ReleaseSurfaceTextures"), 0) << c.name;
        EXPECT_EQ(IndexOf(fake.log, "ResetDisplay"), 1) << c.name;
        EXPECT_EQ(SamplerCalls(fake), c.result ? SAMPLER_COUNT * SS_COUNT : 0) << c.name;
        EXPECT_EQ(rs.AnyDirty() == 0, c.result) << c.name;
    }
    Game_Version2Flag = savedFlag;
}

TEST_F(GraphicsLayerTest, ShutdownReleasesInOrderAndForgetsTheWhiteTexture)
{
    g_GraphicsLayer.whiteTextureSlot = 3;
    GR_Shutdown();
    const std::vector<std::string> expected = {"FreeTexture 3", "ReleaseSurfaceTextures",
                                               "FreeVertexBuffers", "ShutdownDisplay"};
    EXPECT_EQ(fake.log, expected);
    EXPECT_EQ(g_GraphicsLayer.whiteTextureSlot, -1);
    fake.log.clear();
    GR_Shutdown();
    EXPECT_EQ(fake.Count("FreeTexture 3"), 0);
}

TEST_F(GraphicsLayerTest, ScreenSizeIsClampedAndOnlyAChangeResetsTheView)
{
    GR_SetScreenSize(2000, 300);
    int width = 0, height = 0;
    GR_GetScreenSize(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 300);
    EXPECT_EQ(fake.Count("SetViewport 0 0 1024 300"), 1);
    EXPECT_EQ(g_GraphicsLayer.viewArea[2], 1024.0f);
    EXPECT_LT(IndexOf(fake.log, "FlushBatch"), IndexOf(fake.log, "SetViewport 0 0 1024 300"));

    fake.log.clear();
    GR_SetScreenSize(1024, 300);
    GR_SetScreenSize(1500, 300); // clamps to the same size
    EXPECT_TRUE(fake.log.empty());
}

TEST_F(GraphicsLayerTest, ViewportNeedsADeviceAndFlushesFirst)
{
    fake.ready = false;
    GR_SetViewport(1, 2, 3, 4);
    EXPECT_TRUE(fake.log.empty());
    EXPECT_EQ(g_GraphicsLayer.viewport[2], 0);

    fake.ready = true;
    GR_SetViewport(1, 2, 3, 4);
    EXPECT_EQ(fake.log, (std::vector<std::string>{"FlushBatch", "SetViewport 1 2 3 4"}));
    const int expected[4] = {1, 2, 3, 4};
    EXPECT_TRUE(std::equal(expected, expected + 4, g_GraphicsLayer.viewport));
}

TEST_F(GraphicsLayerTest, GetPixelReadsOnePixelAfterAFlush)
{
    EXPECT_EQ(GR_GetPixel(5, 6), 0x11223344u);
    EXPECT_EQ(fake.log, (std::vector<std::string>{"FlushBatch", "ReadPixels 5 6"}));
    fake.pixels.clear();
    EXPECT_EQ(GR_GetPixel(5, 6), 0u);

    GR_ApplyPendingWindowSize();
    EXPECT_EQ(fake.log.back(), "ApplyPendingWindowSize");
}

} // namespace
