// Textured quads: the vertices each emitter leaves in the vertex batch
// (positions, texture coordinates, colours, order) for whole, scaled and
// turned, part, clipped, general, stretched and tiled draws, alpha bytes and
// corner ids; then pixels from the device: a 2 x 2 texture drawn over an
// 8 x 8 target reads back texel for texel, whole and tiled.
#include "engine/graphics/textured_quad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/graphics/camera_manager.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/draw_view.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/vertex_batch.h"
#include "tests/engine/graphics/gpu_backend_test_rig.h"

namespace {

constexpr float kPi = 3.14159265f;

// The vertices queued by the last requests of (type, texture): a zero-vertex
// request of the same kind points just past them or, when it had to flush
// first, at the start of the staging block, whose bytes a flush leaves in
// place. (Connected types flush on every request: only the last one shows.)
std::vector<VertexTextured> Queued(int type, CTexture* texture)
{
    const int queued = GR_Batch_Queued();
    auto* end = static_cast<VertexTextured*>(GR_Batch_AllocVerts(type, texture, VF_TEXTURED, 0));
    const VertexTextured* first = GR_Batch_Queued() == queued ? end - queued : end;
    return std::vector<VertexTextured>(first, first + queued);
}

struct Expect {
    float x, y, u, v;
};

void ExpectVertices(const std::vector<VertexTextured>& actual, const std::vector<Expect>& expected, float tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance);
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance);
        EXPECT_NEAR(actual[i].u, expected[i].u, 1e-6);
        EXPECT_NEAR(actual[i].v, expected[i].v, 1e-6);
    }
}

std::vector<uint32_t> Colours(const std::vector<VertexTextured>& vertices)
{
    std::vector<uint32_t> out;
    for (const VertexTextured& v : vertices) out.push_back(v.colour);
    return out;
}

// Batch without a device (nothing is drawn; the staging block is read), a
// 64 x 32 page and an entry on it: the image of a 32 x 32 frame trimmed to
// 20 x 22 at (3, 5), stored at (10, 4) on the page.
class TexturedQuadTest : public testing::Test {
protected:
    void SetUp() override
    {
        GR_Batch_SetDevice(nullptr);
        m_depth = g_GraphicsLayer.depth;
        m_view = g_DrawView;
        DrawState_Reset();
        g_GraphicsLayer.depth = 12.0f;
        page = Texture_AddBlank(64, 32, false);
        texture = Texture_GetRecord(page);
        entry = {10, 4, 20, 22, 3, 5, 20, 22, 32, 32, int16_t(page)};
    }
    void TearDown() override
    {
        GR_Batch_SetDevice(nullptr);
        Texture_FreeSlot(page);
        g_GraphicsLayer.depth = m_depth;
        g_DrawView = m_view;
        DrawState_Reset();
        Game_Version2Flag = false;
        g_CameraManager.Clear();
    }

    std::vector<VertexTextured> List() { return Queued(PR_TRIANGLELIST, texture); }

    int32_t page = -1;
    CTexture* texture = nullptr;
    TPageEntry entry{};

private:
    float m_depth = 0.0f;
    DrawRect m_view;
};

TEST_F(TexturedQuadTest, EntryDrawHonoursTheTrimmedOffsets)
{
    ASSERT_TRUE(GR_TPE_Draw(&entry, 16, 16, 100, 100, 1, 1, 0, 0x00FF00, 0.5f));
    const std::vector<VertexTextured> v = List();
    const float u0 = 10 / 64.0f, v0 = 4 / 32.0f, u1 = 30 / 64.0f, v1 = 26 / 32.0f;
    // TL, TR, BR, BR, BL, TL.
    ExpectVertices(v, {{87, 89, u0, v0}, {107, 89, u1, v0}, {107, 111, u1, v1}, {107, 111, u1, v1}, {87, 111, u0, v1},
                       {87, 89, u0, v0}},
                   0);
    EXPECT_EQ(Colours(v), std::vector<uint32_t>(6, 0x7F00FF00u));
    for (const VertexTextured& vertex : v) EXPECT_EQ(vertex.z, 12.0f);
    EXPECT_EQ(GR_Batch_CurrentTexture(), texture);
}

