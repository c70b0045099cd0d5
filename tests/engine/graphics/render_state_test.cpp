#include "engine/graphics/render_state.h"

#include "tests/engine/graphics/graphics_test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

using StateCall = FakeGraphicsBackend::StateCall;

class RenderStateTest : public GraphicsFixture {
protected:
    // Defaults requested and applied: nothing dirty, nothing handed on yet.
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        rs.ResetDefaults();
        rs.ApplyDirty();
        fake.stateCalls.clear();
    }

    RenderStateManager& rs = g_RenderStateManager;
};

struct StateRef {
    const char* name;
    int sampler; // -1: render state
    int state;
    int32_t changed;
};

void Set(RenderStateManager& rs, const StateRef& s, int32_t value)
{
    if (s.sampler < 0)
        rs.SetRenderState(s.state, value);
    else
        rs.SetSamplerState(s.sampler, s.state, value);
}

int32_t Get(const RenderStateManager& rs, const StateRef& s)
{
    return s.sampler < 0 ? rs.GetRenderState(s.state) : rs.GetSamplerState(s.sampler, s.state);
}

const StateRef kStates[] = {
    {"render 0", -1, 0, 9},
    {"srcblend", -1, RS_SRCBLEND, 2},
    {"fogend (float)", -1, RS_FOGEND, std::bit_cast<int32_t>(20.0f)},
    {"destblendalpha (last)", -1, RS_DESTBLENDALPHA, 1},
    {"sampler 0 magfilter", 0, SS_MAGFILTER, 0},
    {"sampler 3 maxmip (float)", 3, SS_MAXMIP, std::bit_cast<int32_t>(4.0f)},
    {"sampler 7 mipenable (bit 79)", 7, SS_MIPENABLE, 0},
};

TEST_F(RenderStateTest, StateSetAndSetBackBeforeFlushLeavesNothingDirty)
{
    for (const StateRef& s : kStates) {
        const int32_t applied = Get(rs, s);
        Set(rs, s, s.changed);
        EXPECT_NE(rs.AnyDirty(), 0u) << s.name;
        EXPECT_EQ(Get(rs, s), s.changed) << s.name;
        Set(rs, s, s.changed + 7);
        EXPECT_NE(rs.AnyDirty(), 0u) << s.name;
        Set(rs, s, applied);
        EXPECT_EQ(rs.AnyDirty(), 0u) << s.name;
        rs.ApplyDirty();
        EXPECT_TRUE(fake.stateCalls.empty()) << s.name;
    }
}

TEST_F(RenderStateTest, DirtyBitsNameTheChangedStates)
{
    rs.SetRenderState(RS_CULLMODE, 2);
    rs.SetRenderState(RS_DESTBLENDALPHA, 1);
    EXPECT_EQ(rs.RenderDirtyMask(), (uint64_t{1} << 8) | (uint64_t{1} << 35));
    EXPECT_EQ(rs.AnyDirty(), rs.RenderDirtyMask());

    // A sampler change alone shows as bit 0 of any dirty.
    rs.SetRenderState(RS_CULLMODE, 0);
    rs.SetRenderState(RS_DESTBLENDALPHA, 6);
    rs.SetSamplerState(5, SS_ADDRESSV, 0);
    EXPECT_EQ(rs.RenderDirtyMask(), 0u);
    EXPECT_EQ(rs.AnyDirty(), 1u);
}

