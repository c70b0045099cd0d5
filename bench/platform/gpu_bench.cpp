// The GPU device layer's state binding: what a draw costs when the bound
// state objects are equal to the applied ones (the state-shadow hit the
// renderer relies on) against one whose blend state changes every time.
// Runs on SDL's offscreen driver (Mesa's software rasterizer) when no other is set.
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_device.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Rig {
    std::unique_ptr<GpuDevice> device;
    GpuContext* context = nullptr;
    std::unique_ptr<GpuTexture2D> target;
    std::unique_ptr<GpuRenderTargetView> view;
    std::unique_ptr<GpuVertexShader> vs;
    std::unique_ptr<GpuPixelShader> ps;
    std::unique_ptr<GpuInputLayout> layout;
    std::unique_ptr<GpuBuffer> vertices;
    std::unique_ptr<GpuBlendState> blends[2];

    bool Init()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (GpuFailed(GpuDevice::Create(GpuDeviceDesc{}, &device))) return false;
        context = device->GetImmediateContext();
        GpuTexture2DDesc desc;
        desc.Width = 16;
        desc.Height = 16;
        desc.Format = GPU_FORMAT_R8G8B8A8_UNORM;
        desc.BindFlags = GPU_BIND_RENDER_TARGET;
        device->CreateTexture2D(desc, nullptr, &target);
        device->CreateRenderTargetView(target.get(), nullptr, &view);
        device->CreateVertexShader(
            {"in vec2 POSITION;\nvoid main() { gl_Position = vec4(POSITION, 0.5, 1.0); }\n", 0, nullptr, 0},
            &vs);
        device->CreatePixelShader({"out vec4 result;\nvoid main() { result = vec4(1.0); }\n", 0, nullptr, 0},
                                  &ps);
        const GpuInputElementDesc element{
            "POSITION", 0, GPU_FORMAT_R32G32_FLOAT, 0, 0, GPU_INPUT_PER_VERTEX_DATA, 0};
        device->CreateInputLayout(&element, 1, vs.get(), &layout);
        const float triangle[6] = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
        GpuBufferDesc bufferDesc;
        bufferDesc.ByteWidth = sizeof triangle;
        bufferDesc.BindFlags = GPU_BIND_VERTEX_BUFFER;
        const GpuSubresourceData data{triangle, 0, 0};
        device->CreateBuffer(bufferDesc, &data, &vertices);
        GpuBlendDesc blend;
        blend.RenderTarget[0].BlendEnable = true;
        blend.RenderTarget[0].SrcBlend = GPU_BLEND_SRC_ALPHA;
        blend.RenderTarget[0].DestBlend = GPU_BLEND_INV_SRC_ALPHA;
        device->CreateBlendState(blend, &blends[0]);
        blend.RenderTarget[0].DestBlend = GPU_BLEND_ONE;
        device->CreateBlendState(blend, &blends[1]);
        if (!view || !vs || !ps || !layout || !vertices || !blends[1]) return false;

        GpuRenderTargetView* views[] = {view.get()};
        context->OMSetRenderTargets(1, views, nullptr);
        GpuViewport viewport;
        viewport.Width = 16;
        viewport.Height = 16;
        context->RSSetViewports(1, &viewport);
        context->VSSetShader(vs.get());
        context->PSSetShader(ps.get());
        context->IASetInputLayout(layout.get());
        context->IASetPrimitiveTopology(GPU_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        GpuBuffer* buffer = vertices.get();
        const uint32_t stride = 8, offset = 0;
        context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        return true;
    }
};

void RunDraws(benchmark::State& state, bool toggle)
{
    Rig rig;
    if (!rig.Init()) {
        state.SkipWithError("no GL device");
        return;
    }
    int which = 0;
    for (auto _ : state) {
        if (toggle) which ^= 1;
        rig.context->OMSetBlendState(rig.blends[which].get(), nullptr, 0xFFFFFFFFu);
        rig.context->RSSetState(nullptr);
        rig.context->OMSetDepthStencilState(nullptr, 0);
        rig.context->Draw(3, 0);
    }
    rig.context->Flush();
}

void BM_GpuDrawEqualState(benchmark::State& state)
{
    RunDraws(state, false);
}
BENCHMARK(BM_GpuDrawEqualState);

void BM_GpuDrawChangingBlendState(benchmark::State& state)
{
    RunDraws(state, true);
}
BENCHMARK(BM_GpuDrawChangingBlendState);

}  // namespace