TEST_F(TexturedQuadTest, ScaledAndTurnedQuadsRotateAboutThePivot)
{
    // Local corners (-26, -33) .. (14, 33); a quarter turn sends (lx, ly) to
    // (x + ly, y - lx).
    ASSERT_TRUE(GR_TPE_Draw(&entry, 16, 16, 100, 100, 2, 3, kPi / 2, 0xFFFFFF, 1));
    const float u0 = 10 / 64.0f, v0 = 4 / 32.0f, u1 = 30 / 64.0f, v1 = 26 / 32.0f;
    ExpectVertices(List(),
                   {{67, 126, u0, v0}, {67, 86, u1, v0}, {133, 86, u1, v1}, {133, 86, u1, v1}, {133, 126, u0, v1},
                    {67, 126, u0, v0}},
                   1e-4f);

    // The slot emitter: the whole 64 x 32 image about its origin (8, 4).
    GR_Batch_SetDevice(nullptr);
    ASSERT_TRUE(GR_Texture_Draw(page, 8, 4, 50, 50, 0.5f, 2, kPi, 0x0000FF, 2));
    ExpectVertices(List(),
                   {{54, 58, 0, 0}, {22, 58, 1, 0}, {22, -6, 1, 1}, {22, -6, 1, 1}, {54, -6, 0, 1}, {54, 58, 0, 0}},
                   1e-4f);
    EXPECT_EQ(List()[0].colour, 0xFF0000FFu);
}

TEST_F(TexturedQuadTest, RotationThresholdsDifferBetweenEmitters)
{
    // 0.0005 rad is below the plain emitters' threshold and above the general one's.
    GR_TPE_Draw(&entry, 0, 0, 0, 0, 1, 1, 0.0005f, 0xFFFFFF, 1);
    EXPECT_EQ(List()[1].y, 5.0f);
    GR_Batch_SetDevice(nullptr);
    GR_TPE_DrawGeneral(&entry, 3, 5, 20, 22, 0, 0, 1, 1, 0.0005f, 0, 0, 0, 0, 1);
    EXPECT_NEAR(List()[1].y, -20 * std::sin(0.0005f), 1e-7);
    EXPECT_NE(List()[1].y, 0.0f);
}

