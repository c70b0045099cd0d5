// Shared fixture of the display and present tests: a real game window with
// the GPU graphics backend installed and the graphics globals reset. The
// display makes its own device on the game window, so the rig's device is
// dropped first: one GL context at a time, as in the game. The rig is kept
// for the SDL video and Mesa that it holds loaded. TearDown shuts the
// display down and puts the previous backend back. Main thread only.
#pragma once

#include "tests/platform/gpu/gpu_test_rig.h"

#include "engine/graphics/display.h"
#include "engine/graphics/gpu_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/present.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/shader_manager.h"
#include "engine/graphics/state_objects.h"
#include "engine/graphics/transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

class GameWindowTest : public GpuTest {
protected:
    // The rig set up, its device dropped, the globals reset and a width x
    // height window made with the backend installed; false (nothing more
    // done) when the rig failed.
    bool OpenGameWindow(int width, int height)
    {
        GpuTest::SetUp();
        if (HasFatalFailure()) return false;
        DropDevice();

        g_RenderStateManager = RenderStateManager{};
        g_GraphicsLayer = GraphicsLayer{};
        g_Transform = TransformState{};
        g_Display = DisplayState{};
        g_Pacing = PacingState{};
        Shader_FreeAll();
        for (int light = 0; light < LIGHT_COUNT; ++light) g_StateManager.EnableLight(light, false);
        g_StateManager.SetAmbient(0xFFFFFFFF);
        window.reset(MakeWindow(width, height));
        backend = std::make_unique<GpuGraphicsBackend>();
        previous = GR_SetBackend(backend.get());
        return true;
    }

    // A size x size game window with the display started on it (its
    // start-up lines kept off the output); false when either failed.
    bool StartDisplay(int size)
    {
        if (!OpenGameWindow(size, size)) return false;
        testing::internal::CaptureStdout();
        const bool started = GR_D3D_Init(window.get(), size, size, 0);
        testing::internal::GetCapturedStdout();
        return started;
    }

    // The size x size back buffer, read through a staging copy, row 0 (the
    // top) first.
    std::vector<uint32_t> BackBufferPixels(int size)
    {
        GpuTexture2D* backBuffer = nullptr;
        EXPECT_EQ(GR_D3D_SwapChain()->GetBuffer(0, &backBuffer), GPU_OK);
        GpuTexture2DDesc desc;
        desc.Width = uint32_t(size);
        desc.Height = uint32_t(size);
        desc.Format = GPU_FORMAT_R8G8B8A8_UNORM;
        desc.Usage = GPU_USAGE_STAGING;
        desc.CPUAccessFlags = GPU_CPU_ACCESS_READ;
        std::unique_ptr<GpuTexture2D> staging;
        EXPECT_EQ(GR_D3D_Device()->CreateTexture2D(desc, nullptr, &staging), GPU_OK);
        std::vector<uint32_t> pixels(size_t(size) * size_t(size));
        GpuContext* context = GR_D3D_Context();
        context->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, backBuffer, 0, nullptr);
        GpuMappedSubresource mapped;
        EXPECT_EQ(context->Map(staging.get(), 0, GPU_MAP_READ, 0, &mapped), GPU_OK);
        for (int row = 0; row < size; ++row)
            std::memcpy(&pixels[size_t(row) * size_t(size)],
                        static_cast<uint8_t*>(mapped.pData) + size_t(row) * mapped.RowPitch, size_t(size) * 4);
        context->Unmap(staging.get(), 0);
        return pixels;
    }

    void TearDown() override
    {
        if (backend) {
            GR_Shutdown();
            Shader_FreeAll();
            GR_SetBackend(previous);
            backend.reset();
        }
        window.reset();
        g_Display = DisplayState{};
        g_Pacing = PacingState{};
        GpuTest::TearDown();
    }

    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window{nullptr, SDL_DestroyWindow};
    std::unique_ptr<GpuGraphicsBackend> backend;
    GraphicsBackend* previous = nullptr;
};
