// The vertex batch over the real device: where batches break, how strips,
// fans and partial primitives are drawn, the staging block and the ring of
// dynamic buffers, and the pixels that come out.
#include "tests/engine/graphics/gpu_backend_test_rig.h"

#include "engine/graphics/texture_table.h"

#include <functional>
#include <string>

namespace {

using VertexBatchTest = GpuBackendTest;

// Expected picture: rows [y0, y1) of `inside`, the rest `outside`.
std::vector<uint32_t> Rows(int y0, int y1, uint32_t inside, uint32_t outside)
{
    std::vector<uint32_t> pixels(64, outside);
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < 8; ++x) pixels[size_t(y * 8 + x)] = inside;
    return pixels;
}

void ExpectNear(uint32_t actual, uint32_t expected)
{
    for (int channel = 0; channel < 4; ++channel) {
        const int a = int(Channel(actual, channel)), e = int(Channel(expected, channel));
        EXPECT_NEAR(a, e, 1) << "channel " << channel << " of " << std::hex << actual;
    }
}

struct Request {
    int type;
    int format;
    int count;
};

void Queue(const Request& r, CTexture* texture = nullptr)
{
    void* room = GR_Batch_AllocVerts(r.type, texture, r.format, r.count);
    std::memset(room, 0, size_t(r.format) * size_t(r.count));
}

TEST_F(VertexBatchTest, RequestsShareADrawCallUntilTypeTextureFormatOrStatesChange)
{
    const Request list16{PR_TRIANGLELIST, VF_POSITION_COLOUR, 6};
    struct Case {
        const char* name;
        Request first;
        std::function<void()> between;
        Request second;
        bool secondTextured;
        uint64_t draws;
    };
    const Case cases[] = {
        {"nothing changes", list16, [] {}, list16, false, 1},
        {"render state changes", list16, [] { g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0); }, list16,
         false, 2},
        {"sampler state changes", list16, [] { g_RenderStateManager.SetSamplerState(3, SS_ADDRESSU, 0); }, list16,
         false, 2},
        {"state set and set back",
         list16,
         [] {
             g_RenderStateManager.SetRenderState(RS_ZFUNC, 2);
             g_RenderStateManager.SetRenderState(RS_ZFUNC, 4);
         },
         list16, false, 1},
        {"format changes", list16, [] {}, {PR_TRIANGLELIST, VF_TEXTURED, 6}, false, 2},
        {"type changes", list16, [] {}, {PR_LINELIST, VF_POSITION_COLOUR, 2}, false, 2},
        {"texture changes", list16, [] {}, list16, true, 2},
        {"line strips never join", {PR_LINESTRIP, 16, 3}, [] {}, {PR_LINESTRIP, 16, 3}, false, 2},
        {"triangle strips never join", {PR_TRIANGLESTRIP, 16, 4}, [] {}, {PR_TRIANGLESTRIP, 16, 4}, false, 2},
        {"fans never join", {PR_TRIANGLEFAN, 16, 4}, [] {}, {PR_TRIANGLEFAN, 16, 4}, false, 2},
    };
    // Grow the staging block first: a full block splits batches too.
    Queue({PR_POINTLIST, VF_TEXTURED, 64});
    GR_Batch_Flush();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_RenderStateManager.ResetDefaults();
        g_RenderStateManager.ForceApplyAll();
        const uint64_t before = DrawCalls();
        Queue(c.first);
        c.between();
        Queue(c.second, c.secondTextured ? Texture_GetDefault() : nullptr);
        GR_Batch_Flush();
        EXPECT_EQ(DrawCalls() - before, c.draws);
        EXPECT_EQ(GR_Batch_Queued(), 0);
    }
}

TEST_F(VertexBatchTest, EachSideOfAStateChangeDrawsWithItsOwnState)
{
    // Source-alpha blending (the default) for the upper half, none for the lower.
    const uint32_t halfRed = 0x800000FF;
    Quad16(0, 0, 8, 4, halfRed);
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
    Quad16(0, 4, 8, 8, halfRed);
    const std::vector<uint32_t> pixels = Pixels();
    ExpectNear(pixels[0], 0xBF000080); // red a, alpha a * a + (1 - a) over opaque black
    ExpectNear(pixels[63], halfRed);
}

