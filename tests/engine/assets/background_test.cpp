// Backgrounds and tile sets over writer-built files (TPAG, TXTR, BGND loaded
// headless): record fields, the tile-set part only under new-format headers,
// names and lookups, damaged records refused without reading outside the
// file, and the draws routed to the entry emitters.
#include "engine/assets/background.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/graphics_services.h"
#include "engine/graphics/texture_chunks.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/textured_quad.h"
#include "engine/graphics/vertex_batch.h"
#include "engine/data/chunk_reader.h"
#include "tools/datafile/resource_chunks.h"
#include "tests/engine/graphics/resource_chunk_loader.h"

namespace {

// Entry 0: a 64 x 32 frame trimmed to 2 x 2; entry 1: 16 x 16.
DataFileTextures Entries()
{
    DataFileTextures textures;
    textures.entries = {{0, 0, 2, 2, 5, 6, 2, 2, 64, 32, 0}, {0, 0, 2, 2, 0, 0, 2, 2, 16, 16, 0}};
    textures.pages = {{0, 0, RawWhitePage2x2()}};
    return textures;
}

DataFileResources TwoBackgroundsAndATileSet()
{
    DataFileResources resources;
    DataFileBackground plain{.name = "bgSky", .transparent = true, .smooth = false, .preload = true, .entry = 0};
    plain.tileSetMarker = 1;
    DataFileBackground tiles{.name = "tsGround", .smooth = true, .entry = 1, .tileSetMarker = 2};
    tiles.tileWidth = 8;
    tiles.tileHeight = 4;
    tiles.borderX = 2;
    tiles.borderY = 1;
    tiles.columns = 3;
    tiles.framesPerTile = 2;
    tiles.tileCount = 3;
    tiles.frameLength = 0x100000010ull; // needs the high word
    tiles.tileIds = {0, 0, 1, 4, 2, 5};
    resources.backgrounds = {plain, {.empty = true}, tiles, {.name = "BgSky"}};
    return resources;
}

class BackgroundTest : public ::testing::Test {
protected:
    void SetUp() override { Game_Version2Flag = true; }
    void TearDown() override
    {
        Background_FreeAll();
        Texture_FreeAll();
        TextureChunks_Reset();
        Game_Version2Flag = false;
    }

    std::vector<uint8_t> Build(const DataFileResources& resources)
    {
        DataFileTextures textures = Entries();
        textures.mipCounts = Game_Version2Flag;
        DataFileWriter writer;
        writer.Gen8({});
        DataFile_AddResourceChunks(writer, resources, textures);
        DataFile_AddTextureChunks(writer, textures);
        return DataFile_FinishWithResources(writer, textures, resources);
    }

    // Runs the readers over the file's chunks in file order; the first
    // fault's text, null when none.
    const char* Load(const std::vector<uint8_t>& file)
    {
        m_file = file;
        return LoadResourceChunks(m_file);
    }

    std::vector<uint8_t> m_file;
};

TEST_F(BackgroundTest, RecordsGiveBackgroundsAndTileSets)
{
    ASSERT_EQ(Load(Build(TwoBackgroundsAndATileSet())), nullptr);
    ASSERT_EQ(Background_Count(), 4);

    const CBackground* sky = Background_Get(0);
    ASSERT_NE(sky, nullptr);
    // The entry's bounding size, not its trimmed image.
    EXPECT_EQ(sky->GetWidth(), 64);
    EXPECT_EQ(sky->GetHeight(), 32);
    EXPECT_EQ((std::vector<bool>{sky->transparent, sky->smooth, sky->preload}), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(sky->entry, TexturePageEntries_Get(0));
    EXPECT_EQ(sky->GetTexture().entry, TexturePageEntries_Get(0));
    EXPECT_EQ(sky->textureSlot, -1);
    EXPECT_EQ(sky->tileCount, 0); // marker 1: a plain background

    const CBackground* ground = Background_Get(2);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetWidth(), 16);
    EXPECT_EQ((std::vector<int32_t>{ground->tileWidth, ground->tileHeight, ground->borderX, ground->borderY,
                                    ground->columns, ground->framesPerTile, ground->tileCount}),
              (std::vector<int32_t>{8, 4, 2, 1, 3, 2, 3}));
    EXPECT_EQ(ground->frameLength, 0x100000010ll);
    std::vector<uint32_t> ids;
    for (int32_t i = -1; i <= 6; ++i) ids.push_back(ground->GetTileId(i));
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 0, 0, 1, 4, 2, 5, 0}));
    // What the tilemap code reads of it.
    TileSetInfo info;
    ASSERT_TRUE(Background_GetTileSetInfo(2, &info));
    EXPECT_EQ((std::vector<int64_t>{info.tileWidth, info.tileHeight, info.tileCount, info.framesPerTile,
                                    info.frameLength}),
              (std::vector<int64_t>{8, 4, 3, 2, 0x100000010ll}));
    EXPECT_FALSE(Background_GetTileSetInfo(1, &info));

    // An empty index, lookups by exact name.
    EXPECT_FALSE(Background_Exists(1));
    EXPECT_STREQ(Background_GetName(1), "<undefined>");
    EXPECT_STREQ(Background_GetName(4), "<undefined>");
    EXPECT_STREQ(Background_GetName(2), "tsGround");
    EXPECT_EQ(Background_Find("bgSky"), 0);
    EXPECT_EQ(Background_Find("BgSky"), 3);
    EXPECT_EQ(Background_Find("bgsky"), -1);
    EXPECT_EQ(Background_Find(""), -1);
    EXPECT_EQ(Background_Get(3)->entry, nullptr);
    EXPECT_EQ(Background_Get(3)->GetWidth(), 0);
    EXPECT_EQ(Background_Get(3)->GetTexture().slot, -1);
}

