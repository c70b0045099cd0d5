// Drawing primitives: vertex counts and geometry of circles, rectangles and
// lines, the health bar's colours, the primitive builder's texture check,
// capacity and whole-primitive submission (read from the staging block of a
// batch without a device); then pixels: a filled and an outlined rectangle
// on the 8 x 8 GPU rig.
#include "engine/graphics/primitives.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/value_fixture.h"
#include "engine/graphics/graphics_builtins.h"
#include "engine/graphics/draw_state.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/vertex_batch.h"
#include "tests/engine/core/object_cleanup.h"
#include "tests/engine/graphics/batch_queue.h"
#include "tests/engine/graphics/gpu_backend_test_rig.h"

namespace {

// The vertices of the last untextured requests of (type, format).
template <typename Vertex>
std::vector<Vertex> Queued(int type, int format)
{
    return QueuedVertices<Vertex>(type, nullptr, format);
}

int32_t Requests() { return GR_Batch_Statistics().requests; }

class PrimitivesTest : public value_test::ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        GR_Batch_SetDevice(nullptr);
        GrowBatchStaging();
        DrawState_Reset();
    }
    void TearDown() override
    {
        GR_Batch_Flush();
        DrawState_Reset();
        ValueTest::TearDown();
    }
};

TEST_F(PrimitivesTest, CirclePrecisionIsAMultipleOfFourFrom4To64)
{
    const int32_t cases[][2] = {{30, 28}, {2, 4}, {100, 64}, {3, 4}, {24, 24}};
    for (const auto& c : cases) {
        Draw_SetCirclePrecision(c[0]);
        EXPECT_EQ(Draw_GetCirclePrecision(), c[1]) << c[0];
    }
}

TEST_F(PrimitivesTest, CirclesAre3NTrianglesAndNPlusOneOutlinePoints)
{
    Draw_Circle(10.0f, 10.0f, 5.0f, false);
    const auto filled = Queued<VertexPositionColour>(PR_TRIANGLELIST, VF_POSITION_COLOUR);
    ASSERT_EQ(filled.size(), 72u);
    EXPECT_FLOAT_EQ(filled[0].x, 11.0f) << "the centre, with the draw offset";
    EXPECT_FLOAT_EQ(filled[1].x, 16.0f);
    GR_Batch_Flush();
    Draw_Circle(10.0f, 10.0f, 5.0f, true);
    const auto outline = Queued<VertexPositionColour>(PR_LINESTRIP, VF_POSITION_COLOUR);
    ASSERT_EQ(outline.size(), 25u);
    EXPECT_NEAR(outline.back().x, outline.front().x, 1e-4);
    EXPECT_NEAR(outline.back().y, outline.front().y, 1e-4);
}

TEST_F(PrimitivesTest, RectanglesTakeTheOffsetOnTheFarEdgesOnly)
{
    Draw_Rectangle(10.0f, 10.0f, 10.0f, 10.0f, false);
    const auto v = Queued<VertexTextured>(PR_TRIANGLEFAN, VF_TEXTURED);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_FLOAT_EQ(v[0].x, 10.0f);
    EXPECT_FLOAT_EQ(v[2].x, 11.01f);
    EXPECT_FLOAT_EQ(v[2].y, 11.01f);
    const int32_t before = Requests();
    Draw_Rectangle(10.0f, 10.0f, 12.0f, 12.0f, true);
    EXPECT_EQ(Requests() - before, 2) << "the strip and the corner points";
    EXPECT_EQ(Queued<VertexTextured>(PR_POINTLIST, VF_TEXTURED).size(), 4u);
}

TEST_F(PrimitivesTest, LinesOfNoLengthDrawNothing)
{
    const int32_t before = Requests();
    Draw_LineWidth(5.0f, 5.0f, 5.0f, 5.0f, 3.0f);
    Draw_Arrow(5.0f, 5.0f, 5.0f, 5.0f, 4.0f);
    EXPECT_EQ(Requests(), before);
    Draw_LineWidth(0.0f, 0.0f, 10.0f, 0.0f, 4.0f);
    const auto v = Queued<VertexPositionColour>(PR_TRIANGLEFAN, VF_POSITION_COLOUR);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].y, 3.0f);
    EXPECT_FLOAT_EQ(v[3].y, -1.0f);
}

