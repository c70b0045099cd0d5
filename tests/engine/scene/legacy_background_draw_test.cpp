// Legacy room backgrounds on the GPU rig (8 x 8 target, room pixel = target
// pixel), drawn by Draw_View of a room without layers: tiling and its phase,
// scales as a stretched slot has them, the blend colour, invisible slots and
// slots naming no background, culling along an untiled axis (no draw call),
// and the order: backgrounds in index order behind the instances, foregrounds
// in front of them. Pixels read back are 0xAABBGGRR.
#include "engine/scene/legacy_background_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/room_settings.h"
#include "engine/assets/background.h"
#include "engine/graphics/texture_chunks.h"
#include "engine/graphics/texture_table.h"
#include "engine/world/instance.h"
#include "engine/world/instance_list.h"
#include "engine/data/gen8.h"
#include "engine/scene/draw_pipeline.h"
#include "engine/world/room.h"
#include "engine/assets/sprite_table.h"
#include "tests/engine/graphics/gpu_backend_test_rig.h"
#include "tests/engine/graphics/resource_chunk_loader.h"
#include "tools/datafile/resource_chunks.h"

namespace {

constexpr int32_t kStripes = 0; // 2 x 1: red, green
constexpr int32_t kWhite2x1 = 1;
constexpr int32_t kEmptyIndex = 2; // a BGND offset of 0
constexpr int32_t kOutsideIndex = 9;

// An 8 x 8 picture from rows of letters (R, G, B, W, K black).
std::vector<uint32_t> Rows(const std::vector<std::string>& rows)
{
    std::vector<uint32_t> pixels;
    for (const std::string& row : rows) {
        for (char c : row) {
            switch (c) {
            case 'R': pixels.push_back(kRed); break;
            case 'G': pixels.push_back(kGreen); break;
            case 'B': pixels.push_back(kBlue); break;
            case 'W': pixels.push_back(kWhite); break;
            default: pixels.push_back(kBlack); break;
            }
        }
    }
    return pixels;
}

std::vector<uint32_t> Black() { return std::vector<uint32_t>(64, kBlack); }

constexpr int32_t kWhiteSprite = 0; // the white pair as a 2 x 1 sprite
class LegacyBackgroundDrawTest : public GpuBackendTest {
protected:
    void SetUp() override
    {
        GpuBackendTest::SetUp();
        if (HasFatalFailure()) return;
        GR_SetInterpolation(false);
        DrawPipeline_TestReset();
        LoadBackgrounds();
        if (HasFatalFailure()) return;

        // A running room without layers.
        m_room.width = kSize;
        m_room.height = kSize;
        m_room.clearDisplayBuffer = false;
        m_savedRoom = g_RunRoom;
        g_RunRoom = &m_room;
    }

    void TearDown() override
    {
        g_RunRoom = m_savedRoom;
        if (backend) {
            DrawPipeline_TestReset();
            Sprite_FreeAll();
            Background_FreeAll();
            for (int32_t slot : TexturePages_GetSlots()) Texture_FreeSlot(slot);
            TextureChunks_Reset();
        }
        GpuBackendTest::TearDown();
    }

    // A 4 x 1 page "R G W W": entry 0 the red-green pair, entry 1 the white pair.
    void LoadBackgrounds()
    {
        const uint32_t pixels[4] = {kRed, kGreen, kWhite, kWhite};
        std::vector<uint8_t> blob(16 + sizeof pixels);
        const uint32_t header[4] = {0x20574152, 4, 1, 0}; // "RAW ", width, height, RGBA
        std::memcpy(blob.data(), header, sizeof header);
        std::memcpy(blob.data() + 16, pixels, sizeof pixels);
        DataFileTextures textures;
        textures.mipCounts = false;
        textures.entries = {{0, 0, 2, 1, 0, 0, 2, 1, 2, 1, 0}, {2, 0, 2, 1, 0, 0, 2, 1, 2, 1, 0}};
        textures.pages = {{0, 0, blob}};
        DataFileResources resources;
        resources.backgrounds = {{.name = "bgStripes", .entry = 0, .tileSetMarker = 1},
                                 {.name = "bgWhite", .entry = 1, .tileSetMarker = 1},
                                 {.empty = true}};
        resources.sprites = {{.name = "sWhite", .width = 2, .height = 1, .frames = {1}}};
        const char* fault = LoadWrittenResources(m_file, textures, resources);
        ASSERT_EQ(fault, nullptr) << fault;
        ASSERT_EQ(Background_Count(), 3);
        ASSERT_FALSE(Background_Exists(kEmptyIndex));
    }

    static RoomBackground Slot(int32_t index, float x, float y, bool htiled, bool vtiled, float xscale = 1,
                               float yscale = 1, int32_t blend = 0xFFFFFF)
    {
        RoomBackground b;
        b.visible = true;
        b.index = index;
        b.x = x;
        b.y = y;
        b.htiled = htiled;
        b.vtiled = vtiled;
        b.xscale = xscale;
        b.yscale = yscale;
        b.blend = blend;
        return b;
    }

    // One Draw_View over the whole target, cleared to black first; the
    // picture drawn.
    std::string DrawRoom()
    {
        GR_Batch_Flush();
        Bind(target);
        Draw_View({0, 0, kSize, kSize});
        return Picture(Pixels(), kSize);
    }