TEST_F(BackgroundTest, OlderHeadersReadNoTileSet)
{
    Game_Version2Flag = false;
    // The record still carries the tile-set fields; they are not read.
    ASSERT_EQ(Load(Build(TwoBackgroundsAndATileSet())), nullptr);
    const CBackground* ground = Background_Get(2);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->tileCount, 0);
    EXPECT_EQ(ground->tileWidth, 0);
    EXPECT_EQ(ground->frameLength, 0);
    EXPECT_EQ(ground->GetTileId(0), 0u);
    EXPECT_EQ(ground->GetWidth(), 16);
}

TEST_F(BackgroundTest, DamagedRecordsAreRefusedWithoutReadingOutsideTheFile)
{
    const std::vector<uint8_t> good = Build(TwoBackgroundsAndATileSet());
    const size_t bgnd = ChunkStart(good, "BGND");
    ASSERT_NE(bgnd, 0u);
    uint32_t tiles = 0;
    std::memcpy(&tiles, good.data() + bgnd + 4 + 2 * 4, 4); // record 2
    const uint32_t size = uint32_t(good.size());
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"count too large", bgnd, 0x40000000},
        {"record offset past the end", bgnd + 4, size + 1},
        {"entry offset past the end", size_t(tiles) + 16, size - 4},
        {"entry offset misaligned", size_t(tiles) + 16, 3},
        {"tile count too large", size_t(tiles) + 48, 0x01000000},
        {"negative tile count", size_t(tiles) + 48, uint32_t(-1)},
        {"negative frames per tile", size_t(tiles) + 44, uint32_t(-3)},
        {"tile table past the end", size_t(tiles) + 44, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = good;
        std::memcpy(file.data() + c.at, &c.value, 4);
        EXPECT_NE(Load(file), nullptr);
    }
    EXPECT_EQ(Load(good), nullptr);
}

TEST_F(BackgroundTest, DrawsGoThroughTheEntryElseTheSlot)
{
    ASSERT_EQ(Load(Build(TwoBackgroundsAndATileSet())), nullptr);
    GR_Batch_SetDevice(nullptr);
    const CBackground* sky = Background_Get(0);
    EXPECT_TRUE(sky->DrawPart(0, 0, 64, 32, 10, 20, 1, 1, 0xFFFFFF, 1));
    EXPECT_TRUE(sky->DrawGeneral(0, 0, 64, 32, 10, 20, 1, 1, 90, 0xFF, 0xFF, 0xFF, 0xFF, 1));
    EXPECT_TRUE(sky->DrawTiled(0, 0, 1, 1, false, false, 0, 0, 64, 32, 0xFFFFFF, 1));
    // No entry and no slot: nothing to draw from.
    const CBackground* bare = Background_Get(3);
    EXPECT_FALSE(bare->DrawPart(0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFF, 1));
    EXPECT_FALSE(bare->DrawGeneral(0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1));
    EXPECT_FALSE(bare->DrawTiled(0, 0, 1, 1, true, true, 0, 0, 8, 8, 0xFFFFFF, 1));
    GR_Batch_SetDevice(nullptr);
}

} // namespace
