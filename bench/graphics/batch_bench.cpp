// The vertex batch's frame cost: 10,000 sprite quads (six 24-byte vertices
// each, one texture) submitted and flushed into one frame, then the frame's
// end, on the GPU device layer. A 1 x 1 read-back per frame waits for the
// GPU so that the figure includes drawing. Runs on SDL's offscreen driver
// (Mesa's software rasterizer) when no other is set.
#include "engine/graphics/gpu_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/vertex_batch.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_device.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kSprites = 10000;
constexpr int kTargetSize = 256;

struct Rig {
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

    ~Rig()
    {
        if (backend) {
            GR_SetBackend(nullptr);
            Texture_FreeDefaults();
            backend.reset();
        }
    }
};

// 4 x 4 sprites on a 64 x 64 grid over the target, as a sprite drawer writes them.
void SubmitSprites(CTexture* texture)
{
    for (int i = 0; i < kSprites; ++i) {
        const float x = float((i % 64) * 4), y = float((i / 64 % 64) * 4);
        auto* v = static_cast<VertexTextured*>(GR_Batch_AllocVerts(PR_TRIANGLELIST, texture, VF_TEXTURED, 6));
        const uint32_t colour = 0xFFFFFFFFu;
        v[0] = {0, 0, colour, x, y, 0};
        v[1] = {1, 0, colour, x + 4, y, 0};
        v[2] = {0, 1, colour, x, y + 4, 0};
        v[3] = v[2];
        v[4] = v[1];
        v[5] = {1, 1, colour, x + 4, y + 4, 0};
    }
}

void BM_BatchSpriteFrame(benchmark::State& state)
{
    Rig rig;
    if (!rig.Init()) {
        state.SkipWithError("no GPU device");
        return;
    }
    CTexture* texture = Texture_GetDefault();
    for (auto _ : state) {
        SubmitSprites(texture);
        GR_Batch_Flush();
        GR_Batch_EndFrame();
        rig.WaitForGpu();
    }
    state.counters["sprites/s"] = benchmark::Counter(double(kSprites), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["draws/frame"] =
        benchmark::Counter(double(GR_Batch_Statistics().batchesDrawn) / double(state.iterations()));
}
BENCHMARK(BM_BatchSpriteFrame)->Unit(benchmark::kMicrosecond);

} // namespace
