#include "engine/graphics/transform.h"

#include "tests/engine/graphics/graphics_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using TransformTest = GraphicsFixture;

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};

Matrix Product(const Matrix& a, const Matrix& b)
{
    Matrix out;
    Matrix_Multiply(out, a, b);
    return out;
}

bool Same(const Matrix& a, const Matrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

Matrix Slot(int n)
{
    Matrix m;
    GR_GetMatrix(n, m);
    return m;
}

class TransformMatrices : public TransformTest {
protected:
    void SetUp() override
    {
        TransformTest::SetUp();
        Matrix_SetTranslation(world, 3, 4, 5);
        Matrix_BuildLookAt(view, {1, 2, -100}, {0, 0, 0}, {0, 1, 0});
        Matrix_BuildOrtho(projection, 480, -270, 1, 32000);
    }
    Matrix world, view, projection;
};

TEST_F(TransformMatrices, SetMatrixKeepsTheProductsAndHandsAllFiveOn)
{
    GR_SetMatrix(MATRIX_VIEW, view);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    fake.log.clear();
    GR_SetMatrix(MATRIX_WORLD, world);

    EXPECT_EQ(fake.log, (std::vector<std::string>{"FlushBatch", "MarkTransformDirty"}));
    const Matrix worldView = Product(world, view);
    EXPECT_TRUE(Same(Slot(MATRIX_WORLD_VIEW), worldView));
    EXPECT_TRUE(Same(Slot(MATRIX_WORLD_VIEW_PROJECTION), Product(worldView, projection)));
    ASSERT_EQ(fake.shaderMatrices.size(), 5u);
    const Matrix expected[5] = {view, projection, world, worldView, Product(worldView, projection)};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Same(fake.shaderMatrices[i], expected[i])) << i;
}

TEST_F(TransformMatrices, SetMatricesWithoutWorldRecomputesBothProducts)
{
    GR_SetMatrix(MATRIX_WORLD, world);
    GR_SetMatrices(nullptr, &view, &projection);
    EXPECT_TRUE(Same(Slot(MATRIX_WORLD), world));
    EXPECT_TRUE(Same(Slot(MATRIX_WORLD_VIEW), Product(world, view)));
    EXPECT_TRUE(Same(Slot(MATRIX_WORLD_VIEW_PROJECTION),
                     Product(Product(world, view), projection)));

    // Only a projection: world-view-projection follows it.
    Matrix other;
    Matrix_BuildOrtho(other, 100, 100, 1, 10);
    GR_SetMatrices(nullptr, nullptr, &other);
    EXPECT_TRUE(Same(Slot(MATRIX_WORLD_VIEW_PROJECTION), Product(Product(world, view), other)));
}

TEST_F(TransformMatrices, NothingChangesWithoutADevice)
{
    fake.ready = false;
    const Matrix before = Slot(MATRIX_WORLD);
    GR_SetMatrix(MATRIX_WORLD, world);
    GR_SetMatrices(&world, &view, &projection);
    Draw_Clear(0xFF0000FF);
    EXPECT_TRUE(Same(Slot(MATRIX_WORLD), before));
    EXPECT_TRUE(fake.log.empty());
    EXPECT_EQ(g_Transform.clearCount, 0);
}

class TargetClearTest : public TransformTest {
protected:
    void SetUp() override
    {
        TransformTest::SetUp();
        GR_SetViewport(0, 0, 640, 480); // the whole default target
        fake.log.clear();
    }
};

TEST_F(TargetClearTest, DeviceClearCoversTheWholeTarget)
{
    struct Case {
        const char* name;
        int flags;
        bool hasDepth;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"colour", CLEAR_COLOUR, true,
         {"SaveStateBlock", "ClearColour 0 1.0000 0.0000 0.5020 0.2000", "RestoreStateBlock"}},
        {"depth writes 1.0 and stencil 0", CLEAR_DEPTH, true,
         {"SaveStateBlock", "ClearDepthStencil 1.00 0", "RestoreStateBlock"}},
        {"all", CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL, true,
         {"SaveStateBlock", "ClearColour 0 1.0000 0.0000 0.5020 0.2000",
          "ClearDepthStencil 1.00 0", "RestoreStateBlock"}},
        {"no depth target", CLEAR_DEPTH, false, {"SaveStateBlock", "RestoreStateBlock"}},
        {"stencil alone is not cleared", CLEAR_STENCIL, true,
         {"SaveStateBlock", "RestoreStateBlock"}},
        {"flags 0: nothing", 0, true, {}},
    };
    int clears = 0;
    for (const Case& c : cases) {
        fake.log.clear();
        fake.stateCalls.clear();
        fake.targets.hasDepth = c.hasDepth;
        GR_Clear(0x338000FF, 0.25f, 9, c.flags);
        EXPECT_EQ(fake.log, c.expected) << c.name;
        if (c.flags == 0) continue;
        ++clears;
        EXPECT_EQ(fake.stateCalls,
                  (std::vector<FakeGraphicsBackend::StateCall>{{-1, RS_COLORWRITEENABLE, 15}}))
            << c.name;
    }
    EXPECT_EQ(g_Transform.clearCount, clears);
    EXPECT_EQ(g_Transform.lastClearColour, 0x338000FFu);
}

