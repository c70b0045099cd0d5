// Start-up of the GPU device layer on the offscreen driver, the display
// report the start-up check reads, the swap chain, and refusals of bad input.
#include "tests/platform/gpu/gpu_test_rig.h"

namespace {

TEST(GpuDisplayTest, TwentyFourBitModesCountAsThirtyTwo)
{
    struct Case {
        const char* name;
        uint32_t format;
        int bits;
    };
    const Case cases[] = {
        {"XRGB8888 (offscreen driver)", SDL_PIXELFORMAT_RGB888, 32},
        {"ARGB8888", SDL_PIXELFORMAT_ARGB8888, 32},
        {"packed RGB24", SDL_PIXELFORMAT_RGB24, 32},
        {"RGB565", SDL_PIXELFORMAT_RGB565, 16},
        {"RGB555", SDL_PIXELFORMAT_RGB555, 15},
        {"indexed", SDL_PIXELFORMAT_INDEX8, 8},
        {"unknown", SDL_PIXELFORMAT_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GpuDisplay_BitsPerPixelOfFormat(c.format), c.bits) << c.name;
}

TEST_F(GpuTest, StartsOnTheOffscreenDriverAndPassesTheColourDepthCheck)
{
    const int bits = GpuDisplay_GetBitsPerPixel();
    EXPECT_TRUE(bits == 16 || bits == 32) << bits;
    int width = 0, height = 0;
    EXPECT_TRUE(GpuDisplay_GetDesktopSize(&width, &height));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);

    const GpuAdapterDesc& adapter = m_device->GetAdapterDesc();
    EXPECT_FALSE(adapter.Description.empty());
    const bool software = adapter.Description.find("llvmpipe") != std::string::npos ||
                          adapter.Description.find("softpipe") != std::string::npos;
    EXPECT_EQ(m_device->GetDriverType() == GPU_DRIVER_TYPE_WARP, software);
    EXPECT_GE(m_device->GetFeatureLevel(), GPU_FEATURE_LEVEL_10_0);
}

TEST_F(GpuTest, SwapChainPresentsAndReportsTheSwapInterval)
{
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window(MakeWindow(32, 24), SDL_DestroyWindow);
    GpuSwapChainDesc desc;
    desc.OutputWindow = window.get();
    std::unique_ptr<GpuSwapChain> swapChain;
    ASSERT_EQ(m_device->CreateSwapChain(desc, &swapChain), GPU_OK);
    GpuSwapChainDesc made;
    ASSERT_EQ(swapChain->GetDesc(&made), GPU_OK);
    EXPECT_EQ(made.Width, 32u);  // 0 took the window's drawable size
    EXPECT_EQ(made.Height, 24u);

    for (uint32_t interval : {1u, 0u, 1u}) {
        SCOPED_TRACE(interval);
        EXPECT_EQ(swapChain->Present(interval, 0), GPU_OK);
        EXPECT_EQ(swapChain->SwapIntervalHonoured(), SDL_GL_GetSwapInterval() == int(interval));
    }
    EXPECT_EQ(swapChain->Present(5, 0), GPU_E_INVALIDARG);

    // Direct3D refuses to resize while the back buffer is viewed.
    GpuTexture2D* backBuffer = nullptr;
    ASSERT_EQ(swapChain->GetBuffer(0, &backBuffer), GPU_OK);
    std::unique_ptr<GpuRenderTargetView> view;
    ASSERT_EQ(m_device->CreateRenderTargetView(backBuffer, nullptr, &view), GPU_OK);
    EXPECT_EQ(swapChain->ResizeBuffers(2, 16, 16, GPU_FORMAT_UNKNOWN, 0), GPU_ERROR_INVALID_CALL);
    view.reset();
    EXPECT_EQ(swapChain->ResizeBuffers(2, 16, 12, GPU_FORMAT_UNKNOWN, 0), GPU_OK);
    ASSERT_EQ(swapChain->GetBuffer(0, &backBuffer), GPU_OK);
    EXPECT_EQ(backBuffer->GetDesc().Width, 16u);
    EXPECT_EQ(backBuffer->GetDesc().Height, 12u);
}

TEST_F(GpuTest, MultisampleQualityLevelsFollowTheFormat)
{
    uint32_t levels = 0;
    EXPECT_EQ(m_device->CheckMultisampleQualityLevels(GPU_FORMAT_R8G8B8A8_UNORM, 1, &levels), GPU_OK);
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(m_device->CheckMultisampleQualityLevels(GPU_FORMAT_R8G8B8A8_UNORM, 3, &levels), GPU_OK);
    EXPECT_EQ(levels, 0u);  // not a power of two
    EXPECT_EQ(m_device->CheckMultisampleQualityLevels(GPU_FORMAT_R8G8B8A8_UNORM, 64, &levels), GPU_OK);
    EXPECT_EQ(levels, 0u);
    EXPECT_EQ(m_device->CheckMultisampleQualityLevels(GPU_FORMAT_BC1_UNORM, 4, &levels), GPU_OK);
    EXPECT_EQ(levels, 0u);
    EXPECT_EQ(m_device->CheckMultisampleQualityLevels(GPU_FORMAT_UNKNOWN, 4, &levels), GPU_E_INVALIDARG);
}

TEST_F(GpuTest, ShaderMistakesAreRefusedWithALog)
{
    struct Case {
        const char* name;
        const char* source;
        GpuShaderBinding binding;
        bool vertex;
    };
    const Case cases[] = {
        {"syntax error", "#version 330 core\nvoid main() { gl_Position = vec4(1.0) }\n", {}, true},
        {"uniform block without a slot",
         "#version 330 core\nlayout(std140) uniform Params { vec4 offset; };\n"
         "void main() { gl_Position = offset; }\n",
         {"Other", nullptr, 0},
         true},
        {"constant-buffer slot out of range",
         "#version 330 core\nlayout(std140) uniform Params { vec4 offset; };\n"
         "void main() { gl_Position = offset; }\n",
         {"Params", nullptr, 14},
         true},
        {"loose uniform",
         "#version 330 core\nuniform vec4 offset;\nvoid main() { gl_Position = offset; }\n",
         {},
         true},
        {"sampler without a slot",
         "#version 330 core\nuniform sampler2D image;\nout vec4 result;\n"
         "void main() { result = texture(image, vec2(0.5)); }\n",
         {},
         false},
        {"matrix vertex input",
         "#version 330 core\nin mat4 WORLD;\nvoid main() { gl_Position = WORLD[0]; }\n",
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GpuShaderDesc desc{c.source, 0, c.binding.Name != nullptr ? &c.binding : nullptr,
                                 c.binding.Name != nullptr ? 1u : 0u};
        GpuResult result;
        if (c.vertex) {
            std::unique_ptr<GpuVertexShader> shader;
            result = m_device->CreateVertexShader(desc, &shader);
            EXPECT_EQ(shader, nullptr);
        } else {
            std::unique_ptr<GpuPixelShader> shader;
            result = m_device->CreatePixelShader(desc, &shader);
            EXPECT_EQ(shader, nullptr);
        }
        EXPECT_EQ(result, GPU_E_INVALIDARG);
        EXPECT_FALSE(m_device->GetShaderLog().empty());
    }
}

TEST_F(GpuTest, InputLayoutMustFeedEveryVertexInput)
{
    struct Case {
        const char* name;
        GpuInputElementDesc elements[2];
        uint32_t count;
        GpuResult expected;
    };
    // kTexturedVs reads POSITION and TEXCOORD (the latter only into an output).
    const Case cases[] = {
        {"both fed, any case",
         {{"position", 0, GPU_FORMAT_R32G32B32_FLOAT, 0, 0, GPU_INPUT_PER_VERTEX_DATA, 0},
          {"TexCoord", 0, GPU_FORMAT_R32G32_FLOAT, 0, GPU_APPEND_ALIGNED_ELEMENT, GPU_INPUT_PER_VERTEX_DATA,
           0}},
         2,
         GPU_OK},
        {"input read only into an output is missing",
         {{"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT, 0, 0, GPU_INPUT_PER_VERTEX_DATA, 0}, {}},
         1,
         GPU_E_INVALIDARG},
        {"wrong semantic index",
         {{"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT, 0, 0, GPU_INPUT_PER_VERTEX_DATA, 0},
          {"TEXCOORD", 1, GPU_FORMAT_R32G32_FLOAT, 0, 12, GPU_INPUT_PER_VERTEX_DATA, 0}},
         2,
         GPU_E_INVALIDARG},
        {"instanced data",
         {{"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT, 0, 0, GPU_INPUT_PER_INSTANCE_DATA, 1},
          {"TEXCOORD", 0, GPU_FORMAT_R32G32_FLOAT, 0, 12, GPU_INPUT_PER_VERTEX_DATA, 0}},
         2,
         GPU_E_INVALIDARG},
        {"texture-only format",
         {{"POSITION", 0, GPU_FORMAT_D24_UNORM_S8_UINT, 0, 0, GPU_INPUT_PER_VERTEX_DATA, 0},
          {"TEXCOORD", 0, GPU_FORMAT_R32G32_FLOAT, 0, 12, GPU_INPUT_PER_VERTEX_DATA, 0}},
         2,
         GPU_E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GpuInputLayout> layout;
        EXPECT_EQ(m_device->CreateInputLayout(c.elements, c.count, m_texturedVs.get(), &layout), c.expected);
        EXPECT_EQ(layout != nullptr, c.expected == GPU_OK);
    }
}

TEST_F(GpuTest, DescriptionsTheDesignRefusesAreRefused)
{
    GpuTexture2DDesc texture;
    texture.Width = 4;
    texture.Height = 4;
    texture.Format = GPU_FORMAT_R8G8B8A8_UNORM;
    texture.BindFlags = GPU_BIND_SHADER_RESOURCE;
    struct TextureCase {
        const char* name;
        void (*change)(GpuTexture2DDesc&);
    };
    const TextureCase textureCases[] = {
        {"zero width", [](GpuTexture2DDesc& d) { d.Width = 0; }},
        {"array", [](GpuTexture2DDesc& d) { d.ArraySize = 2; }},
        {"more mips than the chain", [](GpuTexture2DDesc& d) { d.MipLevels = 4; }},
        {"depth format sampled", [](GpuTexture2DDesc& d) { d.Format = GPU_FORMAT_D24_UNORM_S8_UINT; }},
        {"vertex-only format", [](GpuTexture2DDesc& d) { d.Format = GPU_FORMAT_R32G32B32_FLOAT; }},
        {"dynamic texture",
         [](GpuTexture2DDesc& d) {
             d.Usage = GPU_USAGE_DYNAMIC;
             d.CPUAccessFlags = GPU_CPU_ACCESS_WRITE;
         }},
        {"staging with bind flags",
         [](GpuTexture2DDesc& d) {
             d.Usage = GPU_USAGE_STAGING;
             d.CPUAccessFlags = GPU_CPU_ACCESS_READ;
         }},
        {"immutable without data", [](GpuTexture2DDesc& d) { d.Usage = GPU_USAGE_IMMUTABLE; }},
    };
    for (const TextureCase& c : textureCases) {
        GpuTexture2DDesc desc = texture;
        c.change(desc);
        std::unique_ptr<GpuTexture2D> made;
        EXPECT_EQ(m_device->CreateTexture2D(desc, nullptr, &made), GPU_E_INVALIDARG) << c.name;
    }

    GpuBlendDesc blend;
    blend.RenderTarget[0].BlendEnable = true;
    blend.RenderTarget[0].SrcBlendAlpha = GPU_BLEND_SRC_COLOR;  // colour factor on alpha
    std::unique_ptr<GpuBlendState> blendState;
    EXPECT_EQ(m_device->CreateBlendState(blend, &blendState), GPU_E_INVALIDARG);
    blend.RenderTarget[0].SrcBlendAlpha = GPU_BLEND_SRC_ALPHA;
    blend.IndependentBlendEnable = true;
    EXPECT_EQ(m_device->CreateBlendState(blend, &blendState), GPU_E_INVALIDARG);

    GpuBufferDesc constants;
    constants.ByteWidth = 20;  // not a multiple of 16
    constants.BindFlags = GPU_BIND_CONSTANT_BUFFER;
    std::unique_ptr<GpuBuffer> buffer;
    EXPECT_EQ(m_device->CreateBuffer(constants, nullptr, &buffer), GPU_E_INVALIDARG);

    GpuMappedSubresource mapped;
    constants.ByteWidth = 32;
    ASSERT_EQ(m_device->CreateBuffer(constants, nullptr, &buffer), GPU_OK);
    EXPECT_EQ(m_context->Map(buffer.get(), 0, GPU_MAP_WRITE_DISCARD, 0, &mapped),
              GPU_E_INVALIDARG);  // not dynamic
    EXPECT_EQ(m_context->Map(m_vertices.get(), 0, GPU_MAP_READ, 0, &mapped), GPU_E_INVALIDARG);
}

}  // namespace
