// Sprite drawing: frame wrapping, frame bounds and texture identifiers on
// hand-made sprites; then a writer-built file (TPAG, TXTR, SPRT) loaded
// headless and its sprite drawn on the GPU rig: frames wrapped (5 of 4 is 1,
// negative frames from the end), placed by origin and scale, culled by the
// cull radius against the view, and the other drawers' placement.
#include "engine/assets/sprite_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/profiler.h"
#include "engine/graphics/graphics_services.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture_chunks.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/world/instance.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/gen8.h"
#include "engine/assets/sprite_table.h"
#include "engine/scene/instance_draw.h"
#include "tests/engine/graphics/gpu_backend_test_rig.h"
#include "tools/datafile/resource_chunks.h"
#include "tests/engine/graphics/resource_chunk_loader.h"
#include "engine/sequence/sprite_sequence.h"
#include "tests/engine/sequence/sequence_test_support.h"

namespace {

TEST(SpriteDrawFrames, FramesAreFlooredAndWrapped)
{
    struct Case {
        const char* name;
        float frame;
        int32_t count;
        int32_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"inside", 2, 4, 2},          {"one past the end", 4, 4, 0}, {"5 of 4", 5, 4, 1},
        {"9 of 4", 9, 4, 1},          {"-1 is the last", -1, 4, 3},  {"-0.5 floors to -1", -0.5f, 4, 3},
        {"-4 of 4", -4, 4, 0},        {"-5 of 4", -5, 4, 3},         {"3.99 floors", 3.99f, 4, 3},
        {"one frame", 7, 1, 0},       {"huge", 1e30f, 3, int32_t(std::fmod(double(1e30f), 3.0))},
        {"not finite", nan, 4, 0},    {"no frames", 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpriteDraw_WrapFrame(c.frame, c.count), c.expected);
    }
}

TEST(SpriteDrawFrames, BoundsAndTexturesComeFromTheFrameEntries)
{
    TPageEntry entries[2] = {{0, 0, 2, 3, 5, 6, 2, 3, 16, 16, 0}, {0, 0, 4, 4, 1, 1, 4, 4, 16, 16, 0}};
    CSprite sprite{.width = 16, .height = 16, .frameCount = 2};
    sprite.frameEntries = {&entries[0], &entries[1]};
    const SpriteFrameBounds b = sprite.GetFrameBounds(0);
    EXPECT_EQ((std::vector<int32_t>{b.left, b.top, b.right, b.bottom}), (std::vector<int32_t>{5, 6, 7, 9}));
    for (int32_t frame : {-1, 2}) {
        const SpriteFrameBounds out = sprite.GetFrameBounds(frame);
        EXPECT_EQ((std::vector<int32_t>{out.left, out.top, out.right, out.bottom}), (std::vector<int32_t>{0, 0, 0, 0}));
    }
    EXPECT_EQ(sprite.GetTexture(-1).entry, &entries[1]);
    EXPECT_EQ(sprite.GetTexture(4).entry, &entries[0]);
    sprite.spriteKind = 1; // vector
    EXPECT_EQ(sprite.GetTexture(0).entry, nullptr);
    EXPECT_EQ(sprite.GetTexture(0).slot, -1);
    sprite.spriteKind = 0;
    sprite.frameCount = 0;
    EXPECT_EQ(sprite.GetTexture(0).entry, nullptr);
}

