// Test rig for the GPU device layer: a device on SDL's offscreen driver (a
// real GL context on Mesa's software rasterizer), a colour and a textured
// shader pair over one 24-byte vertex, a dynamic vertex buffer, and helpers to
// make render targets, draw quads in clip space and read pixels back through
// a staging texture. Pixels are 0xAABBGGRR (red in the low byte).
#pragma once

#include "tests/gl_leak_check.h"
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_swap_chain.h"

struct GpuVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// A texture render target, or the back buffer of a swap chain on a hidden
// window. Members are declared so that views die before what they view.
struct GpuTarget {
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window{nullptr, SDL_DestroyWindow};
    std::unique_ptr<GpuSwapChain> swapChain;
    std::unique_ptr<GpuTexture2D> owned;
    std::unique_ptr<GpuTexture2D> depth;
    std::unique_ptr<GpuDepthStencilView> depthView;
    std::unique_ptr<GpuRenderTargetView> view;
    GpuTexture2D* texture = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
};

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFFFF0000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

inline uint32_t Channel(uint32_t pixel, int channel)
{
    return (pixel >> (8 * channel)) & 0xFF;
}

inline void ColourToFloats(uint32_t colour, float out[4])
{
    for (int channel = 0; channel < 4; ++channel)
        out[channel] = float(Channel(colour, channel)) / 255.0f;
}

// The image as rows of letters (R, G, B, K black, W white, . anything else),
// so that a failed comparison shows where the pixels went.
inline std::string Picture(const std::vector<uint32_t>& pixels, uint32_t width)
{
    std::string text;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % width == 0) text += '\n';
        switch (pixels[i]) {
        case kRed: text += 'R'; break;
        case kGreen: text += 'G'; break;
        case kBlue: text += 'B'; break;
        case kBlack: text += 'K'; break;
        case kWhite: text += 'W'; break;
        default: {
            char hex[16];
            std::snprintf(hex, sizeof hex, "<%08x>", pixels[i]);
            text += hex;
            break;
        }
        }
    }
    return text;
}

class GpuTest : public ::testing::Test {
protected:
    static constexpr const char* kColourVs = R"(#version 330 core
in vec3 POSITION;
in vec4 COLOR;
out vec4 colour;
void main()
{
    colour = COLOR;
    gl_Position = vec4(POSITION, 1.0);
}
)";
    static constexpr const char* kColourPs = R"(#version 330 core
in vec4 colour;
out vec4 result;
void main()
{
    result = colour;
}
)";
    static constexpr const char* kTexturedVs = R"(#version 330 core
in vec3 POSITION;
in vec2 TEXCOORD;
out vec2 uv;
void main()
{
    uv = TEXCOORD;
    gl_Position = vec4(POSITION, 1.0);
}
)";
    static constexpr const char* kTexturedPs = R"(#version 330 core