TEST_F(RenderStateTest, ApplyDirtyHandsOnChangedStatesInAscendingOrder)
{
    rs.SetSamplerState(7, SS_MIPENABLE, 0);
    rs.SetRenderState(RS_COLORWRITEENABLE, 7);
    rs.SetSamplerState(0, SS_MAGFILTER, 0);
    rs.SetRenderState(RS_SRCBLEND, 1);
    rs.SetRenderState(RS_DESTBLENDALPHA, 2);
    rs.SetSamplerState(6, SS_ADDRESSU, 0);
    rs.ApplyDirty();

    const std::vector<StateCall> expected = {
        {-1, RS_SRCBLEND, 1},   {-1, RS_COLORWRITEENABLE, 7}, {-1, RS_DESTBLENDALPHA, 2},
        {0, SS_MAGFILTER, 0},   {6, SS_ADDRESSU, 0},          {7, SS_MIPENABLE, 0},
    };
    EXPECT_EQ(fake.stateCalls, expected);
    EXPECT_EQ(rs.AnyDirty(), 0u);
    EXPECT_EQ(rs.GetAppliedSamplerState(6, SS_ADDRESSU), 0);

    // Applied now: setting the same values again costs nothing.
    fake.stateCalls.clear();
    rs.SetRenderState(RS_SRCBLEND, 1);
    rs.SetSamplerState(7, SS_MIPENABLE, 0);
    rs.ApplyDirty();
    EXPECT_TRUE(fake.stateCalls.empty());
}

TEST_F(RenderStateTest, ResetDefaultsThenForceApplyAllHandsOnEveryDefault)
{
    rs.SetRenderState(RS_ZTESTENABLE, 1);
    rs.SetSamplerState(2, SS_MAXANISO, 3);
    rs.ResetDefaults();
    rs.ForceApplyAll();

    const int32_t f0 = std::bit_cast<int32_t>(0.0f), f1 = std::bit_cast<int32_t>(1.0f);
    const int32_t renderDefaults[RS_COUNT] = {0, 0, 3, 2, 1, 0, 5, 6,  0, 4, 0, 5,
                                              1, 0, 0, 0, 1, f0, f1, 0, 0, 0, 0, 3,
                                              15, 0, 1, 1, 1, 8, 0, -1, -1, 0, 5, 6};
    const int32_t samplerDefaults[SS_COUNT] = {
        1, 1, 1, 1, 1, f0, std::bit_cast<int32_t>(16.0f), f0, 16, 2};
    std::vector<StateCall> expected;
    for (int n = 0; n < RS_COUNT; ++n) expected.push_back({-1, n, renderDefaults[n]});
    for (int s = 0; s < SAMPLER_COUNT; ++s) {
        for (int k = 0; k < SS_COUNT; ++k) expected.push_back({s, k, samplerDefaults[k]});
    }
    EXPECT_EQ(fake.stateCalls, expected);
    EXPECT_EQ(rs.AnyDirty(), 0u);
}

TEST_F(RenderStateTest, ResetDefaultsMarksEverythingDirtyAndResetsLayerFlags)
{
    g_GraphicsLayer.interpolation[3] = false;
    g_GraphicsLayer.repeat[0] = true;
    g_GraphicsLayer.perspective = false;
    g_GraphicsLayer.zTest = false;
    g_GraphicsLayer.fogEnabled = true;
    g_GraphicsLayer.fogEnd = 50.0f;
    rs.ResetDefaults();
    EXPECT_NE(rs.AnyDirty(), 0u);
    EXPECT_TRUE(g_GraphicsLayer.interpolation[3]);
    EXPECT_FALSE(g_GraphicsLayer.repeat[0]);
    EXPECT_TRUE(g_GraphicsLayer.perspective);
    EXPECT_TRUE(g_GraphicsLayer.zTest);
    EXPECT_FALSE(g_GraphicsLayer.fogEnabled);
    EXPECT_EQ(g_GraphicsLayer.fogEnd, 1.0f);
}

TEST_F(RenderStateTest, GettersOutsideTheRangesReturnZero)
{
    EXPECT_EQ(rs.GetRenderState(RS_COUNT), 0);
    EXPECT_EQ(rs.GetRenderState(-1), 0);
    EXPECT_EQ(rs.GetSamplerState(SAMPLER_COUNT, 0), 0);
    EXPECT_EQ(rs.GetSamplerState(0, SS_COUNT), 0);
    EXPECT_EQ(rs.GetSamplerState(-1, 0), 0);
    EXPECT_EQ(rs.GetAppliedSamplerState(SAMPLER_COUNT, 0), 0);
    EXPECT_EQ(rs.GetAppliedSamplerState(0, SS_COUNT), 0);
    // In-range neighbours hold non-zero defaults, so the zeros above are the bounds.
    EXPECT_EQ(rs.GetRenderState(RS_DESTBLENDALPHA), 6);
    EXPECT_EQ(rs.GetSamplerState(7, SS_MIPENABLE), 2);
}

