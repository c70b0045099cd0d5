// The sprite table and its SPRT reader over writer-built files (TPAG, TXTR,
// SPRT loaded headless): record fields in both layouts and under both header
// versions, names and the name map, frames pointing at the loaded entries,
// packed masks expanded for the precise tests, damaged records refused
// without reading outside the file, and the table operations (duplicate,
// assign, delete, create) with their naming and slot rules.
#include "engine/assets/sprite_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/graphics_services.h"
#include "engine/graphics/texture_chunks.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/gen8.h"
#include "tools/datafile/resource_chunks.h"
#include "tests/engine/graphics/resource_chunk_loader.h"

namespace {

DataFileTextures ThreeEntries()
{
    DataFileTextures textures;
    textures.entries = {{0, 0, 1, 1, 0, 0, 1, 1, 16, 8, 0}, {1, 0, 1, 1, 2, 3, 1, 1, 16, 8, 0},
                        {0, 1, 1, 1, 0, 0, 1, 1, 16, 8, 0}};
    textures.pages = {{0, 0, RawWhitePage2x2()}};
    return textures;
}

uint32_t U32At(const std::vector<uint8_t>& file, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, file.data() + at, 4);
    return value;
}

void SetU32(std::vector<uint8_t>& file, size_t at, uint32_t value)
{
    std::memcpy(file.data() + at, &value, 4);
}

// File offset of sprite record n.
size_t RecordAt(const std::vector<uint8_t>& file, size_t n)
{
    return U32At(file, ChunkStart(file, "SPRT") + 4 + 4 * n);
}

class SpriteTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_major = g_GameHeader.majorVersion;
        g_GameHeader.majorVersion = 2;
        Game_Version2Flag = true;
    }
    void TearDown() override
    {
        Sprite_FreeAll();
        Texture_FreeAll();
        TextureChunks_Reset();
        Game_Version2Flag = false;
        g_GameHeader.majorVersion = m_major;
    }

    std::vector<uint8_t> Build(const DataFileResources& resources, const DataFileTextures& textures = ThreeEntries())
    {
        DataFileWriter writer;
        writer.Gen8({});
        DataFile_AddResourceChunks(writer, resources, textures);
        DataFile_AddTextureChunks(writer, textures);
        return DataFile_FinishWithResources(writer, textures, resources);
    }

    // Runs the readers over the file's chunks in file order; the first
    // fault's text, null when none.
    const char* Load(std::vector<uint8_t>& file)
    {
        m_file = file;
        return LoadResourceChunks(m_file);
    }

    std::vector<uint8_t> m_file; // the loaded block: entries and texts point into it
    int32_t m_major = 0;
};

