// Tilemaps and tiles: the tile-data word of a tilemap cell, the cell grid of
// a tilemap element (CLayerTilemapElement, layer.h) with its resize and its
// pixel-to-cell mapping, the frame counter, and the tile, tilemap and layer
// tile built-ins. Every place that draws a cell or compares its index with a
// tile set's tile count uses cell & tilemap mask & Layer_GlobalTileMask.
// Tile sets are backgrounds (engine/assets/background.h); their sizes and
// counts are read from the background table. Main thread only.
#pragma once

#include <cstdint>

#include "engine/assets/background.h"
#include "engine/world/layer.h"

// Tile-data word bits. Bits 19-27 are not interpreted and kept as they are;
// bit 31 is cleared by the default masks.
constexpr uint32_t TILE_INDEX_MASK = 0x7FFFF; // 0: empty cell
constexpr uint32_t TILE_MIRROR = 0x10000000;  // flipped left-right
constexpr uint32_t TILE_FLIP = 0x20000000;    // flipped top-bottom
constexpr uint32_t TILE_ROTATE = 0x40000000;  // turned by 90 degrees
constexpr uint32_t TILE_DEFAULT_MASK = 0x7FFFFFFF;

// The tile set of index (Background_GetTileSetInfo); false when index names
// no background.
bool Tileset_Get(int32_t index, TileSetInfo* out);

// ---- Tile-data words ---------------------------------------------------------

inline uint32_t Tile_SetEmpty(uint32_t word) { return word & ~TILE_INDEX_MASK; }
// The index is not masked: an index above TILE_INDEX_MASK spills into the flags.
inline uint32_t Tile_SetIndex(uint32_t word, uint32_t index) { return (word & ~TILE_INDEX_MASK) | index; }
inline uint32_t Tile_SetBit(uint32_t word, uint32_t bit, bool on) { return on ? (word | bit) : (word & ~bit); }
inline uint32_t Tile_GetIndex(uint32_t word) { return word & TILE_INDEX_MASK; }
// The word the drawer and the index checks use.
inline uint32_t Tile_Masked(uint32_t word, const CLayerTilemapElement* map)
{
    return word & map->mask & Layer_GlobalTileMask;
}

// ---- Tilemap elements ----------------------------------------------------------

// The largest grid a script may make or resize to: 2^26 cells (256 MiB of
// words). Bigger asks are refused with a runtime error instead of failing
// the allocation.
constexpr int64_t TILEMAP_MAX_CELLS = int64_t(1) << 26;
// False when width x height (each taken as at least minimum) is above
// TILEMAP_MAX_CELLS.
inline bool Tilemap_SizeAllowed(int32_t width, int32_t height, int32_t minimum)
{
    const int64_t w = width < minimum ? minimum : width;
    const int64_t h = height < minimum ? minimum : height;
    return w * h <= TILEMAP_MAX_CELLS;
}

// A tilemap element with its cells all 0 (owned); not on a layer.
CLayerTilemapElement* Tilemap_New(int32_t tileSet, float x, float y, int32_t width, int32_t height);
// Sizes below 1 become 1; the kept corner (min of old and new in each
// direction) is copied row by row into a new zero-filled grid; cells inside
// the data file are never freed. Nothing when the size is unchanged.
void Layer_ResizeTilemap(CLayerTilemapElement* map, int32_t width, int32_t height);
// The cell word; false outside the grid or without cells.
bool Tilemap_GetCell(const CLayerTilemapElement* map, int32_t cx, int32_t cy, uint32_t* out);
bool Tilemap_SetCell(CLayerTilemapElement* map, int32_t cx, int32_t cy, uint32_t word);
// The cell word as the drawer sees it (masked); 0 outside the grid.
uint32_t Tilemap_DrawnCell(const CLayerTilemapElement* map, int32_t cx, int32_t cy);

// Pixel to cell: the column and row under room point (x, y) with the map at
// its position plus the layer's offsets. False outside the grid (then the
// unclamped column and row are still given).
bool Tilemap_CellAtPixel(const CLayerTilemapElement* map, const TileSetInfo& set, float x, float y,
                         int32_t* column, int32_t* row);

// Adds one step of animation at gameSpeed steps per second and wraps at the
// tile set's frames per tile.
void Tilemap_AdvanceFrame(CLayerTilemapElement* map, const TileSetInfo& set, double gameSpeed);

// ---- Built-ins -------------------------------------------------------------------

// Registers the tile-word, tilemap and layer tile built-ins (tilemap_builtins.cpp).
void Tilemap_RegisterFunctions();
