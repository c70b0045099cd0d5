#include "engine/graphics/display.h"

#include "tests/engine/graphics/game_window_fixture.h"

#include "engine/graphics/gpu_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/present.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/shader_manager.h"
#include "engine/graphics/state_objects.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class DisplayTest : public GameWindowTest {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override { OpenGameWindow(kWidth, kHeight); }

    // Starts the display on the window and returns what it logged.
    std::string Start(int width, int height, uint32_t flags)
    {
        testing::internal::CaptureStdout();
        started = GR_D3D_Init(window.get(), width, height, flags);
        return testing::internal::GetCapturedStdout();
    }

    static uint32_t BackBufferWidth() { return BackBufferDesc().Width; }
    static uint32_t BackBufferHeight() { return BackBufferDesc().Height; }
    static GpuTexture2DDesc BackBufferDesc()
    {
        GpuTexture2D* backBuffer = nullptr;
        if (!GR_D3D_SwapChain() || GpuFailed(GR_D3D_SwapChain()->GetBuffer(0, &backBuffer))) return {};
        return backBuffer->GetDesc();
    }

    bool started = false;
};

// Every size the renderer lays out against, in one line for comparison.
std::string Sizes()
{
    int screenWidth = 0, screenHeight = 0;
    GR_GetScreenSize(screenWidth, screenHeight);
    const CTexture* screen = Texture_GetScreenTarget();
    char text[256];
    std::snprintf(text, sizeof text, "display %dx%d frame %dx%d screen %dx%d target %dx%d", g_Display.displayWidth,
                  g_Display.displayHeight, g_Display.frameBufferWidth, g_Display.frameBufferHeight, screenWidth,
                  screenHeight, screen ? screen->width : -1, screen ? screen->height : -1);
    return text;
}

TEST_F(DisplayTest, StartUpMakesDeviceSwapChainAndScreenTarget)
{
    const std::string log = Start(kWidth, kHeight, START_FLAG_VSYNC | START_FLAG_INTERPOLATE);
    ASSERT_TRUE(started) << log;
    const bool warp = GR_D3D_Device()->GetDriverType() == GPU_DRIVER_TYPE_WARP;
    EXPECT_NE(log.find(warp ? "DirectX11: Using warp device\n" : "DirectX11: Using hardware device\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(GR_HasDevice());
    EXPECT_EQ(BackBufferWidth(), uint32_t(kWidth));
    EXPECT_EQ(BackBufferHeight(), uint32_t(kHeight));
    EXPECT_EQ(BackBufferDesc().Format, GPU_FORMAT_B8G8R8A8_UNORM);
    GpuSwapChainDesc desc;
    GR_D3D_SwapChain()->GetDesc(&desc);
    EXPECT_EQ(desc.BufferCount, 1u);
    EXPECT_EQ(Sizes(), "display 64x48 frame 64x48 screen 64x48 target 64x48");
    EXPECT_EQ(g_GraphicsLayer.viewport[2], kWidth);
    EXPECT_EQ(g_GraphicsLayer.viewport[3], kHeight);
    EXPECT_TRUE(g_Pacing.verticalSync);
    EXPECT_TRUE(backend->InterpolationSetting());
    EXPECT_GE(g_GraphicsLayer.whiteTextureSlot, 0);
    EXPECT_FALSE(g_Display.adapter.Description.empty());

    // With nothing bound the clear reaches the back buffer, which has no
    // depth target.
    const RenderTargetSet targets = backend->CollectClearTargets();
    EXPECT_EQ(targets.colourCount, 1);
    EXPECT_FALSE(targets.hasDepth);
    EXPECT_EQ(targets.width, kWidth);
    EXPECT_EQ(targets.height, kHeight);
}

TEST_F(DisplayTest, ResetAppliesRequestedSizeToEverySize)
{
    Start(kWidth, kHeight, 0);
    ASSERT_TRUE(started);
    g_Pacing.vblankFallback = true;
    g_Display.requestedWidth = 80;
    g_Display.requestedHeight = 60;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(GR_ResetGraphics());
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_NE(log.find("Resizing swap chain...\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Resizing window..."), std::string::npos) << log;
    EXPECT_EQ(BackBufferWidth(), 80u);
    EXPECT_EQ(BackBufferHeight(), 60u);
    GpuSwapChainDesc desc;
    GR_D3D_SwapChain()->GetDesc(&desc);
    EXPECT_EQ(desc.BufferCount, 2u); // the first swap chain had one
    EXPECT_EQ(Sizes(), "display 80x60 frame 80x60 screen 80x60 target 80x60");
    EXPECT_EQ(g_Display.windowedWidth, 80);
    EXPECT_EQ(g_Display.requestedWidth, -1);
    EXPECT_FALSE(g_Pacing.vblankFallback); // every size change re-enables vertical-blank timing
    int w = 0, h = 0;
    SDL_GetWindowSize(window.get(), &w, &h);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, 60);
}

TEST_F(DisplayTest, ResetToTheSameSizeNeitherMovesNorCentres)
{
    Start(kWidth, kHeight, 0);
    ASSERT_TRUE(started);
    SDL_SetWindowPosition(window.get(), 7, 9);
    int x0 = 0, y0 = 0;
    SDL_GetWindowPosition(window.get(), &x0, &y0);
    g_Display.requestedWidth = kWidth;
    g_Display.requestedHeight = kHeight;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(GR_ResetGraphics());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Resizing swap chain...\n"), std::string::npos);
    EXPECT_EQ(log.find("Resizing window..."), std::string::npos) << log;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window.get(), &x, &y);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    EXPECT_EQ(Sizes(), "display 64x48 frame 64x48 screen 64x48 target 64x48");
}