uniform sampler2D image;
in vec2 uv;
out vec4 result;
void main()
{
    result = texture(image, uv);
}
)";

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // SDL video and its GL library stay loaded for the whole process, so
        // that leak reports from inside Mesa name their module (tests/lsan.supp).
        static const bool videoStarted =
            SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        Test_MarkGlDriverStarted();
        ASSERT_TRUE(videoStarted) << SDL_GetError();
        ASSERT_EQ(GpuDevice::Create(GpuDeviceDesc{}, &m_device), GPU_OK) << SDL_GetError();
        m_context = m_device->GetImmediateContext();
        ASSERT_EQ(m_device->CreateVertexShader({kColourVs, 0, nullptr, 0}, &m_colourVs), GPU_OK)
            << m_device->GetShaderLog();
        ASSERT_EQ(m_device->CreatePixelShader({kColourPs, 0, nullptr, 0}, &m_colourPs), GPU_OK)
            << m_device->GetShaderLog();
        ASSERT_EQ(m_device->CreateVertexShader({kTexturedVs, 0, nullptr, 0}, &m_texturedVs), GPU_OK)
            << m_device->GetShaderLog();
        const GpuShaderBinding sampler = {"image", nullptr, 0};
        ASSERT_EQ(m_device->CreatePixelShader({kTexturedPs, 0, &sampler, 1}, &m_texturedPs), GPU_OK)
            << m_device->GetShaderLog();
        const GpuInputElementDesc elements[] = {
            {"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT, 0, 0, GPU_INPUT_PER_VERTEX_DATA, 0},
            {"COLOR", 0, GPU_FORMAT_R8G8B8A8_UNORM, 0, 12, GPU_INPUT_PER_VERTEX_DATA, 0},
            {"TEXCOORD", 0, GPU_FORMAT_R32G32_FLOAT, 0, 16, GPU_INPUT_PER_VERTEX_DATA, 0},
        };
        ASSERT_EQ(m_device->CreateInputLayout(elements, 3, m_colourVs.get(), &m_layout), GPU_OK)
            << m_device->GetShaderLog();
        GpuBufferDesc bufferDesc;
        bufferDesc.ByteWidth = 64 * 1024;
        bufferDesc.Usage = GPU_USAGE_DYNAMIC;
        bufferDesc.BindFlags = GPU_BIND_VERTEX_BUFFER;
        bufferDesc.CPUAccessFlags = GPU_CPU_ACCESS_WRITE;
        ASSERT_EQ(m_device->CreateBuffer(bufferDesc, nullptr, &m_vertices), GPU_OK);
        GpuRasterizerDesc raster;
        raster.CullMode = GPU_CULL_NONE;
        ASSERT_EQ(m_device->CreateRasterizerState(raster, &m_noCull), GPU_OK);
        m_context->RSSetState(m_noCull.get());
        m_context->IASetInputLayout(m_layout.get());
        m_context->IASetPrimitiveTopology(GPU_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        UseColourShaders();
    }

    void TearDown() override
    {
        if (m_device) {
            EXPECT_EQ(m_device->TestTakeGlError(), 0u);
        }
    }

    // Drops the rig's device and everything made on it, for fixtures whose
    // code under test makes its own device (one GL context at a time).
    void DropDevice()
    {
        m_noCull.reset();
        m_vertices.reset();
        m_layout.reset();
        m_texturedPs.reset();
        m_texturedVs.reset();
        m_colourPs.reset();
        m_colourVs.reset();
        m_device.reset();
        m_context = nullptr;
    }

    void UseColourShaders()
    {
        m_context->VSSetShader(m_colourVs.get());
        m_context->PSSetShader(m_colourPs.get());
    }

    void UseTexturedShaders()
    {
        m_context->VSSetShader(m_texturedVs.get());
        m_context->PSSetShader(m_texturedPs.get());
    }

    GpuTarget MakeTarget(uint32_t width, uint32_t height, bool withDepth = false, uint32_t samples = 1)
    {
        GpuTarget target;
        target.width = width;
        target.height = height;
        GpuTexture2DDesc desc;
        desc.Width = width;
        desc.Height = height;
        desc.Format = GPU_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = samples;
        desc.BindFlags = GPU_BIND_RENDER_TARGET | (samples == 1 ? GPU_BIND_SHADER_RESOURCE : 0u);
        EXPECT_EQ(m_device->CreateTexture2D(desc, nullptr, &target.owned), GPU_OK);
        target.texture = target.owned.get();
        EXPECT_EQ(m_device->CreateRenderTargetView(target.texture, nullptr, &target.view), GPU_OK);
        if (withDepth) {
            desc.Format = GPU_FORMAT_D24_UNORM_S8_UINT;
            desc.BindFlags = GPU_BIND_DEPTH_STENCIL;
            EXPECT_EQ(m_device->CreateTexture2D(desc, nullptr, &target.depth), GPU_OK);
            EXPECT_EQ(m_device->CreateDepthStencilView(target.depth.get(), nullptr, &target.depthView),
                      GPU_OK);
        }
        return target;
    }

    // The back buffer of a swap chain on a new hidden window of that size.
    GpuTarget MakeBackBuffer(uint32_t width, uint32_t height)
    {
        GpuTarget target;
        target.width = width;
        target.height = height;
        target.window.reset(MakeWindow(int(width), int(height)));
        GpuSwapChainDesc desc;
        desc.OutputWindow = target.window.get();
        EXPECT_EQ(m_device->CreateSwapChain(desc, &target.swapChain), GPU_OK);
        EXPECT_EQ(target.swapChain->GetBuffer(0, &target.texture), GPU_OK);
        EXPECT_EQ(target.texture->GetDesc().Width, width);
        EXPECT_EQ(target.texture->GetDesc().Height, height);
        EXPECT_EQ(m_device->CreateRenderTargetView(target.texture, nullptr, &target.view), GPU_OK);
        return target;
    }

    // Binds the target with a whole-target viewport and clears it.
    void Bind(GpuTarget& target, uint32_t clearColour = kBlack)
    {
        GpuRenderTargetView* view = target.view.get();
        m_context->OMSetRenderTargets(1, &view, target.depthView.get());
        GpuViewport viewport;
        viewport.Width = float(target.width);
        viewport.Height = float(target.height);
        m_context->RSSetViewports(1, &viewport);
        float colour[4];
        ColourToFloats(clearColour, colour);
        m_context->ClearRenderTargetView(view, colour);
        if (target.depthView)
            m_context->ClearDepthStencilView(target.depthView.get(), GPU_CLEAR_DEPTH, 1.0f, 0);
    }

    // Writes the vertices at `offset` bytes of the dynamic buffer and draws them from there.
    void Draw(const std::vector<GpuVertex>& vertices, uint32_t offset = 0)
    {
        GpuMappedSubresource mapped;
        const GpuMap type = offset == 0 ? GPU_MAP_WRITE_DISCARD : GPU_MAP_WRITE_NO_OVERWRITE;
        ASSERT_EQ(m_context->Map(m_vertices.get(), 0, type, 0, &mapped), GPU_OK);
        std::memcpy(static_cast<uint8_t*>(mapped.pData) + offset, vertices.data(),
                    vertices.size() * sizeof(GpuVertex));
        m_context->Unmap(m_vertices.get(), 0);
        GpuBuffer* buffer = m_vertices.get();
        const uint32_t stride = sizeof(GpuVertex);
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        m_context->Draw(uint32_t(vertices.size()), 0);
    }

    // Two triangles over the clip-space rectangle; texture v = 0 at the top edge (y1).
    static std::vector<GpuVertex> Quad(float x0, float y0, float x1, float y1, float z, uint32_t colour)
    {
        const GpuVertex topLeft{x0, y1, z, colour, 0.0f, 0.0f};
        const GpuVertex topRight{x1, y1, z, colour, 1.0f, 0.0f};
        const GpuVertex bottomLeft{x0, y0, z, colour, 0.0f, 1.0f};
        const GpuVertex bottomRight{x1, y0, z, colour, 1.0f, 1.0f};
        return {topLeft, topRight, bottomLeft, bottomLeft, topRight, bottomRight};
    }

    static std::vector<GpuVertex> FullQuad(uint32_t colour, float z = 0.5f)
    {
        return Quad(-1.0f, -1.0f, 1.0f, 1.0f, z, colour);
    }

    // Every pixel of the texture's level 0, read through a staging copy, row 0 first.
    std::vector<uint32_t> Read(GpuTexture2D* texture)
    {
        const GpuTexture2DDesc& source = texture->GetDesc();
        GpuTexture2DDesc desc;
        desc.Width = source.Width;
        desc.Height = source.Height;
        desc.Format = GPU_FORMAT_R8G8B8A8_UNORM;
        desc.Usage = GPU_USAGE_STAGING;
        desc.CPUAccessFlags = GPU_CPU_ACCESS_READ;
        std::unique_ptr<GpuTexture2D> staging;
        EXPECT_EQ(m_device->CreateTexture2D(desc, nullptr, &staging), GPU_OK);
        std::vector<uint32_t> pixels(size_t(desc.Width) * desc.Height);
        if (!staging) return pixels;
        m_context->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, texture, 0, nullptr);
        GpuMappedSubresource mapped;
        EXPECT_EQ(m_context->Map(staging.get(), 0, GPU_MAP_READ, 0, &mapped), GPU_OK);
        for (uint32_t row = 0; row < desc.Height; ++row)
            std::memcpy(&pixels[size_t(row) * desc.Width],
                        static_cast<uint8_t*>(mapped.pData) + size_t(row) * mapped.RowPitch, desc.Width * 4);
        m_context->Unmap(staging.get(), 0);
        return pixels;
    }

    // The swap chain's window must be made under the layer's GL attributes.
    SDL_Window* MakeWindow(int width, int height)
    {
        GpuDevice_SetWindowAttributes();
        SDL_Window* window = SDL_CreateWindow("gpu test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                              width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        EXPECT_NE(window, nullptr) << SDL_GetError();
        return window;
    }

    // Declared first: destroyed after every object it made.
    std::unique_ptr<GpuDevice> m_device;
    GpuContext* m_context = nullptr;
    std::unique_ptr<GpuVertexShader> m_colourVs;
    std::unique_ptr<GpuPixelShader> m_colourPs;
    std::unique_ptr<GpuVertexShader> m_texturedVs;
    std::unique_ptr<GpuPixelShader> m_texturedPs;
    std::unique_ptr<GpuInputLayout> m_layout;
    std::unique_ptr<GpuBuffer> m_vertices;
    std::unique_ptr<GpuRasterizerState> m_noCull;
};