    CRoom m_room;
    std::vector<uint8_t> m_file;

private:
    CRoom* m_savedRoom = nullptr;
};

TEST_F(LegacyBackgroundDrawTest, OneSlotDrawsByItsTilingScaleAndBlend)
{
    RoomBackground invisible = Slot(kStripes, 0, 0, true, true);
    invisible.visible = false;
    const struct {
        const char* name;
        RoomBackground slot;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"tiled both ways from (1, 1): the pair's phase follows x", Slot(kStripes, 1, 1, true, true),
         Rows({"GRGRGRGR", "GRGRGRGR", "GRGRGRGR", "GRGRGRGR", "GRGRGRGR", "GRGRGRGR", "GRGRGRGR", "GRGRGRGR"})},
        {"tiled across only, on row 3", Slot(kStripes, 0, 3, true, false),
         Rows({"KKKKKKKK", "KKKKKKKK", "KKKKKKKK", "RGRGRGRG", "KKKKKKKK", "KKKKKKKK", "KKKKKKKK", "KKKKKKKK"})},
        {"tiled down only, in columns 5 and 6", Slot(kStripes, 5, 0, false, true),
         Rows({"KKKKKRGK", "KKKKKRGK", "KKKKKRGK", "KKKKKRGK", "KKKKKRGK", "KKKKKRGK", "KKKKKRGK", "KKKKKRGK"})},
        {"stretched over the room (scales room size / image size)", Slot(kStripes, 0, 0, false, false, 4, 8),
         Rows({"RRRRGGGG", "RRRRGGGG", "RRRRGGGG", "RRRRGGGG", "RRRRGGGG", "RRRRGGGG", "RRRRGGGG", "RRRRGGGG"})},
        {"untiled, scaled, tinted blue by its blend colour", Slot(kWhite2x1, 2, 2, false, false, 2, 2, 0xFF0000),
         Rows({"KKKKKKKK", "KKKKKKKK", "KKBBBBKK", "KKBBBBKK", "KKKKKKKK", "KKKKKKKK", "KKKKKKKK", "KKKKKKKK"})},
        {"invisible", invisible, Black()},
        {"an empty background index", Slot(kEmptyIndex, 0, 0, true, true), Black()},
        {"an index past the table", Slot(kOutsideIndex, 0, 0, true, true), Black()},
        {"index -1", Slot(-1, 0, 0, true, true), Black()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_room.backgrounds[0] = c.slot;
        EXPECT_EQ(DrawRoom(), Picture(c.expected, kSize));
    }
}

TEST_F(LegacyBackgroundDrawTest, SlotsOutsideTheViewAlongAnUntiledAxisCostNoDraw)
{
    const struct {
        const char* name;
        RoomBackground slot;
        bool drawn;
    } cases[] = {
        {"right of the view", Slot(kWhite2x1, 8, 0, false, false), false},
        {"left of the view, its right edge on the view's left", Slot(kWhite2x1, -2, 0, false, false), false},
        {"below the view, tiled across", Slot(kWhite2x1, 0, 9, true, false), false},
        {"left of the view, tiled down", Slot(kWhite2x1, -4, 0, false, true), false},
        {"far away but tiled both ways", Slot(kWhite2x1, 1000, -1000, true, true), true},
        {"one pixel inside the right edge", Slot(kWhite2x1, 7, 7, false, false), true},
    };
    const DrawRect view{0, 0, kSize, kSize};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GR_Batch_Flush();
        const uint64_t before = DrawCalls();
        EXPECT_EQ(Draw_RoomBackground(c.slot, view), c.drawn);
        GR_Batch_Flush();
        EXPECT_EQ(DrawCalls() - before, c.drawn ? 1u : 0u);
    }
}

TEST_F(LegacyBackgroundDrawTest, BackgroundsGoBehindTheInstancesAndForegroundsInFront)
{
    // The instance: the white sprite scaled to a square over [0, 4)^2.
    CInstance instance(0, 0, 100001, -1, false);
    instance.instanceFlags = INSTFLAG_VISIBLE;
    instance.spriteIndex = kWhiteSprite;
    instance.imageXScale = 2;
    instance.imageYScale = 4;
    Room_AddActiveInstance(&m_room.activeInstances, &instance);
    // Slot 0 stripes everywhere; slot 4 (after it) a green square in the
    // corner; the instance's white square; slot 1, a foreground, a blue bar
    // across the instance; foregrounds that are hidden or name nothing.
    m_room.backgrounds[0] = Slot(kStripes, 0, 0, true, true);
    m_room.backgrounds[1] = Slot(kWhite2x1, 2, 2, false, false, 2, 2, 0xFF0000);
    m_room.backgrounds[1].foreground = true;
    m_room.backgrounds[2] = Slot(kEmptyIndex, 0, 0, true, true);
    m_room.backgrounds[2].foreground = true;
    m_room.backgrounds[3] = Slot(kWhite2x1, 0, 0, true, true);
    m_room.backgrounds[3].foreground = true;
    m_room.backgrounds[3].visible = false;
    m_room.backgrounds[4] = Slot(kWhite2x1, 6, 6, false, false, 1, 2, 0x00FF00);
    EXPECT_EQ(DrawRoom(), Picture(Rows({"WWWWRGRG", "WWWWRGRG", "WWBBBBRG", "WWBBBBRG", "RGRGRGRG", "RGRGRGRG",
                                        "RGRGRGGG", "RGRGRGGG"}),
                                  kSize));
    Room_RemoveActiveInstance(&m_room.activeInstances, &instance);
}

} // namespace