TEST_F(DisplayTest, FullScreenUsesTheScreenSizeAndGivesTheWindowedSizeBack)
{
    int screenWidth = 0, screenHeight = 0;
    ASSERT_TRUE(GpuDisplay_GetDesktopSize(&screenWidth, &screenHeight));
    Start(40, 30, START_FLAG_FULLSCREEN);
    ASSERT_TRUE(started);
    EXPECT_TRUE(GR_D3D_GetFullscreen());
    EXPECT_EQ(g_Display.displayWidth, screenWidth);
    EXPECT_EQ(g_Display.displayHeight, screenHeight);
    EXPECT_EQ(g_Display.frameBufferWidth, screenWidth);
    EXPECT_EQ(BackBufferWidth(), uint32_t(screenWidth));
    EXPECT_EQ(g_Display.savedWidth, 40);

    g_Display.fullscreenWanted = false;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(GR_ResetGraphics());
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(g_Display.fullscreenInEffect);
    EXPECT_EQ(Sizes(), "display 40x30 frame 40x30 screen 40x30 target 40x30");
    EXPECT_EQ(BackBufferWidth(), 40u);
    EXPECT_EQ(g_Display.savedWidth, -1);
}

TEST_F(DisplayTest, ReadPixelsClipsToTheScreenTarget)
{
    Start(8, 8, 0);
    ASSERT_TRUE(started);
    ASSERT_TRUE(GR_BeginScene());
    Draw_Clear(kRed);
    struct Case {
        const char* name;
        int x, y, w, h;
        std::vector<uint32_t> expected; // 0: outside the target
    };
    const uint32_t R = kRed;
    const Case cases[] = {
        {"inside", 3, 3, 2, 1, {R, R}},
        {"over the top-left corner", -1, -1, 2, 2, {0, 0, 0, R}},
        {"over the bottom-right corner", 7, 7, 2, 2, {R, 0, 0, 0}},
        {"left of the target", -2, 0, 2, 1, {}},
        {"below the target", 0, 8, 1, 1, {}},
        {"empty", 0, 0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(backend->ReadPixels(c.x, c.y, c.w, c.h), c.expected) << c.name;
    }
    EXPECT_EQ(GR_GetPixel(5, 6), kRed);
    GR_EndScene(false);
}

TEST_F(DisplayTest, PendingWindowSizeResizesWindowAndScreenWithinFrameBuffer)
{
    Start(kWidth, kHeight, 0);
    ASSERT_TRUE(started);
    g_Display.requestedWidth = 50;
    g_Display.requestedHeight = 100;
    GR_ApplyPendingWindowSize();
    int w = 0, h = 0;
    SDL_GetWindowSize(window.get(), &w, &h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 100);
    int screenWidth = 0, screenHeight = 0;
    GR_GetScreenSize(screenWidth, screenHeight);
    EXPECT_EQ(screenWidth, 50);
    EXPECT_EQ(screenHeight, kHeight); // the frame buffer grows only at the reset
}

TEST_F(DisplayTest, ShutdownReleasesEverythingAndCanStartAgain)
{
    Start(kWidth, kHeight, 0);
    ASSERT_TRUE(started);
    GR_Shutdown();
    EXPECT_FALSE(GR_HasDevice());
    EXPECT_EQ(GR_D3D_Device(), nullptr);
    EXPECT_EQ(GR_D3D_SwapChain(), nullptr);
    EXPECT_FALSE(GR_BeginScene());
    EXPECT_FALSE(GR_EndScene(true));
    Start(32, 16, 0);
    ASSERT_TRUE(started);
    EXPECT_EQ(BackBufferWidth(), 32u);
    EXPECT_EQ(Sizes(), "display 32x16 frame 32x16 screen 32x16 target 32x16");
}

TEST_F(DisplayTest, RecreatedDeviceDrawsAgain)
{
    Start(8, 8, 0);
    ASSERT_TRUE(started);
    testing::internal::CaptureStdout();
    GR_D3D_RecreateDevice();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("DirectX11: Using "), std::string::npos);
    ASSERT_TRUE(GR_HasDevice());
    EXPECT_EQ(BackBufferWidth(), 8u);
    ASSERT_TRUE(GR_BeginScene());
    Draw_Clear(kGreen);
    EXPECT_EQ(GR_GetPixel(1, 1), kGreen);
    GR_EndScene(false);
}

