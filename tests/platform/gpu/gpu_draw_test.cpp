// Drawing conventions of the GPU device layer as the renderer relies on them:
// row 0 on top, depth 0..1, viewports and scissors from the top-left, clears
// that ignore scissor and masks, culling by on-screen winding, and point
// lists. Each runs
// on a texture target and, where the window's framebuffer differs, on the back buffer.
#include "tests/platform/gpu/gpu_test_rig.h"

namespace {

struct TargetKind {
    const char* name;
    bool backBuffer;
};
constexpr TargetKind kTargetKinds[] = {{"texture", false}, {"back buffer", true}};

// Pixels of a width x height image that lie inside [x0, x1) x [y0, y1).
std::vector<uint32_t> Expected(uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t x1,
                               uint32_t y1, uint32_t inside, uint32_t outside)
{
    std::vector<uint32_t> pixels(size_t(width) * height, outside);
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            pixels[size_t(y) * width + x] = inside;
    return pixels;
}

class GpuDrawTest : public GpuTest {
protected:
    GpuTarget Make(const TargetKind& kind, uint32_t width, uint32_t height)
    {
        return kind.backBuffer ? MakeBackBuffer(width, height) : MakeTarget(width, height);
    }
};

TEST_F(GpuDrawTest, UpperHalfOfClipSpaceFillsTheTopRows)
{
    for (const TargetKind& kind : kTargetKinds) {
        SCOPED_TRACE(kind.name);
        GpuTarget target = Make(kind, 8, 8);
        Bind(target);
        Draw(Quad(-1.0f, 0.0f, 1.0f, 1.0f, 0.5f, kRed));
        EXPECT_EQ(Picture(Read(target.texture), 8), Picture(Expected(8, 8, 0, 0, 8, 4, kRed, kBlack), 8));
    }
}

TEST_F(GpuDrawTest, PointListsLightThePixelUnderEachPoint)
{
    for (const TargetKind& kind : kTargetKinds) {
        SCOPED_TRACE(kind.name);
        GpuTarget target = Make(kind, 8, 8);
        Bind(target);
        m_context->IASetPrimitiveTopology(GPU_PRIMITIVE_TOPOLOGY_POINTLIST);
        // The centre of pixel (3, 2): x (3.5 / 8) x 2 - 1, y 1 - (2.5 / 8) x 2.
        Draw({{-0.125f, 0.375f, 0.5f, kRed, 0.0f, 0.0f}});
        EXPECT_EQ(Picture(Read(target.texture), 8), Picture(Expected(8, 8, 3, 2, 4, 3, kRed, kBlack), 8));
        m_context->IASetPrimitiveTopology(GPU_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    }
}

TEST_F(GpuDrawTest, RenderedTextureSamplesWithItsTopRowAtVZero)
{
    GpuTarget first = MakeTarget(8, 8);
    Bind(first);
    Draw(Quad(-1.0f, 0.0f, 1.0f, 1.0f, 0.5f, kRed));
    GpuTarget second = MakeTarget(8, 8);
    Bind(second);
    std::unique_ptr<GpuShaderResourceView> view;
    ASSERT_EQ(m_device->CreateShaderResourceView(first.texture, nullptr, &view), GPU_OK);
    GpuShaderResourceView* views[] = {view.get()};
    m_context->PSSetShaderResources(0, 1, views);
    UseTexturedShaders();
    Draw(FullQuad(kWhite));
    EXPECT_EQ(Picture(Read(second.texture), 8), Picture(Expected(8, 8, 0, 0, 8, 4, kRed, kBlack), 8));
}

TEST_F(GpuDrawTest, ViewportCountsFromTheTopLeft)
{
    for (const TargetKind& kind : kTargetKinds) {
        SCOPED_TRACE(kind.name);
        GpuTarget target = Make(kind, 8, 8);
        Bind(target);
        GpuViewport viewport;
        viewport.TopLeftX = 2.0f;
        viewport.TopLeftY = 1.0f;
        viewport.Width = 4.0f;
        viewport.Height = 3.0f;
        m_context->RSSetViewports(1, &viewport);
        Draw(FullQuad(kGreen));
        EXPECT_EQ(Picture(Read(target.texture), 8), Picture(Expected(8, 8, 2, 1, 6, 4, kGreen, kBlack), 8));
    }
}

TEST_F(GpuDrawTest, ScissorRectangleCountsFromTheTopLeft)
{
    GpuRasterizerDesc desc;
    desc.CullMode = GPU_CULL_NONE;
    desc.ScissorEnable = true;
    std::unique_ptr<GpuRasterizerState> scissored;
    ASSERT_EQ(m_device->CreateRasterizerState(desc, &scissored), GPU_OK);
    for (const TargetKind& kind : kTargetKinds) {
        SCOPED_TRACE(kind.name);
        GpuTarget target = Make(kind, 8, 8);
        Bind(target);
        m_context->RSSetState(scissored.get());
        const GpuRect rect{1, 5, 4, 7};
        m_context->RSSetScissorRects(1, &rect);
        Draw(FullQuad(kBlue));
        m_context->RSSetState(m_noCull.get());
        EXPECT_EQ(Picture(Read(target.texture), 8), Picture(Expected(8, 8, 1, 5, 4, 7, kBlue, kBlack), 8));
    }
}

TEST_F(GpuDrawTest, ClearsIgnoreScissorAndWriteMasks)
{
    GpuTarget target = MakeTarget(8, 8, true);
    Bind(target);
    // Bind and apply (by drawing) a 4 x 4 scissor, a zero colour mask and no depth writes.
    GpuRasterizerDesc rasterDesc;
    rasterDesc.CullMode = GPU_CULL_NONE;
    rasterDesc.ScissorEnable = true;
    GpuBlendDesc blendDesc;
    blendDesc.RenderTarget[0].RenderTargetWriteMask = 0;
    GpuDepthStencilDesc depthDesc;
    depthDesc.DepthWriteMask = GPU_DEPTH_WRITE_MASK_ZERO;
    std::unique_ptr<GpuRasterizerState> raster;
    std::unique_ptr<GpuBlendState> blend;
    std::unique_ptr<GpuDepthStencilState> depth;
    ASSERT_EQ(m_device->CreateRasterizerState(rasterDesc, &raster), GPU_OK);
    ASSERT_EQ(m_device->CreateBlendState(blendDesc, &blend), GPU_OK);
    ASSERT_EQ(m_device->CreateDepthStencilState(depthDesc, &depth), GPU_OK);
    m_context->RSSetState(raster.get());
    const GpuRect rect{2, 2, 6, 6};
    m_context->RSSetScissorRects(1, &rect);
    m_context->OMSetBlendState(blend.get(), nullptr, 0xFFFFFFFFu);
    m_context->OMSetDepthStencilState(depth.get(), 0);
    Draw(FullQuad(kRed, 0.1f));

    float blue[4];
    ColourToFloats(kBlue, blue);
    m_context->ClearRenderTargetView(target.view.get(), blue);
    m_context->ClearDepthStencilView(target.depthView.get(), GPU_CLEAR_DEPTH, 0.5f, 0);
    EXPECT_EQ(Picture(Read(target.texture), 8), Picture(Expected(8, 8, 0, 0, 0, 0, kBlack, kBlue), 8));

    // Depth 0.5 reached every pixel: a quad at 0.75 fails the test everywhere, one at 0.25 passes.
    m_context->RSSetState(m_noCull.get());
    m_context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
    m_context->OMSetDepthStencilState(nullptr, 0);
    Draw(FullQuad(kGreen, 0.75f));
    EXPECT_EQ(Picture(Read(target.texture), 8), Picture(Expected(8, 8, 0, 0, 0, 0, kBlack, kBlue), 8));
    Draw(FullQuad(kRed, 0.25f));
    EXPECT_EQ(Picture(Read(target.texture), 8), Picture(Expected(8, 8, 0, 0, 0, 0, kBlack, kRed), 8));
}

TEST_F(GpuDrawTest, LessDepthTestKeepsTheNearerQuadInEitherOrder)
{
    struct Case {
        const char* name;
        float firstZ;
        uint32_t firstColour;
        float secondZ;
        uint32_t secondColour;
    };
    const Case cases[] = {
        {"near first", 0.25f, kGreen, 0.75f, kRed},
        {"far first", 0.75f, kRed, 0.25f, kGreen},
        {"equal depth keeps the first", 0.5f, kGreen, 0.5f, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpuTarget target = MakeTarget(4, 4, true);
        Bind(target);
        Draw(FullQuad(c.firstColour, c.firstZ));
        Draw(FullQuad(c.secondColour, c.secondZ));
        EXPECT_EQ(Picture(Read(target.texture), 4), Picture(Expected(4, 4, 0, 0, 0, 0, kBlack, kGreen), 4));
    }
}

TEST_F(GpuDrawTest, DepthOutsideZeroToOneIsClipped)
{
    struct Case {
        float z;
        bool drawn;
    };
    const Case cases[] = {{-0.5f, false}, {-0.01f, false}, {0.01f, true},
                          {0.5f, true},   {0.99f, true},   {1.01f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        GpuTarget target = MakeTarget(4, 4, true);
        Bind(target);
        Draw(FullQuad(kRed, c.z));
        EXPECT_EQ(Read(target.texture)[5], c.drawn ? kRed : kBlack);
    }
}

TEST_F(GpuDrawTest, CullingFollowsOnScreenWinding)
{
    struct Case {
        const char* name;
        bool frontCounterClockwise;
        GpuCullMode cull;
        bool clockwiseTriangle;
        bool drawn;
    };
    const Case cases[] = {
        {"clockwise front kept by back culling", false, GPU_CULL_BACK, true, true},
        {"clockwise front culled by front culling", false, GPU_CULL_FRONT, true, false},
        {"counter-clockwise back culled", false, GPU_CULL_BACK, false, false},
        {"counter-clockwise front kept", true, GPU_CULL_BACK, false, true},
        {"counter-clockwise front culled by front culling", true, GPU_CULL_FRONT, false, false},
        {"no culling keeps either", false, GPU_CULL_NONE, false, true},
    };
    for (const TargetKind& kind : kTargetKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            GpuTarget target = Make(kind, 8, 8);
            Bind(target);
            GpuRasterizerDesc desc;
            desc.CullMode = c.cull;
            desc.FrontCounterClockwise = c.frontCounterClockwise;
            std::unique_ptr<GpuRasterizerState> state;
            ASSERT_EQ(m_device->CreateRasterizerState(desc, &state), GPU_OK);
            m_context->RSSetState(state.get());
            // Bottom-left, top-left, top-right: clockwise as seen on screen.
            const GpuVertex a{-1.0f, -1.0f, 0.5f, kRed, 0, 0};
            const GpuVertex b{-1.0f, 1.0f, 0.5f, kRed, 0, 0};
            const GpuVertex corner{1.0f, 1.0f, 0.5f, kRed, 0, 0};
            Draw(c.clockwiseTriangle ? std::vector<GpuVertex>{a, b, corner}
                                     : std::vector<GpuVertex>{a, corner, b});
            m_context->RSSetState(m_noCull.get());
            EXPECT_EQ(Read(target.texture)[1 * 8 + 1], c.drawn ? kRed : kBlack);
        }
    }
}

}  // namespace

// A texture copied into the window keeps its top row on top, and a part of
// it lands where asked, with the rest of the window untouched.
TEST_F(GpuDrawTest, TextureCopiedIntoTheBackBufferKeepsItsTopRowOnTop)
{
    GpuTarget source = MakeTarget(8, 8);
    Bind(source);
    Draw(Quad(-1.0f, 0.0f, 1.0f, 1.0f, 0.5f, kRed));
    GpuTarget window = MakeBackBuffer(8, 8);
    Bind(window);
    Draw(FullQuad(kGreen));
    m_context->CopySubresourceRegion(window.texture, 0, 0, 0, 0, source.texture, 0, nullptr);
    EXPECT_EQ(Picture(Read(window.texture), 8), Picture(Expected(8, 8, 0, 0, 8, 4, kRed, kBlack), 8));

    Draw(FullQuad(kGreen));
    const GpuBox topLeft{0, 0, 0, 4, 4, 1};
    m_context->CopySubresourceRegion(window.texture, 0, 2, 3, 0, source.texture, 0, &topLeft);
    EXPECT_EQ(Picture(Read(window.texture), 8), Picture(Expected(8, 8, 2, 3, 6, 7, kRed, kGreen), 8));
}