TEST(SpriteDrawFrames, RefusalsDrawNothing)
{
    TPageEntry entry{0, 0, 1, 1, 0, 0, 1, 1, 1, 1, -1};
    CSprite sprite{.width = 1, .height = 1, .frameCount = 1};
    sprite.frameEntries = {&entry};
    // Frames from an embedded sequence: a negative frame is refused.
    sprite.sequence = sequence_test::MakeSpriteSequence({{0, 1}}, 30, 0, 0, 1);
    g_SurfaceState.viewCulling = false;
    EXPECT_FALSE(sprite.DrawSimple(-1, 0, 0));
    EXPECT_FALSE(sprite.DrawStretched(-1, 0, 0, 4, 4, 0xFFFFFF, 1));
    EXPECT_FALSE(sprite.DrawTiled(-0.5f, 0, 0, 1, 1, true, true, 0, 0, 8, 8, 0xFFFFFF, 1));
    sprite.sequence = nullptr;
    // Nine-slice drawing on: the part, general, four-corner and tiled draws
    // are script errors.
    sprite.nineSlice = std::make_shared<CNineSliceData>();
    sprite.nineSlice->enabled = true;
    EXPECT_THROW(sprite.DrawPart(0, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFF, 1), QXDKLException);
    EXPECT_THROW(sprite.DrawPos(0, 0, 0, 1, 0, 1, 1, 0, 1, 0xFFFFFF, 1), QXDKLException);
    g_SurfaceState.viewCulling = true;
}

// A page of four 2 x 2 frames side by side (red, green, blue, white) and a
// sprite "sFrames" of them with origin (2, 1), its right edge's middle.
class SpriteDrawPixelTest : public GpuBackendTest {
protected:
    static constexpr uint32_t kFrameColours[4] = {kRed, kGreen, kBlue, kWhite};

    void SetUp() override
    {
        GpuBackendTest::SetUp();
        if (HasFatalFailure()) return;
        GR_SetInterpolation(false);
        m_major = g_GameHeader.majorVersion;
        g_GameHeader.majorVersion = 2;

        std::vector<uint32_t> pixels(8 * 2);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = kFrameColours[(i % 8) / 2];
        std::vector<uint8_t> blob(16 + pixels.size() * 4);
        const uint32_t header[4] = {0x20574152, 8, 2, 0}; // "RAW ", width, height, RGBA
        std::memcpy(blob.data(), header, sizeof header);
        std::memcpy(blob.data() + 16, pixels.data(), pixels.size() * 4);
        DataFileTextures textures;
        textures.mipCounts = false; // Game_Version2Flag is off
        for (int16_t k = 0; k < 4; ++k) textures.entries.push_back({int16_t(2 * k), 0, 2, 2, 0, 0, 2, 2, 2, 2, 0});
        textures.pages = {{0, 0, blob}};
        DataFileResources resources;
        resources.sprites = {{.name = "sFrames", .width = 2, .height = 2, .originX = 2, .originY = 1,
                              .frames = {0, 1, 2, 3}}};
        DataFileWriter writer;
        writer.Gen8({});
        DataFile_AddResourceChunks(writer, resources, textures);
        DataFile_AddTextureChunks(writer, textures);
        m_file = DataFile_FinishWithResources(writer, textures, resources);

        ASSERT_EQ(LoadResourceChunks(m_file), nullptr);
        sprite = Sprite_Get(Sprite_FindByName("sFrames"));
        ASSERT_NE(sprite, nullptr);
        ASSERT_EQ(sprite->cullRadius, 3); // ceil(sqrt(2 * 2 + 1 * 1))
    }

    void TearDown() override
    {
        Sprite_FreeAll();
        for (int32_t slot : TexturePages_GetSlots()) Texture_FreeSlot(slot);
        TextureChunks_Reset();
        g_GameHeader.majorVersion = m_major;
        g_SurfaceState.viewCulling = true;
        GpuBackendTest::TearDown();
    }

    // An 8 x 8 picture: colour inside each rectangle [left, right) x [top,
    // bottom), black elsewhere; later rectangles win.
    struct Fill {
        uint32_t colour;
        int left, top, right, bottom;
    };
    static std::vector<uint32_t> Expected(const std::vector<Fill>& fills)
    {
        std::vector<uint32_t> pixels(kSize * kSize, kBlack);
        for (const Fill& f : fills) {
            for (int y = std::max(f.top, 0); y < std::min(f.bottom, kSize); ++y)
                for (int x = std::max(f.left, 0); x < std::min(f.right, kSize); ++x) pixels[size_t(y * kSize + x)] = f.colour;
        }
        return pixels;
    }