TEST_F(SpriteTableTest, RecordsGiveFieldsNamesFramesAndMasks)
{
    DataFileSprite player{.name = "sPlayer", .width = 10, .height = 2, .bboxLeft = 1, .bboxRight = 8,
                          .bboxBottom = 1, .bboxTop = 0, .transparent = false, .smooth = true, .preload = false,
                          .bboxMode = 2, .collisionKind = 1, .originX = 4, .originY = 1};
    player.playbackSpeed = 12.5f;
    player.playbackSpeedType = 1;
    player.frames = {0, 1, 2};
    player.masks = {DataFile_PackMask(10, {"#........#", ".........."}),
                    DataFile_PackMask(10, {"..........", "########.#"}),
                    DataFile_PackMask(10, {"#.........", ".........."})};
    player.hasNineSlice = true;
    player.nineSlice = {1, 2, 3, 4, true, {0, 1, 2, 3, 4}};
    DataFileSprite legacy{.name = "sLegacy", .width = 3, .height = 1, .collisionKind = 7, .legacy = true};
    legacy.frames = {2, -1, 0, 1};
    legacy.masks = {DataFile_PackMask(3, {".#."})};
    DataFileResources resources;
    resources.sprites = {player, {.empty = true}, legacy};
    std::vector<uint8_t> file = Build(resources);
    ASSERT_EQ(Load(file), nullptr);

    ASSERT_EQ(Sprite_Count(), 3);
    EXPECT_EQ(Sprite_ExistingCount(), 2);
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(3), "<undefined>");
    EXPECT_EQ(Sprite_FindByName("sLegacy"), 2);
    EXPECT_EQ(Sprite_FindByName("slegacy"), -1);

    const CSprite* s = Sprite_Get(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->index, 0);
    EXPECT_STREQ(s->name, "sPlayer");
    EXPECT_EQ(s->name, Sprite_GetName(0)); // the table's copy, not the file's text
    EXPECT_EQ((std::vector<int32_t>{s->width, s->height, s->bboxLeft, s->bboxTop, s->bboxRight, s->bboxBottom}),
              (std::vector<int32_t>{10, 2, 1, 0, 8, 1}));
    EXPECT_EQ((std::vector<bool>{s->transparent, s->smooth, s->preload}), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(s->bboxMode, 2);
    EXPECT_EQ(s->collisionKind, SPRITE_COLLISION_PRECISE);
    EXPECT_EQ(s->originX, 4);
    EXPECT_EQ(s->originY, 1);
    EXPECT_EQ(s->playbackSpeed, 12.5f);
    EXPECT_EQ(s->playbackSpeedType, 1);
    EXPECT_EQ(s->cullRadius, 7); // ceil(sqrt(6 * 6 + 1 * 1))
    ASSERT_EQ(s->frameCount, 3);
    ASSERT_EQ(s->frameEntries.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(s->frameEntries[size_t(i)], TexturePageEntries_Get(i));
    EXPECT_EQ(s->frameEntries[1]->targetX, 2);
    EXPECT_EQ(s->frameEntries[0]->texture, TexturePages_GetSlots()[0]); // page remapped by TXTR
    ASSERT_NE(s->nineSlice, nullptr);
    EXPECT_EQ((std::vector<int32_t>{s->nineSlice->left, s->nineSlice->top, s->nineSlice->right,
                                    s->nineSlice->bottom, s->nineSlice->tileModes[4]}),
              (std::vector<int32_t>{1, 2, 3, 4, 4}));
    EXPECT_TRUE(s->nineSlice->enabled);
    // One mask per frame, one byte per pixel.
    ASSERT_EQ(s->maskCount, 3);
    ASSERT_EQ(s->maskFrames, 3);
    ASSERT_NE(s->mask, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(s->mask, s->mask + 20),
              (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(s->mask + 30, s->mask + 40), (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 0, 1}));

    const CSprite* l = Sprite_Get(2);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->collisionKind, SPRITE_COLLISION_BOX);
    EXPECT_EQ(l->playbackSpeed, 30.0f);
    EXPECT_EQ(l->nineSlice, nullptr);
    ASSERT_EQ(l->frameCount, 4);
    EXPECT_EQ(l->frameEntries, (std::vector<TPageEntry*>{TexturePageEntries_Get(2), nullptr,
                                                          TexturePageEntries_Get(0), TexturePageEntries_Get(1)}));
    // One mask serves every frame: it is kept once, not copied per frame.
    ASSERT_EQ(l->maskCount, 1);
    ASSERT_EQ(l->maskFrames, 1);
    EXPECT_EQ(l->maskStorage->size(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(l->mask, l->mask + 3), (std::vector<uint8_t>{0, 1, 0}));
    // The precise test reads it for every frame: only the middle pixel is solid.
    for (float frame : {0.0f, 3.0f})
        EXPECT_EQ((std::vector<bool>{l->SolidAt(frame, 0, 0, 1, 1, 0, 0, 0), l->SolidAt(frame, 0, 0, 1, 1, 0, 1, 0)}),
                  (std::vector<bool>{false, true}));
}

// Which fields each layout version and header version carries.
TEST_F(SpriteTableTest, LayoutAndHeaderVersionsDecideTheFieldsRead)
{
    struct Case {
        const char* name;
        int32_t major;
        bool legacy;
        int32_t layout;
        int32_t expectedFrames;
        float expectedSpeed;
        bool expectedNineSlice;
    };
    const Case cases[] = {
        {"layout 3 under version 2", 2, false, 3, 2, 15.0f, true},
        {"layout 2 under version 2: no nine-slice offset", 2, false, 2, 2, 15.0f, false},
        {"layout 1 under version 2", 2, false, 1, 2, 15.0f, false},
        {"layout 9 reads like 3", 2, false, 9, 2, 15.0f, true},
        {"layout 3 under version 1: no speed, no frame count", 1, false, 3, 0, 30.0f, false},
        {"legacy under version 1", 1, true, 0, 2, 30.0f, false},
        {"legacy under version 2", 2, true, 0, 2, 30.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_GameHeader.majorVersion = c.major;
        DataFileSprite sprite{.name = "s", .width = 4, .height = 4, .legacy = c.legacy, .layoutVersion = c.layout};
        sprite.playbackSpeed = 15.0f;
        sprite.frames = {1, 0};
        sprite.masks = {DataFile_PackMask(4, {"####", "....", "....", "...."})};
        sprite.hasNineSlice = true;
        DataFileResources resources;
        resources.version2 = c.major >= 2;
        resources.sprites = {sprite};
        std::vector<uint8_t> file = Build(resources);
        ASSERT_EQ(Load(file), nullptr);
        const CSprite* s = Sprite_Get(0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->frameCount, c.expectedFrames);
        EXPECT_EQ(s->playbackSpeed, c.expectedSpeed);
        EXPECT_EQ(s->nineSlice != nullptr, c.expectedNineSlice);
        // The masks follow the frames in every layout.
        EXPECT_EQ(s->maskCount, 1);
        if (c.expectedFrames > 0) {
            EXPECT_EQ(s->mask[0] + s->mask[3] + s->mask[4], 2);
        }
    }
}

// A legacy record has its only frame count at 56: with no frames, what
// follows it is the mask count, under either header version. The cull
// radius is derived for every kind.
TEST_F(SpriteTableTest, LegacyRecordsWithoutFramesAndVectorRecordsReadTheirOwnFields)
{
    for (int32_t major : {1, 2}) {
        SCOPED_TRACE(major);
        g_GameHeader.majorVersion = major;
        DataFileSprite empty{.name = "sEmpty", .width = 4, .height = 1, .legacy = true};
        empty.masks = {DataFile_PackMask(4, {"#..."}), DataFile_PackMask(4, {".#.."})};
        DataFileSprite vector{.name = "sVector", .width = 4, .height = 4, .originX = 1, .originY = 1, .kind = 1};
        DataFileResources resources;
        resources.version2 = major >= 2;
        resources.sprites = {empty, vector};
        std::vector<uint8_t> file = Build(resources);
        ASSERT_EQ(Load(file), nullptr);
        const CSprite* s = Sprite_Get(0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->frameCount, 0);
        EXPECT_TRUE(s->frameEntries.empty());
        EXPECT_EQ(s->maskCount, 2);
        const CSprite* v = Sprite_Get(1);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->spriteKind, 1);
        EXPECT_EQ(v->cullRadius, 5); // ceil(sqrt(3 * 3 + 3 * 3))
    }
}

TEST_F(SpriteTableTest, DamagedRecordsAreRefusedWithoutReadingOutsideTheFile)
{
    // A versioned layout-3 record: frame count at 84, entries from 88, then
    // the mask count (no nine-slice block).
    DataFileSprite sprite{.name = "sDamaged", .width = 8, .height = 2};
    sprite.frames = {0, 1};
    sprite.masks = {DataFile_PackMask(8, {"#", "#"})};
    DataFileResources resources;
    resources.sprites = {sprite};
    const std::vector<uint8_t> good = Build(resources);
    const size_t sprt = ChunkStart(good, "SPRT");
    const size_t record = RecordAt(good, 0);
    const uint32_t size = uint32_t(good.size());
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    };
    const Case cases[] = {
        {"sprite count too large", sprt, 0x3FFFFFFF},
        {"record offset past the end", sprt + 4, size + 4},
        {"name offset past the end", record, size},
        {"negative legacy frame count", record + 56, uint32_t(-5)},
        {"frame count too large", record + 84, 0x10000000},
        {"negative frame count", record + 84, uint32_t(-2)},
        {"entry offset past the end", record + 88, size - 10},
        {"entry offset misaligned", record + 92, U32At(good, record + 92) + 1},
        {"mask count too large", record + 96, 1000},
        {"negative mask count", record + 96, uint32_t(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = good;
        SetU32(file, c.at, c.value);
        EXPECT_NE(Load(file), nullptr);
    }
    std::vector<uint8_t> file = good;
    EXPECT_EQ(Load(file), nullptr);
    EXPECT_EQ(Sprite_Get(0)->frameCount, 2);
}

TEST_F(SpriteTableTest, TableOperationsAppendNameAndEmptySlots)
{
    DataFileResources resources;
    resources.sprites = {{.name = "sA", .width = 4, .height = 4, .frames = {0}}, {.name = "sB", .frames = {1, 2}}};
    std::vector<uint8_t> file = Build(resources);
    ASSERT_EQ(Load(file), nullptr);

    // Duplicate: a new slot named after its index, sharing the entries.
    const int32_t copy = Sprite_Duplicate(1);
    EXPECT_EQ(copy, 2);
    EXPECT_STREQ(Sprite_GetName(copy), "__newsprite2");
    EXPECT_EQ(Sprite_FindByName("__newsprite2"), 2);
    ASSERT_NE(Sprite_Get(copy), nullptr);
    EXPECT_EQ(Sprite_Get(copy)->index, 2);
    EXPECT_EQ(Sprite_Get(copy)->frameEntries, Sprite_Get(1)->frameEntries);
    EXPECT_EQ(Sprite_Duplicate(7), -1);
    EXPECT_EQ(Sprite_Count(), 3);

    // Assign keeps the destination's identity.
    EXPECT_TRUE(Sprite_Assign(0, 1));
    EXPECT_EQ(Sprite_Get(0)->frameCount, 2);
    EXPECT_STREQ(Sprite_Get(0)->name, "sA");
    EXPECT_EQ(Sprite_Get(0)->index, 0);

    // Delete empties the slot for good: the next sprite is appended.
    EXPECT_TRUE(Sprite_Delete(1));
    EXPECT_FALSE(Sprite_Delete(1));
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_EQ(Sprite_FindByName("sB"), -1);
    EXPECT_EQ(Sprite_CreateFromSurface(), 3);
    EXPECT_STREQ(Sprite_GetName(3), "__newsprite3");

    // An empty source or a destination outside the table changes nothing.
    EXPECT_FALSE(Sprite_Assign(0, 1));
    EXPECT_FALSE(Sprite_Assign(9, 0));
    EXPECT_FALSE(Sprite_Assign(-1, 0));
    EXPECT_EQ(Sprite_Get(0)->frameCount, 2);
    EXPECT_EQ(Sprite_Count(), 4);
    // An empty destination inside the table gets a sprite.
    EXPECT_TRUE(Sprite_Assign(1, 0));
    EXPECT_EQ(Sprite_Get(1)->frameCount, 2);
    EXPECT_EQ(Sprite_Get(1)->index, 1);

    // A sprite put in with Sprite_Set by someone else is not the table's.
    CSprite outside;
    Sprite_Set(9, &outside);
    Sprite_FreeAll();
    EXPECT_EQ(Sprite_Count(), 0);
    EXPECT_EQ(Sprite_Get(0), nullptr);
    EXPECT_EQ(Sprite_Get(9), &outside);
    Sprite_Set(9, nullptr);
}

TEST_F(SpriteTableTest, SameNameMapsToTheLatestAndDeletingTheOlderKeepsIt)
{
    DataFileResources resources;
    resources.sprites = {{.name = "sSame"}, {.name = "sSame"}};
    std::vector<uint8_t> file = Build(resources);
    ASSERT_EQ(Load(file), nullptr);
    EXPECT_EQ(Sprite_FindByName("sSame"), 1);
    EXPECT_TRUE(Sprite_Delete(0));
    EXPECT_EQ(Sprite_FindByName("sSame"), 1);
    EXPECT_TRUE(Sprite_Delete(1));
    EXPECT_EQ(Sprite_FindByName("sSame"), -1);
}

} // namespace