TEST_F(TargetClearTest, DeviceClearFillsEveryBoundColourTarget)
{
    fake.targets = {3, false, 640, 480};
    GR_Clear(0xFFFFFFFF, 1.0f, 0, CLEAR_COLOUR);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fake.Count("ClearColour " + std::to_string(i) + " 1.0000 1.0000 1.0000 1.0000"),
                  1);
    }
}

TEST_F(TargetClearTest, PartialViewportClearsWithAQuadAndRestoresEverything)
{
    Matrix world;
    Matrix_SetTranslation(world, 7, 8, 9);
    GR_SetMatrix(MATRIX_WORLD, world);
    GR_SetViewport(10, 10, 100, 100);
    fake.requestedShader = 4;
    fake.targets = {2, true, 640, 480};
    g_GraphicsLayer.cullRectStale = false;
    fake.log.clear();

    GR_Clear(0x80402010, 0.5f, 0, CLEAR_COLOUR | CLEAR_DEPTH);

    const std::vector<FakeGraphicsBackend::StateCall> states = {
        {-1, RS_CULLMODE, 0},         {-1, RS_ALPHATESTENABLE, 0}, {-1, RS_BLENDENABLE, 0},
        {-1, RS_COLORWRITEENABLE, 15}, {-1, RS_ZTESTENABLE, 1},     {-1, RS_ZFUNC, 8},
        {-1, RS_ZWRITEENABLE, 1},
    };
    EXPECT_EQ(fake.stateCalls, states);
    ASSERT_EQ(fake.queued.size(), 2u);
    for (const std::vector<uint8_t>& bytes : fake.queued) {
        ASSERT_EQ(bytes.size(), 4 * sizeof(Vertex16));
        Vertex16 v[4];
        std::memcpy(v, bytes.data(), sizeof v);
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v[i].x, corners[i][0]);
            EXPECT_EQ(v[i].y, corners[i][1]);
            EXPECT_EQ(v[i].z, 0.5f);
            EXPECT_EQ(v[i].colour, 0x80402010u);
        }
    }
    // Targets in turn, built-in shader while drawing, then the saved set-up back.
    const std::vector<std::string>& log = fake.log;
    std::vector<std::string> calls;
    for (const std::string& line : log) {
        if (line != "FlushBatch" && line != "MarkTransformDirty") calls.push_back(line);
    }
    const std::vector<std::string> expected = {
        "SaveStateBlock",  "SaveBoundTargets", "RequestShader -1",   "ApplyShader",
        "SetColourTarget0 0", "AllocVerts 5 16 4", "SetColourTarget0 1", "AllocVerts 5 16 4",
        "RestoreBoundTargets", "RestoreStateBlock", "RequestShader 4", "ApplyShader"};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(Same(Slot(MATRIX_WORLD), world));
    EXPECT_TRUE(g_GraphicsLayer.cullRectStale);
    EXPECT_EQ(g_Transform.clearCount, 1);
    EXPECT_EQ(g_Transform.lastClearColour, 0u); // only the device clear records it
}

TEST_F(TargetClearTest, QuadClearWritesOnlyTheBuffersAskedFor)
{
    GR_SetViewport(0, 0, 320, 480);
    GR_Clear(0, 1.0f, 0, CLEAR_DEPTH);
    const std::vector<FakeGraphicsBackend::StateCall> states = {
        {-1, RS_CULLMODE, 0}, {-1, RS_ALPHATESTENABLE, 0}, {-1, RS_BLENDENABLE, 0},
        {-1, RS_COLORWRITEENABLE, 0}, {-1, RS_ZTESTENABLE, 1}, {-1, RS_ZFUNC, 8},
        {-1, RS_ZWRITEENABLE, 1}};
    EXPECT_EQ(fake.stateCalls, states);
    EXPECT_EQ(fake.Count("SaveBoundTargets"), 0); // one target: no switching

    fake.stateCalls.clear();
    GR_Clear(0, 1.0f, 0, CLEAR_COLOUR);
    EXPECT_EQ(fake.stateCalls.back(), (FakeGraphicsBackend::StateCall{-1, RS_ZTESTENABLE, 0}));
}

TEST_F(TargetClearTest, ClearAlphaPutsTheClampedAlphaOnTop)
{
    struct Case {
        float alpha;
        uint32_t expected;
    };
    const Case cases[] = {{1.5f, 0xFF336699}, {-1.0f, 0x00336699}, {0.5f, 0x7F336699},
                          {1.0f, 0xFF336699}, {0.0f, 0x00336699}};
    for (const Case& c : cases) {
        fake.log.clear();
        Draw_ClearAlpha(0x12336699, c.alpha);
        EXPECT_EQ(g_Transform.lastClearColour, c.expected) << c.alpha;
        EXPECT_EQ(fake.log.front(), "FlushBatch") << c.alpha;
        EXPECT_EQ(fake.Count("ClearDepthStencil 1.00 0"), 1) << c.alpha;
    }
    Draw_Clear(0xFF0000FF);
    EXPECT_EQ(g_Transform.lastClearColour, 0xFF0000FFu);
}

} // namespace
