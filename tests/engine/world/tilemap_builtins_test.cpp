// The tile-word, tilemap and layer tile built-ins called through the
// function table: word helpers, cells at valid, edge and outside positions,
// the tile-count check under the masks, pixel to cell with the layer's
// offsets, resizing and the size limit, field getters and setters, single
// tiles, and the exact count, console and error texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/function_table.h"
#include "engine/world/layer.h"
#include "engine/world/tilemap.h"
#include "tests/engine/world/world_test_support.h"
#include "tests/engine/world/builtin_runner.h"
#include "engine/world/room.h"
#include "engine/assets/background.h"
#include "engine/graphics/graphics_services.h"
#include "tests/engine/graphics/resource_chunk_loader.h"
#include "tools/datafile/resource_chunks.h"

namespace {

// Tile set 0: 16 x 8 pixels, 3 tiles; tile set 1: 10 x 10, 100 tiles; no
// other. Written as BGND records of a new-format file.
std::vector<uint8_t> TileSetFile()
{
    auto tileSet = [](const char* name, int32_t width, int32_t height, int32_t count) {
        DataFileBackground b{.name = name, .tileSetMarker = 2};
        b.tileWidth = width;
        b.tileHeight = height;
        b.framesPerTile = 1;
        b.tileCount = count;
        b.tileIds.resize(size_t(count));
        return b;
    };
    DataFileResources resources;
    resources.backgrounds = {tileSet("tsSmall", 16, 8, 3), tileSet("tsLarge", 10, 10, 100)};
    const DataFileTextures textures;
    DataFileWriter writer;
    writer.Gen8({});
    DataFile_AddResourceChunks(writer, resources, textures);
    return DataFile_FinishWithResources(writer, textures, resources);
}

using world_test::R;
using world_test::Text;

class TilemapBuiltinsTest : public world_test::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_savedMask = Layer_GlobalTileMask;
        m_savedTarget = Layer_TargetRoom;
        m_savedVersion2 = Game_Version2Flag;
        Game_Version2Flag = true; // tile sets are read from new-format data only
        m_tileSets = TileSetFile();
        ASSERT_EQ(ReadChunks(m_tileSets, {{"BGND", Background_LoadChunk}}), nullptr);
        ASSERT_EQ(Background_Count(), 2);
        Layer_GlobalTileMask = TILE_DEFAULT_MASK;
        Layer_TargetRoom = -1;
        layer = Layer_New(&m_room, 0, "Tiles");
        layer->xOffset = 5.0f;
        layer->yOffset = 7.0f;
        other = Layer_New(&m_room, 10, "Other");
    }

    void TearDown() override
    {
        Room_FreeLayers(&m_room);
        Background_FreeAll();
        Game_Version2Flag = m_savedVersion2;
        Layer_GlobalTileMask = m_savedMask;
        Layer_TargetRoom = m_savedTarget;
        WorldTest::TearDown();
    }

    // Calls the built-in (registering the group on first use), capturing
    // the console and any raised error.
    static world_test::BuiltinOutcome Run(const char* name, std::vector<RValue> args)
    {
        return world_test::RunBuiltin(name, std::move(args), Tilemap_RegisterFunctions);
    }

    static double Real(const char* name, std::vector<RValue> args) { return Run(name, std::move(args)).result.val; }

    // A 3 x 2 map of tile set 0 at (10, 20) on `layer`, cells 1..6.
    int32_t MakeMap()
    {
        const int32_t id = int32_t(Real("layer_tilemap_create", {layer->id, 10, 20, 0, 3, 2}));
        auto* map = static_cast<CLayerTilemapElement*>(Layer_FindElement(&m_room, id, nullptr));
        for (uint32_t i = 0; i < 6; ++i) map->cells[i] = i + 1;
        return id;
    }

    CLayerTilemapElement* Map(int32_t id)
    {
        return static_cast<CLayerTilemapElement*>(Layer_FindElement(&m_room, id, nullptr));
    }

    CLayer* layer = nullptr;
    CLayer* other = nullptr;