TEST_F(PrimitivesTest, HealthBarShowsItsBackgroundAndBlendsItsColour)
{
    constexpr uint32_t back = 0x00FF00, low = 0x0000FF, high = 0xFF0000;
    const uint32_t mid = Colour_Merge(low, high, 0.5f);
    int32_t before = Requests();
    Draw_Healthbar(0, 0, 100, 10, 0.0f, back, low, mid, high, 0, true, false);
    EXPECT_EQ(Requests() - before, 1) << "only the background";
    EXPECT_EQ(Queued<VertexTextured>(PR_TRIANGLEFAN, VF_TEXTURED)[0].colour, 0xFF000000u | back);

    before = Requests();
    Draw_Healthbar(0, 0, 100, 10, 75.0f, back, low, mid, high, 0, true, false);
    EXPECT_EQ(Requests() - before, 2);
    const auto bar = Queued<VertexTextured>(PR_TRIANGLEFAN, VF_TEXTURED);
    ASSERT_EQ(bar.size(), 5u);
    EXPECT_EQ(bar[0].colour, 0xFF000000u | Colour_Merge(mid, high, 0.5f));
    EXPECT_FLOAT_EQ(bar[1].x, 76.01f) << "three quarters of the width, plus the offset and the nudge";
}

TEST_F(PrimitivesTest, TexturesAreCheckedBeforeUse)
{
    EXPECT_EQ(object_cleanup::RaisedBy([] { Draw_PrimitiveBegin(PR_TRIANGLELIST, 20); }), "Illegal texture supplied.");
    const int32_t slot = Texture_AddBlank(64, 32, false);
    TPageEntry entry{16, 8, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(slot)};
    EXPECT_EQ(object_cleanup::RaisedBy([&] { Draw_PrimitiveBegin(PR_TRIANGLELIST, reinterpret_cast<intptr_t>(&entry)); }),
              "Illegal texture supplied.")
        << "an entry that is not live is never read";
    TPageEntry_Register(&entry);
    EXPECT_EQ(object_cleanup::RaisedBy([&] { Draw_PrimitiveBegin(PR_TRIANGLELIST, reinterpret_cast<intptr_t>(&entry)); }),
              "<nothing raised>");
    Draw_VertexTexture(0, 0, 1.0f, 0.5f);
    Draw_VertexTexture(0, 0, 0.0f, 0.0f);
    Draw_VertexTexture(0, 0, 0.0f, 0.0f);
    Draw_PrimitiveEnd();
    const int queued = GR_Batch_Queued();
    auto* end = static_cast<VertexTextured*>(GR_Batch_AllocVerts(PR_TRIANGLELIST, Texture_GetRecord(slot), VF_TEXTURED, 0));
    ASSERT_EQ(queued, 3);
    EXPECT_FLOAT_EQ((end - 3)->u, 0.5f) << "(16 x 1 + 16) / 64";
    EXPECT_FLOAT_EQ((end - 3)->v, 0.5f) << "(16 x 0.5 + 8) / 32";
    TPageEntry_Unregister(&entry);
    GR_Batch_Flush();
    Texture_FreeSlot(slot);
}

TEST_F(PrimitivesTest, TheBuilderKeeps1001VerticesAndSubmitsWholePrimitives)
{
    Draw_PrimitiveBegin(PR_POINTLIST, -1);
    for (int i = 0; i < 1002; ++i) Draw_Vertex(float(i), 0.0f);
    EXPECT_EQ(Draw_PrimitiveVertexCount(), 1001);

    struct Case {
        int type;
        int added;
        int submitted;
    };
    const Case cases[] = {{PR_TRIANGLELIST, 3, 3}, {PR_TRIANGLELIST, 4, 3}, {PR_LINELIST, 3, 2},
                          {PR_LINESTRIP, 1, 0},    {PR_TRIANGLEFAN, 4, 4},  {9, 6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " with " << c.added);
        GR_Batch_Flush();
        Draw_PrimitiveBegin(c.type, -1);
        for (int i = 0; i < c.added; ++i) Draw_VertexColour(float(i), 1.0f, 0x0000FF, 0.5f);
        const int32_t before = Requests();
        Draw_PrimitiveEnd();
        EXPECT_EQ(GR_Batch_Queued(), c.submitted);
        EXPECT_EQ(Requests() - before, c.submitted > 0 ? 1 : 0);
    }
    Draw_PrimitiveEnd();
    EXPECT_EQ(GR_Batch_Queued(), 0) << "kind 9 submits nothing, again";
}

