// The GPU rig of the graphics benchmarks: a device on SDL's offscreen driver
// (Mesa's software rasterizer) when no other is set, a 256 x 256 render
// target bound with a whole-target viewport and 2-D view area, the graphics
// backend installed with the default textures and states, and a 1 x 1
// read-back that waits for the GPU so that a frame's figure includes
// drawing. One rig at a time; main thread.
#pragma once

#include "engine/graphics/gpu_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/vertex_batch.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_device.h"

#include <cstdlib>
#include <memory>

constexpr int kTargetSize = 256;

struct GpuBenchRig {
    std::unique_ptr<GpuDevice> device;
    std::unique_ptr<GpuTexture2D> target;
    std::unique_ptr<GpuRenderTargetView> view;
    std::unique_ptr<GpuTexture2D> staging;
    std::unique_ptr<GpuGraphicsBackend> backend;

    bool Init()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (GpuFailed(GpuDevice::Create(GpuDeviceDesc{}, &device))) return false;
        GpuTexture2DDesc desc;
        desc.Width = kTargetSize;
        desc.Height = kTargetSize;
        desc.Format = GPU_FORMAT_R8G8B8A8_UNORM;
        desc.BindFlags = GPU_BIND_RENDER_TARGET;
        device->CreateTexture2D(desc, nullptr, &target);
        device->CreateRenderTargetView(target.get(), nullptr, &view);
        desc.Width = desc.Height = 1;
        desc.BindFlags = 0;
        desc.Usage = GPU_USAGE_STAGING;
        desc.CPUAccessFlags = GPU_CPU_ACCESS_READ;
        device->CreateTexture2D(desc, nullptr, &staging);
        if (!view || !staging) return false;
        GpuRenderTargetView* views[] = {view.get()};
        device->GetImmediateContext()->OMSetRenderTargets(1, views, nullptr);

        backend = std::make_unique<GpuGraphicsBackend>(*device);
        GR_SetBackend(backend.get());
        Texture_CreateDefaults(kTargetSize, kTargetSize);
        Texture_RebindStages();
        backend->SetViewport(0, 0, kTargetSize, kTargetSize);
        g_RenderStateManager.ResetDefaults();
        GR_ApplyDefaultStates();
        GR_SetViewArea(0.0f, 0.0f, float(kTargetSize), float(kTargetSize), 0.0f);
        return true;
    }

    void WaitForGpu()
    {
        GpuContext* context = device->GetImmediateContext();
        const GpuBox box{0, 0, 0, 1, 1, 1};
        context->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, target.get(), 0, &box);
        GpuMappedSubresource mapped;
        context->Map(staging.get(), 0, GPU_MAP_READ, 0, &mapped);
        context->Unmap(staging.get(), 0);
    }

    ~GpuBenchRig()
    {
        if (backend) {
            GR_SetBackend(nullptr);
            Texture_FreeDefaults();
            backend.reset();
        }
    }
};

// A size x size sprite quad at (x, y) over the whole texture (six 24-byte
// vertices), as a sprite drawer writes it.
inline void GpuBench_SpriteQuad(CTexture* texture, float x, float y, float size, uint32_t colour)
{
    auto* v = static_cast<VertexTextured*>(GR_Batch_AllocVerts(PR_TRIANGLELIST, texture, VF_TEXTURED, 6));
    v[0] = {0, 0, colour, x, y, 0};
    v[1] = {1, 0, colour, x + size, y, 0};
    v[2] = {0, 1, colour, x, y + size, 0};
    v[3] = v[2];
    v[4] = v[1];
    v[5] = {1, 1, colour, x + size, y + size, 0};
}
