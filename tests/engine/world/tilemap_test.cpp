// Tilemap cells: the tile-data word helpers, resizing (kept corner, sizes
// below 1, cells inside the data file never freed), pixel to cell at the
// grid's edges with the layer offsets, and the frame counter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/world/tilemap.h"

namespace {

TEST(TileWordTest, SettersKeepTheOtherBits)
{
    struct Case {
        const char* name;
        uint32_t got;
        uint32_t expected;
    };
    const uint32_t flags = TILE_MIRROR | TILE_FLIP;
    const Case cases[] = {
        {"index replaced, flags kept", Tile_SetIndex(flags | 5, 7), flags | 7},
        {"index above the mask spills into the flags", Tile_SetIndex(0, 0x80000), 0x80000},
        {"empty keeps flags and bits 19-27", Tile_SetEmpty(flags | 0x0F80000 | 9), flags | 0x0F80000},
        {"rotate on", Tile_SetBit(3, TILE_ROTATE, true), TILE_ROTATE | 3},
        {"mirror off", Tile_SetBit(flags | 3, TILE_MIRROR, false), TILE_FLIP | 3},
        {"index of a flagged word", Tile_GetIndex(0xFFFFFFFF), TILE_INDEX_MASK},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

std::vector<uint32_t> Cells(const CLayerTilemapElement* map)
{
    return std::vector<uint32_t>(map->cells, map->cells + size_t(map->width) * size_t(map->height));
}

TEST(TilemapTest, ResizeKeepsTheTopLeftCornerRowByRow)
{
    struct Case {
        const char* name;
        int32_t width, height;
        std::vector<uint32_t> expected;
    };
    // 3 x 2 grid: 1 2 3 / 4 5 6.
    const Case cases[] = {
        {"wider and taller", 4, 3, {1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0}},
        {"narrower", 2, 2, {1, 2, 4, 5}},
        {"width 0 becomes 1", 0, 2, {1, 4}},
        {"both below 1", -3, 0, {1}},
        {"unchanged", 3, 2, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerTilemapElement* map = Tilemap_New(0, 0, 0, 3, 2);
        for (uint32_t i = 0; i < 6; ++i) map->cells[i] = i + 1;
        Layer_ResizeTilemap(map, c.width, c.height);
        EXPECT_EQ(Cells(map), c.expected);
        EXPECT_TRUE(map->ownsCells);
        Layer_ReleaseElement(map);
    }
    // Cells it does not own are left alone, and the new grid is its own.
    uint32_t outside[4] = {9, 8, 7, 6};
    CLayerTilemapElement* map = Tilemap_New(0, 0, 0, 0, 0);
    map->cells = outside;
    map->width = map->height = 2;
    Layer_ResizeTilemap(map, 1, 1);
    EXPECT_EQ(Cells(map), std::vector<uint32_t>{9});
    EXPECT_TRUE(map->ownsCells);
    EXPECT_EQ(outside[3], 6u);
    Layer_ReleaseElement(map);
}

TEST(TilemapTest, CellsOutsideTheGridAreRefused)
{
    CLayerTilemapElement* map = Tilemap_New(0, 0, 0, 2, 2);
    uint32_t word = 0;
    for (auto [cx, cy] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
        EXPECT_FALSE(Tilemap_SetCell(map, cx, cy, 1));
        EXPECT_FALSE(Tilemap_GetCell(map, cx, cy, &word));
    }
    EXPECT_TRUE(Tilemap_SetCell(map, 1, 1, 0x80000002));
    EXPECT_TRUE(Tilemap_GetCell(map, 1, 1, &word));
    EXPECT_EQ(word, 0x80000002u);
    Layer_ReleaseElement(map);
    CLayerTilemapElement* empty = Tilemap_New(0, 0, 0, 0, 0);
    EXPECT_FALSE(Tilemap_GetCell(empty, 0, 0, &word));
    Layer_ReleaseElement(empty);
}

TEST(TilemapTest, PixelToCellUsesTheLayerOffsetAndExcludesTheRightEdge)
{
    CLayer layer;
    layer.xOffset = 10.0f;
    layer.yOffset = -5.0f;
    CLayerTilemapElement* map = Tilemap_New(0, 6.0f, 0.0f, 4, 3);
    map->layer = &layer;
    const TileSetInfo set{.tileWidth = 16, .tileHeight = 8, .tileCount = 10};
    struct Case {
        float x, y;
        bool inside;
        int32_t column, row;
    };
    // The grid spans x 16..80 and y -5..19.
    const Case cases[] = {
        {16.0f, -5.0f, true, 0, 0},   {79.0f, 18.9f, true, 3, 2},    {80.0f, 0.0f, false, 4, 0},
        {15.9f, 0.0f, false, -1, 0},  {20.0f, 19.0f, false, 0, 3},   {31.99f, 2.99f, true, 0, 0},
        {32.0f, 3.0f, true, 1, 1},    {1000.0f, 1000.0f, false, 61, 125},
        // Not a number: no cell at all.
        {std::nanf(""), std::nanf(""), false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        int32_t column = 0, row = 0;
        EXPECT_EQ(Tilemap_CellAtPixel(map, set, c.x, c.y, &column, &row), c.inside);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
    int32_t column = 0, row = 0;
    EXPECT_FALSE(Tilemap_CellAtPixel(map, TileSetInfo{}, 20.0f, 0.0f, &column, &row));
    map->layer = nullptr;
    Layer_ReleaseElement(map);
}

TEST(TilemapTest, FrameCounterAdvancesByTheTileSetRateAndWraps)
{
    CLayerTilemapElement* map = Tilemap_New(0, 0, 0, 1, 1);
    // 125 ms frames at 16 steps a second: half a frame per step, 4 frames.
    const TileSetInfo set{.tileWidth = 1, .tileHeight = 1, .tileCount = 1, .framesPerTile = 4, .frameLength = 125000};
    for (int32_t step = 0; step < 8; ++step) Tilemap_AdvanceFrame(map, set, 16.0);
    EXPECT_EQ(map->frame, 0.0f);
    for (int32_t step = 0; step < 11; ++step) Tilemap_AdvanceFrame(map, set, 16.0);
    EXPECT_EQ(map->frame, 1.5f);
    Tilemap_AdvanceFrame(map, TileSetInfo{}, 16.0);
    EXPECT_EQ(map->frame, 1.5f);
    Layer_ReleaseElement(map);
}

} // namespace