    void Clear()
    {
        GR_Batch_Flush();
        Bind(target);
    }

    const CSprite* sprite = nullptr;
    std::vector<uint8_t> m_file;
    int32_t m_major = 0;
};

TEST_F(SpriteDrawPixelTest, FramesWrapAndLandAtTheOriginScaled)
{
    struct Case {
        const char* name;
        float frame, x, y, xscale, yscale;
        Fill expected;
    };
    const Case cases[] = {
        {"frame 5 of 4 draws frame 1, scaled about the origin", 5, 4, 4, 2, 2, {kGreen, 0, 2, 4, 6}},
        {"frame -1 draws the last", -1, 4, 4, 1, 1, {kWhite, 2, 3, 4, 5}},
        {"frame -0.5 floors to -1", -0.5f, 6, 2, 1, 1, {kWhite, 4, 1, 6, 3}},
        {"frame 2.9 floors to 2", 2.9f, 2, 1, 1, 1, {kBlue, 0, 0, 2, 2}},
        {"a negative x scale mirrors about the origin", 0, 4, 4, -2, 1, {kRed, 4, 3, 8, 5}},
        {"frame 7 of 4, uneven scale, partly off the target", 7, 8, 8, 3, 2, {kWhite, 2, 6, 8, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        ASSERT_TRUE(sprite->Draw(c.frame, c.x, c.y, c.xscale, c.yscale, 0, 0xFFFFFF, 1));
        EXPECT_EQ(Picture(Pixels(), kSize), Picture(Expected({c.expected}), kSize));
    }
}

TEST_F(SpriteDrawPixelTest, OtherDrawersPlaceTheWrappedFrame)
{
    // Simple: unscaled, the origin subtracted.
    ASSERT_TRUE(sprite->DrawSimple(9, 2, 1));
    // Stretched: the origin ignored, the frame stretched to 4 x 2.
    ASSERT_TRUE(sprite->DrawStretched(6, 4, 4, 4, 2, 0xFFFFFF, 1));
    // Part: the left column of frame 1 at (0, 4), twice as high.
    ASSERT_TRUE(sprite->DrawPart(1, 0, 0, 1, 2, 0, 4, 1, 2, 0xFFFFFF, 1));
    // Four corners: frame 3 over (6, 0) .. (8, 2).
    ASSERT_TRUE(sprite->DrawPos(-1, 6, 0, 8, 0, 8, 2, 6, 2, 0xFFFFFF, 1));
    EXPECT_EQ(Picture(Pixels(), kSize), Picture(Expected({{kGreen, 0, 0, 2, 2},
                                                          {kBlue, 4, 4, 8, 6},
                                                          {kGreen, 0, 4, 1, 8},
                                                          {kWhite, 6, 0, 8, 2}}),
                                                kSize));

    // Tiled: the frame repeated over the whole view.
    Clear();
    ASSERT_TRUE(sprite->DrawTiled(2, 0, 0, 1, 1, true, true, 0, 0, 8, 8, 0xFFFFFF, 1));
    EXPECT_EQ(Picture(Pixels(), kSize), Picture(Expected({{kBlue, 0, 0, 8, 8}}), kSize));
}

TEST_F(SpriteDrawPixelTest, InstancesDrawWithTheirImageState)
{
    CInstance instance(5, 4, 100000, 0, false);
    instance.imageIndex = -0.5f; // truncated toward zero: frame 0
    instance.imageXScale = 2;
    instance.imageYScale = 3;
    ASSERT_TRUE(Draw_InstanceSprite(*sprite, &instance));
    EXPECT_EQ(Picture(Pixels(), kSize), Picture(Expected({{kRed, 1, 1, 5, 7}}), kSize));

    Clear();
    instance.imageIndex = 6.5f;
    ASSERT_TRUE(Draw_InstanceSpriteSimple(*sprite, &instance));
    EXPECT_EQ(Picture(Pixels(), kSize), Picture(Expected({{kBlue, 3, 3, 5, 5}}), kSize));
}

TEST_F(SpriteDrawPixelTest, TheCullRadiusDecidesWhatIsDrawn)
{
    // View and cull rectangle (0, 0) .. (8, 8); cull radius 3.
    struct Case {
        const char* name;
        std::function<bool()> draw;
        bool drawn;
    };
    const CSprite* s = sprite;
    const Case cases[] = {
        {"touching on the left", [s] { return s->Draw(0, -3, 4, 1, 1, 0, 0xFFFFFF, 1); }, true},
        {"one past on the left", [s] { return s->Draw(0, -4, 4, 1, 1, 0, 0xFFFFFF, 1); }, false},
        {"one past below", [s] { return s->Draw(0, 4, 12, 1, 1, 0, 0xFFFFFF, 1); }, false},
        {"scale -2 doubles the radius", [s] { return s->Draw(0, -6, 4, -2, 1, 0, 0xFFFFFF, 1); }, true},
        {"scale -2, one past", [s] { return s->Draw(0, -7, 4, -2, 1, 0, 0xFFFFFF, 1); }, false},
        {"simple draw, one past", [s] { return s->DrawSimple(0, 12, 4); }, false},
        {"a NaN position is outside", [s] { return s->Draw(0, std::nanf(""), 4, 1, 1, 0, 0xFFFFFF, 1); }, false},
        {"parts are not culled", [s] { return s->DrawPart(0, 0, 0, 2, 2, -100, 4, 1, 1, 0xFFFFFF, 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.draw(), c.drawn);
    }
    g_SurfaceState.viewCulling = false;
    EXPECT_TRUE(sprite->Draw(0, -100, 4, 1, 1, 0, 0xFFFFFF, 1));
}

// Profiler markers: kind 6, id 15 around the transform draws and 16 around
// the unscaled ones, closed on every return, a culled draw included.
std::vector<std::string> g_profilerCalls;

TEST_F(SpriteDrawPixelTest, ProfilerMarkersCloseAroundDrawnAndCulledDraws)
{
    const ProfilerTestProbe savedProbe = g_ProfilerTestProbe;
    g_profilerCalls.clear();
    g_ProfilerTestProbe.push = [](int32_t kind, int32_t id) {
        g_profilerCalls.push_back(std::to_string(kind) + "/" + std::to_string(id));
    };
    g_ProfilerTestProbe.pop = [] { g_profilerCalls.push_back("pop"); };
    g_ProfilerActive = true;
    CInstance instance(-100, 4, 100000, 0, false); // outside the view
    const bool drawn[] = {sprite->Draw(0, 4, 4, 1, 1, 0, 0xFFFFFF, 1), sprite->Draw(0, -100, 4, 1, 1, 0, 0xFFFFFF, 1),
                          sprite->DrawSimple(0, 4, 4), sprite->DrawSimple(0, -100, 4),
                          Draw_InstanceSprite(*sprite, &instance), Draw_InstanceSpriteSimple(*sprite, &instance),
                          sprite->DrawPart(0, 0, 0, 2, 2, 4, 4, 1, 1, 0xFFFFFF, 1)};
    g_ProfilerActive = false;
    g_ProfilerTestProbe = savedProbe;
    EXPECT_EQ(std::vector<bool>(std::begin(drawn), std::end(drawn)),
              (std::vector<bool>{true, false, true, false, false, false, true}));
    EXPECT_EQ(g_profilerCalls, (std::vector<std::string>{"6/15", "pop", "6/15", "pop", "6/16", "pop", "6/16", "pop",
                                                          "6/15", "pop", "6/16", "pop"}));
}

} // namespace