// Entered with fewer arguments than they read: the missing ones are not read.
TEST_F(PrimitivesTest, RoundRectExtReadsOnlyTheArgumentsItIsGiven)
{
    int32_t index = -1;
    if (!Function_FindByName("draw_roundrect_ext", &index)) Graphics_RegisterFunctions();
    ASSERT_TRUE(Function_FindByName("draw_roundrect_ext", &index));
    const BuiltinRoutine routine = g_FunctionTable.entries[index].routine;
    // Box (0, 0) .. (40, 20); then radii 0.5 and outline 0.5.
    RValue args[7] = {object_cleanup::Real(0), object_cleanup::Real(0), object_cleanup::Real(40), object_cleanup::Real(20),
                      object_cleanup::Real(0.5), object_cleanup::Real(0.5), object_cleanup::Real(0.5)};
    RValue result;
    routine(&result, nullptr, nullptr, 5, args);
    const auto filled = Queued<VertexTextured>(PR_TRIANGLEFAN, VF_TEXTURED);
    ASSERT_EQ(filled.size(), 24u + 6u) << "radius 10, filled";
    EXPECT_FLOAT_EQ(filled[0].x, 21.005f) << "the centre of 1 .. 41.01";
    EXPECT_FLOAT_EQ(filled[1].x, 41.01f) << "the first arc point touches the right edge";
    EXPECT_FLOAT_EQ(filled[7].y, 21.01f) << "a quarter round: the bottom edge";
    GR_Batch_Flush();
    routine(&result, nullptr, nullptr, 7, args);
    EXPECT_EQ(Queued<VertexTextured>(PR_LINESTRIP, VF_TEXTURED).size(), 30u) << "outline 0.5 is on";
}

// ---- Pixels --------------------------------------------------------------------

constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFF0000FFu;

class PrimitivesPixelTest : public GpuBackendTest {
protected:
    void SetUp() override
    {
        GpuBackendTest::SetUp();
        if (HasFatalFailure()) return;
        DrawState_Reset();
        DrawState_SetColour(0x0000FF);
    }
    void TearDown() override
    {
        DrawState_Reset();
        GpuBackendTest::TearDown();
    }
    static uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return p[size_t(y * kSize + x)]; }
};

TEST_F(PrimitivesPixelTest, AFilledRectangleCoversItsCornersInclusive)
{
    Draw_Rectangle(2, 2, 5, 5, false);
    const std::vector<uint32_t> pixels = Pixels();
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool inside = x >= 2 && x <= 5 && y >= 2 && y <= 5;
            EXPECT_EQ(At(pixels, x, y), inside ? kRed : kBlack) << x << ", " << y;
        }
    }
}

// Off whole coordinates: a line exactly on a pixel edge is lit on either
// side by the rasteriser's rule. The strip's last pixel (the diamond-exit
// rule leaves it) is the corner point's.
TEST_F(PrimitivesPixelTest, AnOutlineSetsItsCorners)
{
    Draw_Rectangle(1.5f, 1.5f, 5.5f, 5.5f, true);
    const std::vector<uint32_t> pixels = Pixels();
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool edge = (x == 1 || x == 6) && y >= 1 && y <= 6;
            const bool rim = (y == 1 || y == 6) && x >= 1 && x <= 6;
            EXPECT_EQ(At(pixels, x, y), edge || rim ? kRed : kBlack) << x << ", " << y;
        }
    }
}

} // namespace
