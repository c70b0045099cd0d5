// State objects, constant buffers and vertex buffers of the GPU device layer:
// blending as Direct3D computes it, equal state costing no GL call, per-stage
// constant-buffer slots with std140 offsets, and dynamic-buffer map modes.
#include "tests/platform/gpu/gpu_test_rig.h"

#include <functional>

namespace {

void ExpectNear(uint32_t actual, uint32_t expected, uint32_t tolerance)
{
    for (int channel = 0; channel < 4; ++channel) {
        const int difference = int(Channel(actual, channel)) - int(Channel(expected, channel));
        EXPECT_LE(std::abs(difference), int(tolerance))
            << "channel " << channel << std::hex << " of 0x" << actual << ", expected 0x" << expected;
    }
}

GpuRenderTargetBlendDesc Blend(GpuBlend src, GpuBlend dst, GpuBlendOp op, GpuBlend srcAlpha,
                               GpuBlend dstAlpha)
{
    GpuRenderTargetBlendDesc blend;
    blend.BlendEnable = true;
    blend.SrcBlend = src;
    blend.DestBlend = dst;
    blend.BlendOp = op;
    blend.SrcBlendAlpha = srcAlpha;
    blend.DestBlendAlpha = dstAlpha;
    return blend;
}

TEST_F(GpuTest, BlendStateMixesColoursAsTheDesignComputesThem)
{
    GpuRenderTargetBlendDesc redAndAlphaOnly;
    redAndAlphaOnly.RenderTargetWriteMask = GPU_COLOR_WRITE_ENABLE_RED | GPU_COLOR_WRITE_ENABLE_ALPHA;
    struct Case {
        const char* name;
        GpuRenderTargetBlendDesc blend;
        float factor[4];
        uint32_t destination;
        uint32_t source;
        uint32_t expected;
    };
    const Case cases[] = {
        {"source alpha over",
         Blend(GPU_BLEND_SRC_ALPHA, GPU_BLEND_INV_SRC_ALPHA, GPU_BLEND_OP_ADD, GPU_BLEND_ONE,
               GPU_BLEND_INV_SRC_ALPHA),
         {},
         0xFFFF0000,
         0x800000FF,
         0xFF7F0080},
        {"additive",
         Blend(GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_BLEND_OP_ADD, GPU_BLEND_ONE, GPU_BLEND_ONE),
         {},
         0xFF003264,
         0xFF646464,
         0xFF6496C8},
        {"reverse subtract",
         Blend(GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_BLEND_OP_REV_SUBTRACT, GPU_BLEND_ZERO, GPU_BLEND_ONE),
         {},
         0xFF6496C8,
         0x00646464,
         0xFF003264},
        {"max",
         Blend(GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_BLEND_OP_MAX, GPU_BLEND_ONE, GPU_BLEND_ONE),
         {},
         0xFF1EC80A,
         0xFF646464,
         0xFF64C864},
        {"blend factor",
         Blend(GPU_BLEND_BLEND_FACTOR, GPU_BLEND_ZERO, GPU_BLEND_OP_ADD, GPU_BLEND_BLEND_FACTOR,
               GPU_BLEND_ZERO),
         {0.5f, 0.25f, 1.0f, 1.0f},
         0xFF000000,
         0xFFC8C8C8,
         0xFFC83264},
        {"write mask red and alpha", redAndAlphaOnly, {}, 0xFFFF0000, 0xFF00FFFF, 0xFFFF00FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpuTarget target = MakeTarget(4, 4);
        Bind(target, c.destination);
        GpuBlendDesc desc;
        desc.RenderTarget[0] = c.blend;
        std::unique_ptr<GpuBlendState> state;
        ASSERT_EQ(m_device->CreateBlendState(desc, &state), GPU_OK);
        m_context->OMSetBlendState(state.get(), c.factor, 0xFFFFFFFFu);
        Draw(FullQuad(c.source));
        m_context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
        ExpectNear(Read(target.texture)[5], c.expected, 1);
    }
}

TEST_F(GpuTest, RebindingEqualStateMakesNoGlCall)
{
    GpuTarget target = MakeTarget(4, 4, true);
    Bind(target);
    GpuTexture2DDesc textureDesc;
    textureDesc.Width = 1;
    textureDesc.Height = 1;
    textureDesc.Format = GPU_FORMAT_R8G8B8A8_UNORM;
    textureDesc.BindFlags = GPU_BIND_SHADER_RESOURCE;
    const GpuSubresourceData white{&kWhite, 4, 0};
    std::unique_ptr<GpuTexture2D> texture;
    ASSERT_EQ(m_device->CreateTexture2D(textureDesc, &white, &texture), GPU_OK);
    std::unique_ptr<GpuShaderResourceView> view;
    ASSERT_EQ(m_device->CreateShaderResourceView(texture.get(), nullptr, &view), GPU_OK);
    GpuShaderResourceView* views[] = {view.get()};
    m_context->PSSetShaderResources(0, 1, views);
    UseTexturedShaders();

    // For each kind: two objects of equal description and one that differs.
    GpuBlendDesc blendA, blendB;
    blendA.RenderTarget[0] =
        Blend(GPU_BLEND_SRC_ALPHA, GPU_BLEND_INV_SRC_ALPHA, GPU_BLEND_OP_ADD, GPU_BLEND_ONE, GPU_BLEND_ONE);
    blendB.RenderTarget[0] =
        Blend(GPU_BLEND_ONE, GPU_BLEND_ONE, GPU_BLEND_OP_ADD, GPU_BLEND_ONE, GPU_BLEND_ONE);
    GpuDepthStencilDesc depthA, depthB;
    depthB.DepthFunc = GPU_COMPARISON_GREATER;
    GpuRasterizerDesc rasterA, rasterB;
    rasterA.CullMode = GPU_CULL_NONE;
    rasterB.CullMode = GPU_CULL_FRONT;
    GpuSamplerDesc samplerA, samplerB;
    samplerB.Filter = GPU_FILTER_MIN_MAG_MIP_POINT;
    std::unique_ptr<GpuBlendState> blends[3];
    std::unique_ptr<GpuDepthStencilState> depths[3];
    std::unique_ptr<GpuRasterizerState> rasters[3];
    std::unique_ptr<GpuSamplerState> samplers[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(m_device->CreateBlendState(i < 2 ? blendA : blendB, &blends[i]), GPU_OK);
        ASSERT_EQ(m_device->CreateDepthStencilState(i < 2 ? depthA : depthB, &depths[i]), GPU_OK);
        ASSERT_EQ(m_device->CreateRasterizerState(i < 2 ? rasterA : rasterB, &rasters[i]), GPU_OK);
        ASSERT_EQ(m_device->CreateSamplerState(i < 2 ? samplerA : samplerB, &samplers[i]), GPU_OK);
    }
    struct Kind {
        const char* name;
        std::function<void(int)> bind;
    };
    const Kind kinds[] = {
        {"blend", [&](int i) { m_context->OMSetBlendState(blends[i].get(), nullptr, 0xFFFFFFFFu); }},
        {"depth-stencil", [&](int i) { m_context->OMSetDepthStencilState(depths[i].get(), 0); }},
        {"rasterizer", [&](int i) { m_context->RSSetState(rasters[i].get()); }},
        {"sampler",
         [&](int i) {
             GpuSamplerState* sampler = samplers[i].get();
             m_context->PSSetSamplers(0, 1, &sampler);
         }},
    };
    for (const Kind& kind : kinds)
        kind.bind(0);
    Draw(FullQuad(kWhite));

    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const uint64_t before = m_device->TestGlStateChanges();
        kind.bind(0);
        Draw(FullQuad(kWhite));
        EXPECT_EQ(m_device->TestGlStateChanges(), before) << "the same object again";
        kind.bind(1);
        Draw(FullQuad(kWhite));
        EXPECT_EQ(m_device->TestGlStateChanges(), before) << "an object of equal description";
        kind.bind(2);
        Draw(FullQuad(kWhite));
        EXPECT_GT(m_device->TestGlStateChanges(), before) << "a different description";
        kind.bind(0);
        Draw(FullQuad(kWhite));
    }
}

TEST_F(GpuTest, ConstantBuffersBindPerStageSlotsWithStd140Offsets)
{
    const char* vertexSource = R"(#version 330 core
layout(std140) uniform Params { vec4 offset; };
in vec3 POSITION;
void main()
{
    gl_Position = vec4(POSITION, 1.0) + offset;
}
)";
    // The same block name in the pixel stage is a separate binding, as in Direct3D.
    const char* pixelSource = R"(#version 330 core
layout(std140) uniform Params { float scale; vec3 colour; } shade;
out vec4 result;
void main()
{
    result = vec4(shade.colour * shade.scale, 1.0);
}
)";
    const GpuShaderBinding vertexBinding{"Params", nullptr, 1};
    const GpuShaderBinding pixelBinding{"Params", nullptr, 0};
    std::unique_ptr<GpuVertexShader> vs;
    std::unique_ptr<GpuPixelShader> ps;
    ASSERT_EQ(m_device->CreateVertexShader({vertexSource, 0, &vertexBinding, 1}, &vs), GPU_OK)
        << m_device->GetShaderLog();
    ASSERT_EQ(m_device->CreatePixelShader({pixelSource, 0, &pixelBinding, 1}, &ps), GPU_OK)
        << m_device->GetShaderLog();

    GpuBufferDesc desc;
    desc.ByteWidth = 32;
    desc.BindFlags = GPU_BIND_CONSTANT_BUFFER;
    // Vertex slot 1 moves the quad right by 1; slot 0 holds a decoy that would move it down.
    const float shift[8] = {1.0f, 0.0f, 0.0f, 0.0f};
    const float decoy[8] = {0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    const GpuSubresourceData decoyData{decoy, 0, 0};
    std::unique_ptr<GpuBuffer> shiftBuffer, decoyBuffer, shadeBuffer;
    ASSERT_EQ(m_device->CreateBuffer(desc, nullptr, &shiftBuffer), GPU_OK);
    ASSERT_EQ(m_device->CreateBuffer(desc, &decoyData, &decoyBuffer), GPU_OK);
    m_context->UpdateSubresource(shiftBuffer.get(), 0, nullptr, shift, 0, 0);
    // std140: scale at byte 0, the vec3 at byte 16 (Direct3D's packing would put it at 4).
    desc.Usage = GPU_USAGE_DYNAMIC;
    desc.CPUAccessFlags = GPU_CPU_ACCESS_WRITE;
    ASSERT_EQ(m_device->CreateBuffer(desc, nullptr, &shadeBuffer), GPU_OK);
    GpuMappedSubresource mapped;
    ASSERT_EQ(m_context->Map(shadeBuffer.get(), 0, GPU_MAP_WRITE_DISCARD, 0, &mapped), GPU_OK);
    const float shade[8] = {0.5f, 9.0f, 9.0f, 9.0f, 1.0f, 0.0f, 1.0f, 9.0f};
    std::memcpy(mapped.pData, shade, sizeof shade);
    m_context->Unmap(shadeBuffer.get(), 0);

    GpuBuffer* vertexSlots[] = {decoyBuffer.get(), shiftBuffer.get()};
    GpuBuffer* pixelSlots[] = {shadeBuffer.get(), decoyBuffer.get()};
    m_context->VSSetConstantBuffers(0, 2, vertexSlots);
    m_context->PSSetConstantBuffers(0, 2, pixelSlots);
    m_context->VSSetShader(vs.get());
    m_context->PSSetShader(ps.get());
    GpuTarget target = MakeTarget(4, 4);
    Bind(target);
    Draw(Quad(-1.0f, -1.0f, 0.0f, 1.0f, 0.5f, kWhite));
    const std::vector<uint32_t> pixels = Read(target.texture);
    EXPECT_EQ(pixels[0], kBlack);
    ExpectNear(pixels[3], 0xFF800080, 1);
    ExpectNear(pixels[15], 0xFF800080, 1);
}

TEST_F(GpuTest, DynamicBufferAppendsKeepEarlierVertices)
{
    // 144 bytes is six whole vertices (drawn with a first-vertex bias); 152 is not.
    for (uint32_t offset : {144u, 152u}) {
        SCOPED_TRACE(offset);
        GpuTarget target = MakeTarget(4, 4);
        Bind(target);
        Draw(Quad(-1.0f, -1.0f, 0.0f, 1.0f, 0.5f, kRed));
        Draw(Quad(0.0f, -1.0f, 1.0f, 1.0f, 0.5f, kGreen), offset);
        EXPECT_EQ(Picture(Read(target.texture), 4), "\nRRGG\nRRGG\nRRGG\nRRGG");

        // The no-overwrite map left the first six vertices in place.
        Bind(target);
        GpuBuffer* buffer = m_vertices.get();
        const uint32_t stride = sizeof(GpuVertex), start = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &start);
        m_context->Draw(6, 0);
        EXPECT_EQ(Picture(Read(target.texture), 4), "\nRRKK\nRRKK\nRRKK\nRRKK");
    }
}

}  // namespace