private:
    std::vector<uint8_t> m_tileSets; // the backgrounds point into it
    bool m_savedVersion2 = false;
    uint32_t m_savedMask = 0;
    int32_t m_savedTarget = -1;
};

TEST_F(TilemapBuiltinsTest, TileWordHelpersSetAndReadTheirBits)
{
    struct Case {
        const char* name;
        std::vector<RValue> args;
        double expected;
    };
    const double bit31Index3 = 2147483651.0; // 0x80000003
    const Case cases[] = {
        {"tile_set_index", {0x30000005, 7}, double(0x30000007)},
        {"tile_set_index", {0, 0x80001}, double(0x80001)}, // spills into bit 19
        {"tile_set_index", {0, -1}, 4294967295.0},         // unmasked: every bit
        {"tile_set_empty", {int(0x70F80009)}, double(0x70F80000)},
        {"tile_set_mirror", {5, 1}, double(0x10000005)},
        {"tile_set_mirror", {0x10000005, 0}, 5.0},
        {"tile_set_flip", {R(0), R(0.6)}, double(0x20000000)},
        {"tile_set_rotate", {R(0), R(0.5)}, 0.0}, // on means > 0.5
        {"tile_set_rotate", {9, 1}, double(0x40000009)},
        {"tile_get_empty", {0x70000000}, 1.0},
        {"tile_get_empty", {0x80000}, 1.0}, // bit 19 is not part of the index
        {"tile_get_empty", {1}, 0.0},
        {"tile_get_index", {R(bit31Index3)}, 3.0},
        {"tile_get_index", {R(4294967295.0)}, double(0x7FFFF)},
        {"tile_get_mirror", {0x10000000}, 1.0},
        {"tile_get_mirror", {0x6FFFFFFF}, 0.0},
        {"tile_get_flip", {0x20000000}, 1.0},
        {"tile_get_rotate", {0x40000000}, 1.0},
        {"tile_get_rotate", {0x3FFFFFFF}, 0.0},
    };
    for (const Case& c : cases) {
        const world_test::BuiltinOutcome out = Run(c.name, c.args);
        EXPECT_EQ(out.result.val, c.expected) << c.name << " " << c.args[0].val;
        EXPECT_EQ(out.error, "") << c.name;
    }
}

TEST_F(TilemapBuiltinsTest, WrongCountsRaiseTheRowTextAfterSettingTheFirstResult)
{
    const world_test::ArgCountCase cases[] = {
        {"tile_set_empty", 2, "tile_set_empty() - wrong number of arguments", -1},
        {"tile_set_index", 1, "tile_set_index() - wrong number of arguments", -1},
        {"tile_get_empty", 0, "tilemap_tile_get_empty() - wrong number of arguments", -1},
        {"tile_get_rotate", 2, "tilemap_tile_get_rotate() - wrong number of arguments", -1},
        {"layer_tilemap_create", 5, "layer_tilemap_create() - wrong number of arguments", -1},
        {"layer_tilemap_exists", 1, "layer_tilemap_exists() - wrong number of arguments", 0},
        {"tilemap_get", 2, "tilemap_get() - wrong number of arguments", -1},
        {"tilemap_set", 3, "tilemap_set() - wrong number of arguments\n", 0},
        {"tilemap_set_at_pixel", 3, "tilemap_set_at_pixel() - wrong number of arguments", 0},
        {"tilemap_get_cell_y_at_pixel", 2, "tilemap_get_cell_y_at_pixel() - wrong number of arguments", -1},
        {"tilemap_get_tile_height", 0, "tilemap_get_tile_height() - wrong number of arguments", -1},
        {"tilemap_set_width", 1, "tilemap_set_width() - wrong number of arguments", -1},
        {"tilemap_get_global_mask", 1, "tilemap_get_global_mask() - wrong number of arguments", -1},
        {"layer_tile_exists", 3, "layer_tile_exists() - takes one or two parameters", 0},
        {"layer_tile_exists", 0, "layer_tile_exists() - takes one or two parameters", 0},
        {"layer_tile_x", 1, "\"layer_tile_x\"() - wrong number of arguments", -1},
        {"layer_tile_visible", 3, "\"layer_tile_visible\"() - wrong number of arguments", -1},
        {"layer_tile_region", 4, "layer_tile_region() - wrong number of arguments", -1},
        {"layer_tile_get_xscale", 2, "\"layer_tile_get_xscale\"() - wrong number of arguments", -1},
        {"layer_tile_get_blend", 0, "\"layer_tile_get_blend\"() - wrong number of arguments", -1},
    };
    world_test::ExpectArgCountErrors(cases, Run);
}