TEST_F(VertexBatchTest, QuadPixelsFollowColourAlphaAndBlending)
{
    struct Case {
        const char* name;
        bool blend;
        uint32_t background;
        uint32_t colour;
        uint32_t expected;
    };
    const Case cases[] = {
        {"opaque", true, kBlack, kRed, kRed},
        {"half alpha kept with blending off", false, kBlack, 0x800000FF, 0x800000FF},
        {"half alpha over blue with source-alpha blending", true, kBlue, 0x800000FF, 0xBF7F0080},
        {"transparent leaves the background", true, kBlue, 0x000000FF, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bind(target, c.background);
        g_RenderStateManager.SetRenderState(RS_BLENDENABLE, c.blend ? 1 : 0);
        Quad16(0, 2, 8, 5, c.colour);
        const std::vector<uint32_t> pixels = Pixels();
        for (int y = 0; y < 8; ++y) {
            SCOPED_TRACE(y);
            const uint32_t expected = (y >= 2 && y < 5) ? c.expected : c.background;
            ExpectNear(pixels[size_t(y * 8 + 3)], expected);
            EXPECT_EQ(pixels[size_t(y * 8)], pixels[size_t(y * 8 + 7)]);
        }
    }
}

TEST_F(VertexBatchTest, TexturedQuadFillsExactlyItsRows)
{
    Quad24(0, 3, 8, 6, kGreen);
    EXPECT_EQ(Picture(Pixels(), 8), Picture(Rows(3, 6, kGreen, kBlack), 8));
}

TEST_F(VertexBatchTest, FanIsDrawnAsAListOfItsTriangles)
{
    // Five vertices around the upper half: triangles (0,1,2), (0,2,3), (0,3,4).
    const VertexPositionColour fan[5] = {
        {0, 0, 0, kRed}, {8, 0, 0, kRed}, {8, 4, 0, kRed}, {4, 4, 0, kRed}, {0, 4, 0, kRed}};
    std::memcpy(GR_Batch_AllocVerts(PR_TRIANGLEFAN, nullptr, VF_POSITION_COLOUR, 5), fan, sizeof fan);
    EXPECT_EQ(Picture(Pixels(), 8), Picture(Rows(0, 4, kRed, kBlack), 8));
    EXPECT_EQ(GR_Batch_TestView().lastTopology, GPU_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    EXPECT_EQ(GR_Batch_TestView().lastCount, 9);
}

TEST_F(VertexBatchTest, OnlyWholePrimitivesAreDrawnAndNothingIsLeftQueued)
{
    struct Case {
        int type;
        int queued;
        int drawn; // 0: no draw call
    };
    const Case cases[] = {
        {PR_POINTLIST, 1, 1},     {PR_LINELIST, 1, 0},      {PR_LINELIST, 3, 2},     {PR_LINESTRIP, 1, 0},
        {PR_LINESTRIP, 2, 2},     {PR_TRIANGLELIST, 2, 0},  {PR_TRIANGLELIST, 7, 6}, {PR_TRIANGLESTRIP, 2, 0},
        {PR_TRIANGLESTRIP, 5, 5}, {PR_TRIANGLEFAN, 0, 0},   {PR_TRIANGLEFAN, 2, 0},  {PR_TRIANGLEFAN, 3, 3},
        {PR_TRIANGLEFAN, 5, 9},   {PR_TRIANGLEFAN, 17, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", " + std::to_string(c.queued) + " vertices");
        const uint64_t before = DrawCalls();
        Queue({c.type, VF_POSITION_COLOUR, c.queued});
        GR_Batch_Flush();
        EXPECT_EQ(DrawCalls() - before, c.drawn > 0 ? 1u : 0u);
        if (c.drawn > 0) {
            EXPECT_EQ(GR_Batch_TestView().lastCount, c.drawn);
        }
        EXPECT_EQ(GR_Batch_Queued(), 0);
    }
}

TEST_F(VertexBatchTest, UnreservedVerticesAreNotDrawn)
{
    auto* room = static_cast<VertexPositionColour*>(GR_Batch_AllocVerts(PR_TRIANGLELIST, nullptr, 16, 12));
    const VertexPositionColour quad[6] = {{0, 0, 0, kBlue}, {8, 0, 0, kBlue}, {0, 2, 0, kBlue},
                                          {0, 2, 0, kBlue}, {8, 0, 0, kBlue}, {8, 2, 0, kBlue}};
    std::memcpy(room, quad, sizeof quad);
    GR_Batch_Unreserve(6);
    EXPECT_EQ(Picture(Pixels(), 8), Picture(Rows(0, 2, kBlue, kBlack), 8));
    EXPECT_EQ(GR_Batch_TestView().lastCount, 6);
}

TEST_F(VertexBatchTest, SplitBatchGrowsTheStagingBlockToHoldBothParts)
{
    // Fresh staging: 9000 model vertices fit, 7002 more do not, together they
    // are below the largest batch.
    const Request first{PR_TRIANGLELIST, VF_MODEL, 9000}, second{PR_TRIANGLELIST, VF_MODEL, 7002};
    uint64_t before = DrawCalls();
    Queue(first);
    Queue(second);
    GR_Batch_Flush();
    EXPECT_EQ(DrawCalls() - before, 2u);
    before = DrawCalls();
    Queue(first);
    Queue(second);
    GR_Batch_Flush();
    EXPECT_EQ(DrawCalls() - before, 1u);
}

TEST_F(VertexBatchTest, RingAppendsWithinAFrameAndRecyclesOnlyInALaterOne)
{
    // 16380 textured vertices (2730 quads) are 393120 bytes: two do not fit
    // one 0x90000-byte buffer. The first quad of each batch paints its rows.
    const int big = 16380;
    auto batch = [](int count, float y0, float y1, uint32_t colour) {
        auto* v = static_cast<VertexTextured*>(GR_Batch_AllocVerts(PR_TRIANGLELIST, nullptr, VF_TEXTURED, count));
        std::memset(v, 0, sizeof(VertexTextured) * size_t(count));
        const VertexTextured quad[6] = {{0, 0, colour, 0, y0, 0}, {1, 0, colour, 8, y0, 0},
                                        {0, 1, colour, 0, y1, 0}, {0, 1, colour, 0, y1, 0},
                                        {1, 0, colour, 8, y0, 0}, {1, 1, colour, 8, y1, 0}};
        std::memcpy(v, quad, sizeof quad);
        GR_Batch_Flush();
        return GR_Batch_TestView();
    };
    struct Step {
        const char* name;
        bool endFrameFirst;
        int count;
        int ring;
        uint32_t offset;
        bool discard;
    };
    const Step steps[] = {
        {"first batch makes buffer 0", false, big, 0, 0, true},
        {"second batch does not fit behind it: buffer 1", false, big, 1, 0, true},
        {"a small batch appends to buffer 1", false, 6, 1, big * 24, false},
        {"next frame: buffer 0 is refilled from its start", true, big, 0, 0, true},
        {"and appended to after that", false, 6, 0, big * 24, false},
    };
    const float rows[][2] = {{0, 3}, {3, 6}, {6, 8}};
    const uint32_t colours[] = {kRed, kGreen, kBlue};
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(s.name);
        if (s.endFrameFirst) GR_Batch_EndFrame();
        const BatchTestView view = batch(s.count, rows[i % 3][0], rows[i % 3][1], colours[i % 3]);
        EXPECT_EQ(view.lastRingIndex, s.ring);
        EXPECT_EQ(view.lastOffset, s.offset);
        EXPECT_EQ(view.lastDiscard, s.discard);
        if (i == 2) {
            // The three batches of the first frame each drew their rows.
            std::vector<uint32_t> expected = Rows(0, 3, kRed, kBlack);
            for (int p = 24; p < 48; ++p) expected[size_t(p)] = kGreen;
            for (int p = 48; p < 64; ++p) expected[size_t(p)] = kBlue;
            EXPECT_EQ(Picture(Pixels(), 8), Picture(expected, 8));
        }
    }
    EXPECT_EQ(GR_Batch_Statistics().ringSize, 2);
}

TEST_F(VertexBatchTest, BatchLargerThanAnyRingBufferGetsABufferOfItsOwnSize)
{
    // 19998 model vertices: 719928 bytes, more than 0x90000.
    const int count = 19998;
    for (int i = 0; i < 2; ++i) {
        Queue({PR_TRIANGLELIST, VF_MODEL, count});
        GR_Batch_Flush();
        EXPECT_EQ(GR_Batch_TestView().lastRingIndex, i);
        EXPECT_EQ(GR_Batch_TestRingCapacity(i), uint32_t(count * VF_MODEL));
    }
}

TEST_F(VertexBatchTest, FlushedTextureIsForgottenWithoutAFlush)
{
    const uint32_t pixel = kRed;
    CTexture* texture = Texture_GetRecord(Texture_AddFromPixels(1, 1, &pixel, 4));
    ASSERT_NE(texture, nullptr);
    Quad24(0, 0, 8, 8, kWhite, texture);
    const uint64_t before = DrawCalls();
    Texture_Flush(texture);
    EXPECT_EQ(GR_Batch_CurrentTexture(), nullptr);
    EXPECT_EQ(GR_Batch_Queued(), 6);
    EXPECT_EQ(DrawCalls(), before);
}

TEST_F(VertexBatchTest, BatchTextureIsBoundToTheTextureStage)
{
    const uint32_t pixel = kRed;
    CTexture* texture = Texture_GetRecord(Texture_AddFromPixels(1, 1, &pixel, 4));
    ASSERT_NE(texture, nullptr);
    Quad24(0, 0, 8, 4, kWhite, texture);
    Quad24(0, 4, 8, 8, kWhite);
    EXPECT_EQ(Picture(Pixels(), 8), Picture(Rows(0, 4, kRed, kWhite), 8));
    EXPECT_EQ(Texture_GetStage(0), nullptr);
}

TEST_F(VertexBatchTest, SubmittedVertexBufferDrawsDirectly)
{
    std::unique_ptr<GRVertexBuffer> buffer = GRVertexBuffer::Create(VF_POSITION_COLOUR, 6, 0);
    ASSERT_TRUE(buffer && buffer->buffer);
    const VertexPositionColour quad[6] = {{0, 5, 0, kGreen}, {8, 5, 0, kGreen}, {0, 8, 0, kGreen},
                                          {0, 8, 0, kGreen}, {8, 5, 0, kGreen}, {8, 8, 0, kGreen}};
    buffer->Update(quad, sizeof quad);
    Quad16(0, 0, 8, 1, kRed);
    GR_Batch_SubmitBuffer(PR_TRIANGLELIST, 6, 0, VF_POSITION_COLOUR, nullptr, buffer.get());
    std::vector<uint32_t> expected = Rows(5, 8, kGreen, kBlack);
    for (int x = 0; x < 8; ++x) expected[size_t(x)] = kRed;
    EXPECT_EQ(Picture(Read(target.texture), 8), Picture(expected, 8));
}

// A script-built format: position float3 at 4, colour at 0 (stride 16).
const VertexFormatInfo* ColourFirstFormat(int format)
{
    static const VertexFormatInfo info = [] {
        const FormatElement elements[] = {{5, USAGE_COLOR, 0}, {3, USAGE_POSITION, 4}};
        VertexFormatInfo made;
        made.byteSize = 16;
        made.usageMask = (1u << USAGE_COLOR) | (1u << USAGE_POSITION);
        made.inputs = GR_BuildInputDescription(elements, 2);
        return made;
    }();
    return format == (VERTEX_FORMAT_CUSTOM | 1) ? &info : nullptr;
}

TEST_F(VertexBatchTest, CustomFormatDrawsWithTheBuiltInPairItsUsagesSelect)
{
    GR_SetVertexFormatLookup(ColourFirstFormat);
    struct Vertex {
        uint32_t colour;
        float x, y, z;
    };
    const Vertex quad[6] = {{kBlue, 0, 1, 0}, {kBlue, 8, 1, 0}, {kBlue, 0, 3, 0},
                            {kBlue, 0, 3, 0}, {kBlue, 8, 1, 0}, {kBlue, 8, 3, 0}};
    std::memcpy(GR_Batch_AllocVerts(PR_TRIANGLELIST, nullptr, VERTEX_FORMAT_CUSTOM | 1, 6), quad, sizeof quad);
    EXPECT_EQ(Picture(Pixels(), 8), Picture(Rows(1, 3, kBlue, kBlack), 8));
    GR_SetVertexFormatLookup(nullptr);
}

TEST_F(VertexBatchTest, InputDescriptionNumbersRepeatedUsages)
{
    const FormatElement elements[] = {{2, USAGE_POSITION, 0}, {5, USAGE_COLOR, 8},     {2, USAGE_TEXCOORD, 12},
                                      {2, USAGE_TEXCOORD, 20}, {6, USAGE_TEXCOORD, 28}, {7, USAGE_NORMAL, 32}};
    const struct {
        uint32_t index;
        GpuFormat format;
    } expected[] = {{0, GPU_FORMAT_R32G32_FLOAT},  {0, GPU_FORMAT_R8G8B8A8_UNORM}, {0, GPU_FORMAT_R32G32_FLOAT},
                    {1, GPU_FORMAT_R32G32_FLOAT},  {2, GPU_FORMAT_R8G8B8A8_UINT},  {0, GPU_FORMAT_R32G32B32A32_FLOAT}};
    const std::vector<VertexInputElement> inputs = GR_BuildInputDescription(elements, 6);
    ASSERT_EQ(inputs.size(), 6u);
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(inputs[i].usage, elements[i].usage);
        EXPECT_EQ(inputs[i].semanticIndex, expected[i].index);
        EXPECT_EQ(inputs[i].format, expected[i].format);
        EXPECT_EQ(inputs[i].offset, uint32_t(elements[i].offset));
    }
}

} // namespace