// Without a device: the result check and the anti-aliasing level.
TEST(DisplayCheckTest, ResultCheckNamesTheFileTailAndReportsALostDeviceOnce)
{
    g_Display = DisplayState{};
    struct Case {
        const char* name;
        GpuResult result;
        const char* file;
        const char* expected; // "" when nothing is reported
    };
    const Case cases[] = {
        {"success", GPU_OK, "a/b.cpp", ""},
        {"status code", GPU_STATUS_OCCLUDED, "a/b.cpp", ""},
        {"slash path", GPU_E_FAIL, "src/gfx/draw.cpp",
         "Win32 function failed: HRESULT: 0x80004005\n\nCall: Call at line 12 in file /draw.cpp"},
        {"backslash path", GPU_E_INVALIDARG, "C:\\gfx\\draw.cpp",
         "Win32 function failed: HRESULT: 0x80070057\n\nCall: Call at line 12 in file \\draw.cpp"},
        {"bare name", GPU_E_FAIL, "draw.cpp",
         "Win32 function failed: HRESULT: 0x80004005\n\nCall: Call at line 12 in file draw.cpp"},
        {"device removed", GPU_ERROR_DEVICE_REMOVED, "x/y.cpp",
         "Win32 function failed: HRESULT: 0x887a0005\n\nCall: Call at line 12 in file /y.cpp\nDevice lost - reason: "
         "0x887a0005\n"},
        {"silenced after the loss", GPU_E_FAIL, "x/y.cpp", ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        GR_D3D_CheckHResult(c.result, "Call", c.file, 12);
        const std::string out = testing::internal::GetCapturedStdout();
        if (*c.expected == 0)
            EXPECT_EQ(out, "") << c.name;
        else
            EXPECT_NE(out.find(c.expected), std::string::npos) << c.name << ": " << out;
    }
    EXPECT_TRUE(g_Display.deviceLost);
    g_Display = DisplayState{};
}

TEST(DisplayCheckTest, AntiAliasLevelMustShareABitWithTheSupportedCounts)
{
    g_Display = DisplayState{};
    g_Display.sampleCounts = 2 | 4;
    const struct {
        int level, expected;
    } cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 3}, {4, 4}, {8, 0}, {16, 0}, {32, 0}, {6, 6}};
    for (const auto& c : cases) {
        GR_D3D_SetAALevel(c.level);
        EXPECT_EQ(g_Display.antiAliasLevel, c.expected) << c.level;
    }
    g_Display = DisplayState{};
    Texture_SetSampleCount(0);
}

} // namespace
