#include "engine/world/tilemap.h"

#include <algorithm>
#include <cmath>

bool Tileset_Get(int32_t index, TileSetInfo* out)
{
    return index >= 0 && Background_GetTileSetInfo(index, out);
}

CLayerTilemapElement* Tilemap_New(int32_t tileSet, float x, float y, int32_t width, int32_t height)
{
    auto* map = static_cast<CLayerTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_TILEMAP));
    map->tileSet = tileSet;
    map->x = x;
    map->y = y;
    map->width = std::max(width, 0);
    map->height = std::max(height, 0);
    const size_t cells = size_t(map->width) * size_t(map->height);
    if (cells) {
        map->cells = new uint32_t[cells]();
        map->ownsCells = true;
    }
    return map;
}

void Layer_ResizeTilemap(CLayerTilemapElement* map, int32_t width, int32_t height)
{
    if (!map || (width == map->width && height == map->height)) return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    auto* cells = new uint32_t[size_t(width) * size_t(height)]();
    if (map->cells) {
        const int32_t keepW = std::min(width, map->width);
        const int32_t keepH = std::min(height, map->height);
        for (int32_t row = 0; row < keepH; ++row) {
            std::copy_n(map->cells + size_t(row) * size_t(map->width), keepW, cells + size_t(row) * size_t(width));
        }
    }
    if (map->ownsCells) delete[] map->cells;
    map->cells = cells;
    map->ownsCells = true;
    map->width = width;
    map->height = height;
}

bool Tilemap_GetCell(const CLayerTilemapElement* map, int32_t cx, int32_t cy, uint32_t* out)
{
    if (!map || !map->cells || cx < 0 || cy < 0 || cx >= map->width || cy >= map->height) return false;
    *out = map->cells[size_t(cy) * size_t(map->width) + size_t(cx)];
    return true;
}

bool Tilemap_SetCell(CLayerTilemapElement* map, int32_t cx, int32_t cy, uint32_t word)
{
    if (!map || !map->cells || cx < 0 || cy < 0 || cx >= map->width || cy >= map->height) return false;
    map->cells[size_t(cy) * size_t(map->width) + size_t(cx)] = word;
    return true;
}

uint32_t Tilemap_DrawnCell(const CLayerTilemapElement* map, int32_t cx, int32_t cy)
{
    uint32_t word = 0;
    return Tilemap_GetCell(map, cx, cy, &word) ? Tile_Masked(word, map) : 0;
}

bool Tilemap_CellAtPixel(const CLayerTilemapElement* map, const TileSetInfo& set, float x, float y,
                         int32_t* column, int32_t* row)
{
    *column = *row = -1;
    if (!map || set.tileWidth <= 0 || set.tileHeight <= 0) return false;
    const float left = map->x + (map->layer ? map->layer->xOffset : 0.0f);
    const float top = map->y + (map->layer ? map->layer->yOffset : 0.0f);
    const float rx = x - left;
    const float ry = y - top;
    // A NaN has no cell (and no int32 value).
    if (std::isnan(rx) || std::isnan(ry)) return false;
    // Single precision throughout, the reciprocal included.
    const float cx = std::floor(rx * (1.0f / float(set.tileWidth)));
    const float cy = std::floor(ry * (1.0f / float(set.tileHeight)));
    *column = int32_t(std::clamp(cx, -2147483648.0f, 2147483520.0f));
    *row = int32_t(std::clamp(cy, -2147483648.0f, 2147483520.0f));
    const float right = float(set.tileWidth) * float(map->width);
    const float bottom = float(set.tileHeight) * float(map->height);
    return !(rx < 0.0f || rx >= right || ry < 0.0f || ry >= bottom);
}

void Tilemap_AdvanceFrame(CLayerTilemapElement* map, const TileSetInfo& set, double gameSpeed)
{
    if (!map || set.frameLength <= 0 || gameSpeed <= 0.0 || set.framesPerTile <= 0) return;
    const double step = (1000000.0 / double(set.frameLength)) / gameSpeed;
    map->frame = float(std::fmod(double(map->frame) + step, double(set.framesPerTile)));
}