TEST_F(TilemapBuiltinsTest, CellsAtValidEdgeAndOutsidePositions)
{
    const int32_t id = MakeMap();
    struct Case {
        int32_t cx, cy;
        double got;  // tilemap_get
        bool stored; // tilemap_set of 2 there
    };
    const Case cases[] = {
        {0, 0, 1, true}, {2, 0, 3, true}, {0, 1, 4, true},   {2, 1, 6, true},
        {-1, 0, -1, false}, {3, 0, -1, false}, {0, -1, -1, false}, {0, 2, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy);
        EXPECT_EQ(Real("tilemap_get", {id, c.cx, c.cy}), c.got);
        const world_test::BuiltinOutcome set = Run("tilemap_set", {id, 2, c.cx, c.cy});
        EXPECT_EQ(set.result.Kind(), uint32_t(VALUE_BOOL));
        EXPECT_EQ(set.result.val, c.stored ? 1.0 : 0.0);
        if (c.stored) {
            EXPECT_EQ(Real("tilemap_get", {id, c.cx, c.cy}), 2.0);
        }
    }
}

TEST_F(TilemapBuiltinsTest, StoresAreCheckedAgainstTheTileCountUnderBothMasks)
{
    const int32_t id = MakeMap();
    const char* refused = "tilemap_set() - tile index outside tile set size\n";
    struct Case {
        const char* name;
        double word;
        uint32_t mapMask, globalMask;
        int32_t tileSet;
        bool stored;
    };
    const Case cases[] = {
        // Tile set 0 has 3 tiles.
        {"bit 31 and index 3: refused", 2147483651.0, TILE_DEFAULT_MASK, TILE_DEFAULT_MASK, 0, false},
        {"bit 31 and index 2: stored whole", 2147483650.0, TILE_DEFAULT_MASK, TILE_DEFAULT_MASK, 0, true},
        {"index 3 masked to 1 by the map", 3, 0xFFFFFFFD, TILE_DEFAULT_MASK, 0, true},
        {"index 3 masked to 2 by the global mask", 3, TILE_DEFAULT_MASK, 0xFFFFFFFE, 0, true},
        {"bits above the index do not count", double(0x10080002), TILE_DEFAULT_MASK, TILE_DEFAULT_MASK, 0, true},
        {"no tile set: unchecked", 99999, TILE_DEFAULT_MASK, TILE_DEFAULT_MASK, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map(id)->cells[0] = 0;
        Map(id)->mask = c.mapMask;
        Map(id)->tileSet = c.tileSet;
        Layer_GlobalTileMask = c.globalMask;
        const world_test::BuiltinOutcome out = Run("tilemap_set", {id, R(c.word), 0, 0});
        EXPECT_EQ(out.result.val, c.stored ? 1.0 : 0.0);
        EXPECT_EQ(out.console, c.stored ? "" : refused);
        EXPECT_EQ(Map(id)->cells[0], c.stored ? uint32_t(int64_t(c.word)) : 0u);
    }
}

TEST_F(TilemapBuiltinsTest, MissingWrongKindAndEmptyMapsGiveTheirTexts)
{
    const int32_t id = MakeMap();
    const int32_t empty = int32_t(Real("layer_tilemap_create", {layer->id, 0, 0, 0, 0, 5}));
    const int32_t tile = int32_t(Real("layer_tile_create", {layer->id, 0, 0, 0, 0, 0, 8, 8}));
    ASSERT_EQ(Map(empty)->cells, nullptr);
    struct Case {
        const char* name;
        std::vector<RValue> args;
        double result;
        const char* console;
        const char* error;
    };
    const Case cases[] = {
        {"tilemap_get", {9999, 0, 0}, -1, "tilemap_get() - couldn't find specified tilemap\n", ""},
        {"tilemap_get", {tile, 0, 0}, -1, "tilemap_get() - couldn't find specified tilemap\n", ""},
        {"tilemap_get", {empty, 0, 0}, -1, "", "tilemap_get() - tilemap element corrupted"},
        {"tilemap_set", {9999, 1, 0, 0}, 0, "tilemap_set() - couldn't find specified tilemap\n", ""},
        {"tilemap_set", {empty, 1, 0, 0}, 0, "tilemap_set() - tilemap is 0 by 0, not setting anything\n", ""},
        {"tilemap_clear", {9999, 1}, -1, "", ""},
        {"tilemap_clear", {empty, 1}, -1, "", "tilemap_clear() - tilemap element corrupted"},
        {"tilemap_get_at_pixel", {empty, 0, 0}, -1, "", "tilemap_get_at_pixel() - tilemap element corrupted"},
        {"tilemap_set_at_pixel", {empty, 1, 0, 0}, 0, "", "tilemap_set_at_pixel() - tilemap element corrupted\n"},
        {"tilemap_get_cell_x_at_pixel", {9999, 0, 0}, -1,
         "tilemap_get_cell_x_at_pixel() - couldn't find specified tilemap\n", ""},
        {"tilemap_set_mask", {9999, 1}, -1, "tilemap_set_mask() - couldn't find specified tilemap\n", ""},
        {"tilemap_get_mask", {tile}, -1, "tilemap_get_mask() - couldn't find specified tilemap\n", ""},
        {"tilemap_get_frame", {9999}, -1, "tilemap_get_frame() - couldn't find specified tilemap\n", ""},
        {"tilemap_get_width", {tile}, -1, "", ""},
        {"tilemap_get_x", {9999}, -1, "", ""},
        {"tilemap_get_tile_width", {9999}, -1, "", ""},
        {"tilemap_set_width", {9999, 4}, -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const world_test::BuiltinOutcome out = Run(c.name, c.args);
        EXPECT_EQ(out.result.val, c.result);
        EXPECT_EQ(out.console, c.console);
        EXPECT_EQ(out.error, c.error);
    }
    EXPECT_EQ(Real("tilemap_get", {id, 0, 0}), 1.0); // the real map is untouched
}

TEST_F(TilemapBuiltinsTest, PixelToCellAddsTheMapPositionAndTheLayerOffsets)
{
    const int32_t id = MakeMap();
    // Left edge 10 + 5 = 15, top 20 + 7 = 27; cells 16 x 8, 3 x 2: right 63, bottom 43.
    struct Case {
        float x, y;
        double word, column, row;
    };
    const Case cases[] = {
        {15.0f, 27.0f, 1, 0, 0},     {30.9f, 34.9f, 1, 0, 0},    {31.0f, 35.0f, 5, 1, 1},
        {62.0f, 27.0f, 3, 2, 0},     {62.99f, 42.99f, 6, 2, 1}, {63.0f, 27.0f, -1, -1, -1},
        {14.99f, 27.0f, -1, -1, -1}, {15.0f, 43.0f, -1, -1, -1}, {15.0f, 26.99f, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(Real("tilemap_get_at_pixel", {id, R(c.x), R(c.y)}), c.word);
        EXPECT_EQ(Real("tilemap_get_cell_x_at_pixel", {id, R(c.x), R(c.y)}), c.column);
        EXPECT_EQ(Real("tilemap_get_cell_y_at_pixel", {id, R(c.x), R(c.y)}), c.row);
    }
    // Stores go to the same cell; outside nothing is stored.
    EXPECT_EQ(Run("tilemap_set_at_pixel", {id, 2, R(50.0), R(40.0)}).result.val, 1.0);
    EXPECT_EQ(Real("tilemap_get", {id, 2, 1}), 2.0);
    EXPECT_EQ(Run("tilemap_set_at_pixel", {id, 2, R(63.0), R(40.0)}).result.val, 0.0);
    const world_test::BuiltinOutcome refused = Run("tilemap_set_at_pixel", {id, 3, R(15.0), R(27.0)});
    EXPECT_EQ(refused.result.val, 0.0);
    EXPECT_EQ(refused.console, "tilemap_set_at_pixel() - tile index outside tile set count\n");
    EXPECT_EQ(Real("tilemap_get", {id, 0, 0}), 1.0);

    Map(id)->tileSet = 5; // no such tile set
    struct Missing {
        const char* name;
        std::vector<RValue> args;
        const char* error;
    };
    const Missing missing[] = {
        {"tilemap_get_at_pixel", {id, 15, 27}, "tilemap_get_at_pixel() - could not find tileset for this map"},
        {"tilemap_set_at_pixel", {id, 1, 15, 27}, "tilemap_set_at_pixel() - could not find tileset for this map\n"},
        {"tilemap_get_cell_y_at_pixel", {id, 15, 27},
         "tilemap_get_cell_y_at_pixel() - could not find tileset for this map"},
        {"tilemap_get_tile_width", {id}, "tilemap_get_tile_width() - could not find tileset for this map"},
        {"tilemap_get_tile_height", {id}, "tilemap_get_tile_height() - could not find tileset for this map"},
    };
    for (const Missing& m : missing) EXPECT_EQ(Run(m.name, m.args).error, m.error) << m.name;
}

TEST_F(TilemapBuiltinsTest, ResizingKeepsTheCornerAndSizesAreCapped)
{
    const int32_t id = MakeMap(); // 1 2 3 / 4 5 6
    struct Case {
        const char* name;
        int32_t size;
        int32_t width, height;
        std::vector<double> cells; // row by row, read through tilemap_get
    };
    const Case cases[] = {
        {"tilemap_set_width", 0, 1, 2, {1, 4}},
        {"tilemap_set_height", 3, 1, 3, {1, 4, 0}},
        {"tilemap_set_width", 2, 2, 3, {1, 0, 4, 0, 0, 0}},
        {"tilemap_set_height", -4, 2, 1, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.size);
        EXPECT_EQ(Real(c.name, {id, c.size}), -1.0);
        EXPECT_EQ(Real("tilemap_get_width", {id}), c.width);
        EXPECT_EQ(Real("tilemap_get_height", {id}), c.height);
        std::vector<double> cells;
        for (int32_t cy = 0; cy < c.height; ++cy) {
            for (int32_t cx = 0; cx < c.width; ++cx) cells.push_back(Real("tilemap_get", {id, cx, cy}));
        }
        EXPECT_EQ(cells, c.cells);
    }

    // 2^26 cells at most; larger asks raise and change nothing.
    struct Cap {
        const char* name;
        std::vector<RValue> args;
        const char* error;
    };
    const Cap caps[] = {
        {"layer_tilemap_create", {layer->id, 0, 0, 0, 8193, 8192},
         "layer_tilemap_create() - tilemap size 8193 x 8192 is above the limit of 67108864 cells"},
        {"layer_tilemap_create", {layer->id, 0, 0, 0, 2147483647, 2147483647},
         "layer_tilemap_create() - tilemap size 2147483647 x 2147483647 is above the limit of 67108864 cells"},
        {"tilemap_set_width", {id, 67108865},
         "tilemap_set_width() - tilemap size 67108865 x 1 is above the limit of 67108864 cells"},
        {"tilemap_set_height", {id, 2147483647},
         "tilemap_set_height() - tilemap size 2 x 2147483647 is above the limit of 67108864 cells"},
    };
    for (const Cap& c : caps) EXPECT_EQ(Run(c.name, c.args).error, c.error) << c.name;
    EXPECT_EQ(Real("tilemap_get_width", {id}), 2.0);
    EXPECT_EQ(Real("tilemap_get_height", {id}), 1.0);
    EXPECT_EQ(layer->elements.count, 1);
    // Negative sizes make an empty map, not a refusal.
    EXPECT_NE(Real("layer_tilemap_create", {layer->id, 0, 0, 0, -70000, 70000}), -1.0);
}

TEST_F(TilemapBuiltinsTest, FieldSettersAndGetters)
{
    const int32_t id = MakeMap();
    Map(id)->frame = 2.5f;
    struct Case {
        const char* setter;
        RValue value;
        const char* getter;
        double expected;
    };
    const Case cases[] = {
        {"tilemap_x", R(-3.5), "tilemap_get_x", -3.5},
        {"tilemap_y", R(7.25), "tilemap_get_y", 7.25},
        {"tilemap_tileset", R(1), "tilemap_get_tileset", 1},
        {nullptr, RValue(), "tilemap_get_tile_width", 10},
        {nullptr, RValue(), "tilemap_get_tile_height", 10},
        {"tilemap_tileset", R(42), "tilemap_get_tileset", 42}, // not validated
        {"tilemap_set_mask", R(4294967295.0), "tilemap_get_mask", 4294967295.0},
        {"tilemap_set_mask", R(0x1FF), "tilemap_get_mask", 0x1FF},
        {nullptr, RValue(), "tilemap_get_frame", 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.getter);
        if (c.setter) {
            EXPECT_EQ(Real(c.setter, {id, c.value}), -1.0);
        }
        EXPECT_EQ(Real(c.getter, {id}), c.expected);
    }
    EXPECT_EQ(Real("tilemap_get_global_mask", {}), double(TILE_DEFAULT_MASK));
    EXPECT_EQ(Real("tilemap_set_global_mask", {R(4294967295.0)}), -1.0);
    EXPECT_EQ(Real("tilemap_get_global_mask", {}), 4294967295.0);
    EXPECT_EQ(Layer_GlobalTileMask, 0xFFFFFFFFu);

    EXPECT_EQ(Real("tilemap_clear", {id, 0x10000002}), -1.0);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Map(id)->cells[i], 0x10000002u);
}

TEST_F(TilemapBuiltinsTest, TilemapElementsOnLayers)
{
    // By name in any case, or by id; bound at once in the running room.
    const int32_t byName = int32_t(Real("layer_tilemap_create", {Text("tILES"), R(1.5), R(2.5), 1, 4, 3}));
    ASSERT_NE(byName, -1);
    const CLayerTilemapElement* map = Map(byName);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->layer, layer);
    EXPECT_EQ(map->bound, 1);
    EXPECT_EQ(map->tileSet, 1);
    EXPECT_EQ(map->x, 1.5f);
    EXPECT_EQ(map->y, 2.5f);
    EXPECT_EQ(map->width, 4);
    EXPECT_EQ(map->height, 3);
    EXPECT_EQ(map->mask, TILE_DEFAULT_MASK);
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(map->cells[i], 0u);
    const int32_t onOther = int32_t(Real("layer_tilemap_create", {other->id, 0, 0, 0, 1, 1}));
    const int32_t tile = int32_t(Real("layer_tile_create", {layer->id, 0, 0, 0, 0, 0, 8, 8}));

    const world_test::BuiltinOutcome missing = Run("layer_tilemap_create", {Text("nowhere"), 0, 0, 0, 1, 1});
    EXPECT_EQ(missing.error, "layer_tilemap_create() - could not find specified layer in current room\n");

    struct Case {
        const char* name;
        std::vector<RValue> args;
        double expected;
        const char* console;
    };
    const Case cases[] = {
        {"layer_tilemap_exists", {layer->id, byName}, 1, ""},
        {"layer_tilemap_exists", {Text("TILES"), byName}, 1, ""},
        {"layer_tilemap_exists", {layer->id, onOther}, 0, ""},
        {"layer_tilemap_exists", {layer->id, tile}, 0, ""},
        {"layer_tilemap_exists", {777, byName}, 0, "layer_tilemap_exists() - specified tilemap not found\n"},
        {"layer_tilemap_get_id", {layer->id}, -1, ""}, // no element named like the layer
        {"layer_tilemap_get_id", {Text("x")}, -1, "layer_tilemap_get_id() - specified tilemap not found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const world_test::BuiltinOutcome out = Run(c.name, c.args);
        EXPECT_EQ(out.result.val, c.expected);
        EXPECT_EQ(out.console, c.console);
    }
    Layer_SetElementName(Map(byName), "tiles", false);
    EXPECT_EQ(Real("layer_tilemap_get_id", {Text("Tiles")}), double(byName));
    Layer_SetElementName(Layer_FindElement(&m_room, tile, nullptr), "Other", false);
    EXPECT_EQ(Real("layer_tilemap_get_id", {other->id}), -1.0); // named tile is on another layer

    // Destroy removes any kind; a dynamic layer left empty goes with it.
    EXPECT_EQ(Real("layer_tilemap_destroy", {tile}), -1.0);
    EXPECT_EQ(Layer_FindElement(&m_room, tile, nullptr), nullptr);
    CLayer* dynamic = Layer_NewForDepth(&m_room, 500);
    const int32_t dynamicId = dynamic->id;
    const int32_t lone = int32_t(Real("layer_tilemap_create", {dynamicId, 0, 0, 0, 2, 2}));
    EXPECT_EQ(Real("layer_tilemap_destroy", {lone}), -1.0);
    EXPECT_EQ(Layer_FindByID(&m_room, dynamicId), nullptr);
    EXPECT_EQ(Real("layer_tilemap_destroy", {9999}), -1.0);
}

TEST_F(TilemapBuiltinsTest, SingleTiles)
{
    const int32_t id = int32_t(Real("layer_tile_create", {Text("tiles"), R(3.5), R(4.5), 1, 16, 32, 8, 9}));
    ASSERT_NE(id, -1);
    const auto* tile = static_cast<const CLayerTileElement*>(Layer_FindElement(&m_room, id, nullptr));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->kind, uint32_t(LAYER_ELEMENT_TILE));
    EXPECT_TRUE(tile->visible);
    const int32_t map = int32_t(Real("layer_tilemap_create", {other->id, 0, 0, 0, 1, 1}));

    const world_test::BuiltinOutcome missing = Run("layer_tile_create", {Text("nowhere"), 0, 0, 0, 0, 0, 1, 1});
    EXPECT_EQ(missing.result.val, -1.0);
    EXPECT_EQ(missing.console, "layer_tile_create() - could not find specified layer in current room\n");
    EXPECT_EQ(missing.error, "");

    struct Get {
        const char* name;
        double fresh;    // of the new tile
        double notFound; // of a missing id or a tilemap
    };
    const Get gets[] = {
        {"layer_tile_get_x", 3.5, 0},          {"layer_tile_get_y", 4.5, 0},
        {"layer_tile_get_xscale", 1, 1},       {"layer_tile_get_yscale", 1, 1},
        {"layer_tile_get_sprite", 1, -1},      {"layer_tile_get_visible", 1, 0},
        {"layer_tile_get_alpha", 1, 0},        {"layer_tile_get_blend", 4294967295.0, 0},
    };
    for (const Get& g : gets) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(Real(g.name, {id}), g.fresh);
        EXPECT_EQ(Real(g.name, {9999}), g.notFound);
        EXPECT_EQ(Real(g.name, {map}), g.notFound);
    }

    struct Set {
        const char* setter;
        double value;
        const char* getter;
        double expected;
    };
    const Set sets[] = {
        {"layer_tile_x", -2.25, "layer_tile_get_x", -2.25},
        {"layer_tile_y", 6, "layer_tile_get_y", 6},
        {"layer_tile_xscale", 2, "layer_tile_get_xscale", 2},
        {"layer_tile_yscale", -1, "layer_tile_get_yscale", -1},
        {"layer_tile_visible", 0, "layer_tile_get_visible", 0},
        {"layer_tile_visible", 0.25, "layer_tile_get_visible", 1}, // any value but 0
    };
    for (const Set& s : sets) {
        SCOPED_TRACE(s.setter);
        EXPECT_EQ(Real(s.setter, {id, R(s.value)}), -1.0);
        EXPECT_EQ(Real(s.getter, {id}), s.expected);
        EXPECT_EQ(Real(s.setter, {9999, R(s.value)}), -1.0);
    }

    auto Region = [](int32_t element) {
        const world_test::BuiltinOutcome out = Run("layer_tile_get_region", {element});
        std::vector<double> values;
        if (out.result.Kind() != VALUE_ARRAY) return std::vector<double>{out.result.val};
        for (int32_t i = 0; i < out.result.pArray->length; ++i) values.push_back(out.result.pArray->items[i].val);
        return values;
    };
    EXPECT_EQ(Region(id), (std::vector<double>{16, 32, 8, 9}));
    EXPECT_EQ(Real("layer_tile_region", {id, 1, 2, 3, 4}), -1.0);
    EXPECT_EQ(Region(id), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(Region(9999), std::vector<double>{-1});

    struct Exists {
        std::vector<RValue> args;
        double expected;
    };
    const Exists exists[] = {
        {{id}, 1},  {{map}, 1}, // one argument: any kind
        {{9999}, 0}, {{layer->id, id}, 1}, {{Text("TILES"), id}, 1},
        {{other->id, id}, 0}, {{other->id, map}, 0}, {{777, id}, 0},
    };
    for (const Exists& e : exists) EXPECT_EQ(Real("layer_tile_exists", e.args), e.expected) << e.args.size();

    EXPECT_EQ(Real("layer_tile_destroy", {id}), -1.0);
    EXPECT_EQ(Real("layer_tile_exists", {id}), 0.0);
}

TEST_F(TilemapBuiltinsTest, WithoutARoomTheDefaultsAreReturnedQuietly)
{
    const int32_t id = MakeMap();
    g_RunRoom = nullptr;
    struct Case {
        const char* name;
        std::vector<RValue> args;
        double expected;
    };
    const Case cases[] = {
        {"tilemap_get", {id, 0, 0}, -1},           {"tilemap_set", {id, 1, 0, 0}, 0},
        {"tilemap_get_at_pixel", {id, 15, 27}, -1}, {"tilemap_get_mask", {id}, -1},
        {"layer_tilemap_create", {layer->id, 0, 0, 0, 1, 1}, -1},
        {"layer_tile_get_x", {id}, 0},             {"layer_tile_exists", {id}, 0},
        {"tile_get_index", {5}, 5}, // words need no room
    };
    for (const Case& c : cases) {
        const world_test::BuiltinOutcome out = Run(c.name, c.args);
        EXPECT_EQ(out.result.val, c.expected) << c.name;
        EXPECT_EQ(out.console + out.error, "") << c.name;
    }
    g_RunRoom = &m_room;
}

} // namespace