TEST_F(RenderStateTest, PushAndPopRestoreRenderAndSamplerStates)
{
    rs.PushState();
    rs.SetRenderState(RS_CULLMODE, 2);
    rs.SetSamplerState(4, SS_MIPFILTER, 2);
    rs.PopState();
    EXPECT_EQ(rs.StackDepth(), 0);
    EXPECT_EQ(rs.GetRenderState(RS_CULLMODE), 0);
    EXPECT_EQ(rs.GetSamplerState(4, SS_MIPFILTER), 1);
    // Restored to the applied values before any flush: nothing to hand on.
    EXPECT_EQ(rs.AnyDirty(), 0u);
}

TEST_F(RenderStateTest, The33rdPushReportsAndSavesNothing)
{
    for (int i = 0; i < STATE_STACK_SIZE; ++i) {
        rs.SetRenderState(RS_ALPHATESTREF, i);
        rs.SetSamplerState(i % SAMPLER_COUNT, SS_MAXANISO, i);
        rs.PushState();
    }
    EXPECT_EQ(rs.StackDepth(), STATE_STACK_SIZE);

    rs.SetRenderState(RS_ALPHATESTREF, 99);
    testing::internal::CaptureStdout();
    rs.PushState();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GPU state stack has run out of space\n");
    EXPECT_EQ(rs.StackDepth(), STATE_STACK_SIZE);

    // The 32 saved blocks are as they were: each pop restores its own values.
    for (int i = STATE_STACK_SIZE - 1; i >= 0; --i) {
        rs.PopState();
        EXPECT_EQ(rs.GetRenderState(RS_ALPHATESTREF), i);
        EXPECT_EQ(rs.GetSamplerState(i % SAMPLER_COUNT, SS_MAXANISO), i);
    }
    EXPECT_EQ(rs.StackDepth(), 0);
}

TEST_F(RenderStateTest, PopOnAnEmptyStackReportsAndChangesNothing)
{
    // Once before any push, once after a balanced push and pop (block 0 then
    // holds an older state that must not come back).
    for (int round = 0; round < 2; ++round) {
        rs.SetRenderState(RS_STENCILREF, 40 + round);
        rs.SetSamplerState(1, SS_MIPBIAS, 7);
        const uint64_t dirty = rs.AnyDirty();
        testing::internal::CaptureStdout();
        rs.PopState();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Attempting to drop below bottom of GPU state stack\n");
        EXPECT_EQ(rs.StackDepth(), 0);
        EXPECT_EQ(rs.GetRenderState(RS_STENCILREF), 40 + round);
        EXPECT_EQ(rs.GetSamplerState(1, SS_MIPBIAS), 7);
        EXPECT_EQ(rs.AnyDirty(), dirty);

        rs.PushState();
        rs.SetRenderState(RS_STENCILREF, 0);
        rs.PopState();
    }
}

TEST_F(RenderStateTest, WriteStatesWritesRenderStatesOneTo35)
{
    struct ByteSink {
        std::vector<uint8_t> bytes;
        void WriteRaw(const void* data, int size)
        {
            const auto* p = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), p, p + size);
        }
    } sink;
    rs.SetRenderState(RS_ZTESTENABLE, 0x01020304);
    rs.SetRenderState(RS_DESTBLENDALPHA, -2);
    EXPECT_EQ(rs.WriteStates(sink), 35);
    ASSERT_EQ(sink.bytes.size(), 35u * 4);
    EXPECT_EQ(std::vector<uint8_t>(sink.bytes.begin(), sink.bytes.begin() + 4),
              (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(std::vector<uint8_t>(sink.bytes.end() - 4, sink.bytes.end()),
              (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
}

} // namespace