TEST_F(TexturedQuadTest, AlphaBytesAreTruncatedOrRoundedAndClamped)
{
    struct Case {
        float alpha;
        uint32_t truncated;
        uint32_t rounded;
    };
    const Case cases[] = {
        {0.5f, 127, 128}, {1.0f, 255, 255}, {2.0f, 255, 255}, {-1.0f, 0, 0},
        {0.0f, 0, 0},     {0.999f, 254, 255}, {std::numeric_limits<float>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        GR_Batch_SetDevice(nullptr);
        GR_TPE_Draw(&entry, 0, 0, 0, 0, 1, 1, 0, 0x123456, c.alpha);
        EXPECT_EQ(List()[0].colour, c.truncated << 24 | 0x123456);
        GR_Batch_SetDevice(nullptr);
        GR_TPE_DrawGeneral(&entry, 3, 5, 1, 1, 0, 0, 1, 1, 0, 0x123456, 0x123456, 0x123456, 0x123456, c.alpha);
        EXPECT_EQ(List()[0].colour, c.rounded << 24 | 0x123456);
        GR_Batch_SetDevice(nullptr);
        GR_Texture_DrawTiled(page, 0, 0, 0, 0, 1, 1, false, false, 0, 0, 64, 32, 0x123456, c.alpha);
        EXPECT_EQ(Queued(PR_TRIANGLEFAN, texture)[0].colour, c.rounded << 24 | 0x123456);
    }
}

TEST_F(TexturedQuadTest, CornerIdsMarkTheCornersInRedAndBlue)
{
    bool& cornerIds = g_DrawState.cornerIds;
    struct Case {
        const char* name;
        uint32_t colour;
        bool ids;
        std::vector<uint32_t> corners; // TL, TR, BR, BL
    };
    const Case cases[] = {
        {"green", 0x00FF00, true, {0xFF00FF00, 0xFF00FF01, 0xFF01FF00, 0xFF01FF01}},
        {"white", 0xFFFFFF, true, {0xFFFEFFFE, 0xFFFEFFFF, 0xFFFFFFFE, 0xFFFFFFFF}},
        {"white again without ids", 0xFFFFFF, false, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
        {"white with ids after", 0xFFFFFF, true, {0xFFFEFFFE, 0xFFFEFFFF, 0xFFFFFFFE, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cornerIds = c.ids;
        GR_Batch_SetDevice(nullptr);
        GR_TPE_Draw(&entry, 0, 0, 0, 0, 1, 1, 0, c.colour, 1);
        const std::vector<uint32_t> v = Colours(List());
        EXPECT_EQ((std::vector<uint32_t>{v[0], v[1], v[2], v[4]}), c.corners);
    }

    // The general entry form sets the bits into its four colours; the slot
    // form never does.
    cornerIds = true;
    GR_Batch_SetDevice(nullptr);
    GR_TPE_DrawGeneral(&entry, 3, 5, 4, 4, 0, 0, 1, 1, 0, 0x000010, 0x000020, 0x000030, 0x000040, 1);
    std::vector<uint32_t> v = Colours(List());
    EXPECT_EQ((std::vector<uint32_t>{v[0], v[1], v[2], v[4]}),
              (std::vector<uint32_t>{0xFF000010, 0xFF000021, 0xFF010030, 0xFF010041}));
    GR_Batch_SetDevice(nullptr);
    GR_Texture_DrawGeneral(page, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0x000010, 0x000020, 0x000030, 0x000040, 0.5f);
    v = Colours(List());
    EXPECT_EQ((std::vector<uint32_t>{v[0], v[1], v[2], v[4]}),
              (std::vector<uint32_t>{0x7F000010, 0x7F000020, 0x7F000030, 0x7F000040}));
}

TEST_F(TexturedQuadTest, PartsAreClippedToTheTrimmedImage)
{
    struct Case {
        const char* name;
        float left, top, width, height, xscale, angle;
        bool drawn;
        Expect tl, br; // TL and BR vertices
    };
    const float u = 1 / 64.0f, v = 1 / 32.0f;
    const Case cases[] = {
        {"inside", 5, 7, 4, 4, 1, 0, true, {50, 60, 12 * u, 6 * v}, {54, 64, 16 * u, 10 * v}},
        // Left -10 cuts 13 pixels (10 + target x); the pivot moves 13 x scale right.
        {"left of the image", -10, 5, 30, 10, 2, 0, true, {76, 60, 10 * u, 4 * v}, {110, 70, 27 * u, 14 * v}},
        {"above the image", 3, 0, 5, 10, 1, 0, true, {50, 65, 10 * u, 4 * v}, {55, 70, 15 * u, 9 * v}},
        {"past the right edge", 15, 5, 20, 4, 1, 0, true, {50, 60, 22 * u, 4 * v}, {58, 64, 30 * u, 8 * v}},
        // Turned a quarter, the cut moves the pivot along the turned x axis (up).
        {"left cut while turned", -10, 5, 30, 10, 2, kPi / 2, true, {50, 34, 10 * u, 4 * v}, {60, 0, 27 * u, 14 * v}},
        {"wholly outside", 40, 5, 10, 10, 1, 0, false, {}, {}},
        {"empty", 5, 5, 0, 10, 1, 0, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GR_Batch_SetDevice(nullptr);
        EXPECT_TRUE(GR_TPE_DrawPart(&entry, c.left, c.top, c.width, c.height, 50, 60, c.xscale, 1, c.angle,
                                    0xFFFFFF, 1));
        const std::vector<VertexTextured> vertices = List();
        if (!c.drawn) {
            EXPECT_TRUE(vertices.empty());
            continue;
        }
        ASSERT_EQ(vertices.size(), 6u);
        // TL, TR, BL, TR, BR, BL.
        ExpectVertices({vertices[0], vertices[4]}, {c.tl, c.br}, 1e-4f);
        EXPECT_EQ(vertices[3].x, vertices[1].x);
        EXPECT_EQ(vertices[5].y, vertices[2].y);
        EXPECT_EQ(vertices[2].u, vertices[0].u);
        EXPECT_EQ(vertices[2].v, vertices[4].v);
    }

    // A page image stored at half size: coordinates scale by source / target.
    TPageEntry half = {0, 0, 10, 11, 3, 5, 20, 22, 32, 32, int16_t(page)};
    GR_Batch_SetDevice(nullptr);
    GR_TPE_DrawPart(&half, 7, 9, 4, 4, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    ExpectVertices({List()[0], List()[4]}, {{0, 0, 2 * u, 2 * v}, {4, 4, 4 * u, 4 * v}}, 0);
}

TEST_F(TexturedQuadTest, SlotPartGeneralStretchedAndSimple)
{
    const float u = 1 / 64.0f, v = 1 / 32.0f;
    // A slot part is not clipped: the rectangle may leave the image.
    ASSERT_TRUE(GR_Texture_DrawPart(page, 60, 30, 8, 4, 10, 20, 2, 0.5f, 0, 0xFFFFFF, 1));
    ExpectVertices(List(), {{10, 20, 60 * u, 30 * v}, {26, 20, 68 * u, 30 * v}, {26, 22, 68 * u, 34 * v},
                            {26, 22, 68 * u, 34 * v}, {10, 22, 60 * u, 34 * v}, {10, 20, 60 * u, 30 * v}},
                   0);

    // Stretched onto four corners: the whole source rectangle, offsets ignored.
    GR_Batch_SetDevice(nullptr);
    ASSERT_TRUE(GR_TPE_DrawPos(&entry, 0, 0, 100, 10, 90, 50, 5, 40, 0xFFFFFF, 1));
    ExpectVertices(List(), {{0, 0, 10 * u, 4 * v}, {100, 10, 30 * u, 4 * v}, {90, 50, 30 * u, 26 * v},
                            {90, 50, 30 * u, 26 * v}, {5, 40, 10 * u, 26 * v}, {0, 0, 10 * u, 4 * v}},
                   0);

    // Simple forms: unscaled, white, the draw alpha.
    DrawState_SetAlpha(0.25f);
    GR_Batch_SetDevice(nullptr);
    ASSERT_TRUE(GR_TPE_DrawSimple(&entry, 100, 200));
    std::vector<VertexTextured> quad = List();
    ExpectVertices({quad[0], quad[2]}, {{103, 205, 10 * u, 4 * v}, {123, 227, 30 * u, 26 * v}}, 0);
    EXPECT_EQ(quad[0].colour, 0x3FFFFFFFu);
    GR_Batch_SetDevice(nullptr);
    ASSERT_TRUE(GR_Texture_DrawSimple(page, 1, 2));
    quad = List();
    ExpectVertices({quad[0], quad[2]}, {{1, 2, 0, 0}, {65, 34, 1, 1}}, 0);

    // Explicit corners: 1, 2, 3, 3, 4, 1.
    GR_Batch_SetDevice(nullptr);
    GR_EmitQuad(texture, 1, 2, 3, 4, 5, 6, 7, 8, 0.1f, 0.2f, 0.3f, 0.4f, 11, 22, 33, 44);
    quad = List();
    ExpectVertices(quad, {{1, 2, 0.1f, 0.2f}, {3, 4, 0.3f, 0.2f}, {5, 6, 0.3f, 0.4f}, {5, 6, 0.3f, 0.4f},
                          {7, 8, 0.1f, 0.4f}, {1, 2, 0.1f, 0.2f}},
                   0);
    EXPECT_EQ(Colours(quad), (std::vector<uint32_t>{11, 22, 33, 33, 44, 11}));
}

TEST_F(TexturedQuadTest, InvalidSlotsAndEntriesDrawNothing)
{
    TPageEntry orphan = entry;
    orphan.texture = 999;
    EXPECT_FALSE(GR_Texture_Draw(999, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(GR_Texture_DrawPart(-1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(GR_Texture_DrawSimple(999, 0, 0));
    EXPECT_FALSE(GR_TPE_Draw(nullptr, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(GR_TPE_Draw(&orphan, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(GR_TPE_DrawPart(&orphan, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(GR_TPE_DrawTiled(&orphan, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 0, 0, 0, 1));
    EXPECT_EQ(GR_Batch_Queued(), 0);

    // A zero-sized slot is drawn as 8 x 8 over the whole texture.
    const int32_t empty = Texture_AddBlank(0, 0, false);
    ASSERT_TRUE(GR_Texture_Draw(empty, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    const std::vector<VertexTextured> quad = Queued(PR_TRIANGLELIST, Texture_GetRecord(empty));
    ExpectVertices({quad[0], quad[2]}, {{0, 0, 0, 0}, {8, 8, 1, 1}}, 0);
    EXPECT_EQ(Texture_GetSlot(empty)->width, 8);
    Texture_FreeSlot(empty);

    // A target size of 0 counts as 1, written back into the entry.
    entry.targetWidth = 0;
    GR_Batch_SetDevice(nullptr);
    GR_TPE_Draw(&entry, 0, 0, 0, 0, 1, 1, 0, 0, 1);
    EXPECT_EQ(entry.targetWidth, 1);
}

TEST_F(TexturedQuadTest, SlotTilesStartAtOrBeforeTheRegion)
{
    // A 64-pixel page at x = 40 over [0, 200): columns -24, 40, 104, 168, each
    // a fan of its own; only the first row without vertical tiling.
    const int32_t before = GR_Batch_Statistics().requests;
    ASSERT_TRUE(GR_Texture_DrawTiled(page, 0, 0, 40, 7, 1, 1, true, false, 0, 0, 200, 100, 0xFFFFFF, 1));
    EXPECT_EQ(GR_Batch_Statistics().requests - before, 4);
    const std::vector<VertexTextured> last = Queued(PR_TRIANGLEFAN, texture);
    ExpectVertices(last, {{168, 7, 0, 0}, {232, 7, 1, 0}, {232, 39, 1, 1}, {168, 39, 0, 1}}, 0);

    struct Case {
        const char* name;
        float x, xscale, xorig;
        bool htiled;
        int tiles;
        float lastLeft;
    };
    const Case cases[] = {
        {"32-wide tiles at 40 over [0, 100)", 40, 0.5f, 0, true, 4, 72},
        {"negative start", -70, 0.5f, 0, true, 4, 90},
        {"origin shifts every tile", 40, 0.5f, 10, true, 4, 67},
        {"untiled draws one column at x", 40.4f, 0.5f, 0, false, 1, 40},
        {"untiled at half rounds to even", 40.5f, 0.5f, 0, false, 1, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GR_Batch_SetDevice(nullptr);
        const int32_t start = GR_Batch_Statistics().requests;
        ASSERT_TRUE(GR_Texture_DrawTiled(page, c.xorig, 0, c.x, 0, c.xscale, 1, c.htiled, false, 0, 0, 100, 100,
                                         0xFFFFFF, 1));
        EXPECT_EQ(GR_Batch_Statistics().requests - start, c.tiles);
        EXPECT_EQ(Queued(PR_TRIANGLEFAN, texture)[0].x, c.lastLeft);
    }
    // A tile under one pixel wide draws nothing.
    EXPECT_FALSE(GR_Texture_DrawTiled(page, 0, 0, 0, 0, 0.01f, 1, true, true, 0, 0, 100, 100, 0, 1));
}

TEST_F(TexturedQuadTest, EntryTilesCoverTheViewInChunks)
{
    g_DrawView = {0, 0, 100, 60};
    // Bounding 32: start fmod(40, 32) - 32 = -24; (100 + 31) / 32 + 2 = 6 columns.
    ASSERT_TRUE(GR_TPE_DrawTiled(&entry, 99, 99, 40, 10, 1, 1, true, false, 0, 0, 0, 0, 0x00FF00, 1));
    const std::vector<VertexTextured> v = List();
    ASSERT_EQ(v.size(), 36u);
    const float u0 = 10 / 64.0f, v0 = 4 / 32.0f, u1 = 30 / 64.0f, v1 = 26 / 32.0f;
    for (int tile = 0; tile < 6; ++tile) {
        SCOPED_TRACE(tile);
        const float left = -24 + 32.0f * tile + 3, top = 15;
        // BL, TL, TR, TR, BR, BL; the origin is not applied.
        ExpectVertices({v.begin() + 6 * tile, v.begin() + 6 * tile + 6},
                       {{left, top + 22, u0, v1}, {left, top, u0, v0}, {left + 20, top, u1, v0},
                        {left + 20, top, u1, v0}, {left + 20, top + 22, u1, v1}, {left, top + 22, u0, v1}},
                       0);
    }

    // Many tiles come in chunks of whole tiles no larger than the batch's
    // largest request: 102 x 102 tiles of 4 x 4 over a 400 x 400 view.
    g_DrawView.right = g_DrawView.bottom = 400;
    TPageEntry small = {0, 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(page)};
    GR_Batch_SetDevice(nullptr);
    ASSERT_TRUE(GR_TPE_DrawTiled(&small, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    const int32_t total = 102 * 102 * 6;
    const int32_t chunk = GR_Batch_MaxVerts() - GR_Batch_MaxVerts() % 6;
    EXPECT_EQ(GR_Batch_Statistics().requests, (total + chunk - 1) / chunk);
    const std::vector<VertexTextured> tail = List();
    ASSERT_EQ(int32_t(tail.size()), total % chunk);
    EXPECT_EQ(tail.back().x, -4 + 101 * 4.0f); // the last tile's BL
    EXPECT_EQ(tail.back().y, -4 + 101 * 4.0f + 4);

    // A scale so small that the view needs billions of tiles is refused.
    EXPECT_FALSE(GR_TPE_DrawTiled(&small, 0, 0, 0, 0, 0.0002f, 0.0002f, true, true, 0, 0, 0, 0, 0, 1));
    EXPECT_FALSE(GR_TPE_DrawTiled(&small, 0, 0, 0, 0, 0.00005f, 1, true, true, 0, 0, 0, 0, 0, 1));
    EXPECT_FALSE(GR_TPE_DrawTiled(nullptr, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 0, 0, 0, 1));
}

TEST_F(TexturedQuadTest, EntryTilesDrawOnceUntiledOrThroughA3DCamera)
{
    struct Case {
        const char* name;
        bool version2;
        bool perspective;
        bool htiled;
        size_t vertices;
    };
    const Case cases[] = {
        {"untiled", false, false, false, 6},
        {"perspective camera in new-format data", true, true, true, 6},
        {"perspective camera in old data tiles", false, true, true, 36},
        {"flat camera tiles", true, false, true, 36},
    };
    g_DrawView = {0, 0, 100, 60};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GR_Batch_SetDevice(nullptr);
        Game_Version2Flag = c.version2;
        g_CameraManager.Clear();
        CCamera* camera = g_CameraManager.CreateCamera();
        if (c.perspective) {
            Matrix p;
            Matrix_BuildPerspective(p, 1, 1, 1, 100);
            camera->SetProjMat(p);
        }
        g_CameraManager.SetActiveCamera(camera->GetID());
        ASSERT_TRUE(GR_TPE_DrawTiled(&entry, 16, 16, 40, 10, 1, 1, c.htiled, false, 0, 0, 0, 0, 0xFFFFFF, 1));
        const std::vector<VertexTextured> v = List();
        ASSERT_EQ(v.size(), c.vertices);
        if (c.vertices == 6) {
            EXPECT_EQ(v[0].x, 40 + 3 - 16.0f) << "drawn once with its origin";
        }
    }
}

// ---- Pixels --------------------------------------------------------------------

class TexturedQuadPixelTest : public GpuBackendTest {
protected:
    void SetUp() override
    {
        GpuBackendTest::SetUp();
        if (HasFatalFailure()) return;
        GR_SetInterpolation(false);
        const uint32_t texels[4] = {kRed, kGreen, kBlue, kWhite};
        slot = Texture_AddFromPixels(2, 2, texels, sizeof texels);
    }
    void TearDown() override
    {
        Texture_FreeSlot(slot);
        GpuBackendTest::TearDown();
    }

    // Texel (tx, ty) of the 2 x 2 texture.
    static uint32_t Texel(int tx, int ty)
    {
        const uint32_t texels[4] = {kRed, kGreen, kBlue, kWhite};
        return texels[ty * 2 + tx];
    }

    int32_t slot = -1;
};

TEST_F(TexturedQuadPixelTest, TwoByTwoTextureScaledToTheTargetIsTexelExact)
{
    ASSERT_TRUE(GR_Texture_Draw(slot, 0, 0, 0, 0, 4, 4, 0, 0xFFFFFF, 1));
    std::vector<uint32_t> expected;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) expected.push_back(Texel(x / 4, y / 4));
    EXPECT_EQ(Picture(Pixels(), 8), Picture(expected, 8));
}

TEST_F(TexturedQuadPixelTest, TiledTextureStartsBeforeTheRegion)
{
    // At x = y = 1 the tiles start at -1: pixel 0 shows texel 1.
    ASSERT_TRUE(GR_Texture_DrawTiled(slot, 0, 0, 1, 1, 1, 1, true, true, 0, 0, 8, 8, 0xFFFFFF, 1));
    std::vector<uint32_t> expected;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) expected.push_back(Texel((x + 1) % 2, (y + 1) % 2));
    EXPECT_EQ(Picture(Pixels(), 8), Picture(expected, 8));
}

} // namespace
