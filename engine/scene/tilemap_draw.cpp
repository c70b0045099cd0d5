// Tilemaps and single tiles: untrimmed tile-set textures go straight into
// the batch as two triangles a cell; trimmed pages draw each cell through the
// background's general draw.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/assets/background.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/scene/layer_draw.h"
#include "engine/graphics/texture_group.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/vertex_batch.h"
#include "engine/world/layer.h"
#include "engine/world/tilemap.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;

// For each (mirror | flip << 1 | rotate << 2), the texture corner shown at
// the screen corners TL, TR, BL, BR: bit 0 right edge (uR), bit 1 bottom (vB).
constexpr uint8_t CORNER_L_T = 0, CORNER_R_T = 1, CORNER_L_B = 2, CORNER_R_B = 3;
constexpr uint8_t TILE_CORNERS[8][4] = {
    {CORNER_L_T, CORNER_R_T, CORNER_L_B, CORNER_R_B}, // plain
    {CORNER_R_T, CORNER_L_T, CORNER_R_B, CORNER_L_B}, // mirror
    {CORNER_L_B, CORNER_R_B, CORNER_L_T, CORNER_R_T}, // flip
    {CORNER_R_B, CORNER_L_B, CORNER_R_T, CORNER_L_T}, // mirror, flip
    {CORNER_L_B, CORNER_L_T, CORNER_R_B, CORNER_R_T}, // rotate
    {CORNER_R_B, CORNER_R_T, CORNER_L_B, CORNER_L_T}, // mirror, rotate
    {CORNER_L_T, CORNER_L_B, CORNER_R_T, CORNER_R_B}, // flip, rotate
    {CORNER_R_T, CORNER_R_B, CORNER_L_T, CORNER_L_B}, // mirror, flip, rotate
};

// What one draw needs of its tile set, resolved once.
struct TileSource {
    const CBackground* set = nullptr;
    TilesetDrawInfo info;
    CTexture* texture = nullptr; // fast path only
    int32_t framesPerTile = 1;
    int32_t columns = 1;
};

bool ResolveSource(const CBackground* set, TileSource* out)
{
    if (!set || !Tileset_GetDrawInfo(set, &out->info)) return false;
    out->set = set;
    out->framesPerTile = std::max(set->framesPerTile, 1);
    out->columns = std::max(set->columns, 1);
    if (out->info.fast) {
        out->texture = Texture_GetRecord(out->info.textureSlot);
        if (!out->texture) return false;
    }
    return true;
}

// The frame-table entry of a masked cell word at animation frame; 0: empty.
uint32_t EntryOf(const TileSource& src, uint32_t word, int32_t frame)
{
    const uint32_t index = word & TILE_INDEX_MASK;
    if (index == 0) return 0;
    // 64-bit: frames per tile comes from the data unbounded when there are no tiles.
    const int64_t at = int64_t(index) * src.framesPerTile + frame;
    return at <= INT32_MAX ? src.set->GetTileId(int32_t(at)) : 0;
}

// Six vertices of one cell at (x, y).
void WriteTile(VertexTextured* out, const TileSource& src, uint32_t word, uint32_t entry, float x, float y, float z)
{
    const TilesetDrawInfo& d = src.info;
    const float uL = d.originU + float(entry % uint32_t(src.columns)) * d.strideU;
    const float vT = d.originV + float(entry / uint32_t(src.columns)) * d.strideV;
    const float us[2] = {uL, uL + d.tileU};
    const float vs[2] = {vT, vT + d.tileV};
    const int flags = ((word & TILE_MIRROR) ? 1 : 0) | ((word & TILE_FLIP) ? 2 : 0) | ((word & TILE_ROTATE) ? 4 : 0);
    const uint8_t* c = TILE_CORNERS[flags];
    const float x2 = x + float(src.set->tileWidth), y2 = y + float(src.set->tileHeight);
    const VertexTextured tl = {us[c[0] & 1], vs[c[0] >> 1], WHITE, x, y, z};
    const VertexTextured tr = {us[c[1] & 1], vs[c[1] >> 1], WHITE, x2, y, z};
    const VertexTextured bl = {us[c[2] & 1], vs[c[2] >> 1], WHITE, x, y2, z};
    const VertexTextured br = {us[c[3] & 1], vs[c[3] >> 1], WHITE, x2, y2, z};
    out[0] = tl;
    out[1] = tr;
    out[2] = bl;
    out[3] = bl;
    out[4] = tr;
    out[5] = br;
}

// One cell through the background's general draw (trimmed pages).
void DrawTileGeneral(const TileSource& src, uint32_t word, uint32_t entry, float x, float y)
{
    const CBackground& set = *src.set;
    const float kx = src.info.scaleX, ky = src.info.scaleY;
    const float column = float(entry % uint32_t(src.columns));
    const float row = float(entry / uint32_t(src.columns));
    const float tw = float(set.tileWidth), th = float(set.tileHeight);
    const float left = column * (tw + 2.0f * float(set.borderX)) * kx + float(set.borderX) * kx;
    const float top = row * (th + 2.0f * float(set.borderY)) * ky + float(set.borderY) * ky;
    const bool mirror = (word & TILE_MIRROR) != 0, flip = (word & TILE_FLIP) != 0, rotate = (word & TILE_ROTATE) != 0;
    float dx = mirror ? tw : 0.0f, dy = flip ? th : 0.0f;
    if (rotate) {
        dx = flip ? 0.0f : th;
        dy = mirror ? tw : 0.0f;
    }
    set.DrawGeneral(left, top, tw * kx, th * ky, x + dx, y + dy, (mirror ? -1.0f : 1.0f) / kx,
                    (flip ? -1.0f : 1.0f) / ky, rotate ? -90.0f : 0.0f, WHITE, WHITE, WHITE, WHITE, 1.0f);
}

// Integer cell range [first, end) of one axis that can meet [low, high]
// (truncating divisions). In doubles: a position from the data may be
// beyond any integer type; one that is not finite shows nothing.
void VisibleRange(int32_t low, int32_t high, float position, int32_t tile, int32_t count, int32_t* first,
                  int32_t* end)
{
    *first = *end = 0;
    if (!std::isfinite(position)) return;
    const double origin = std::trunc(double(position));
    *first = int32_t(std::clamp(std::trunc((double(low) - origin) / tile), 0.0, double(count)));
    *end = int32_t(std::clamp(std::trunc((double(high) + tile - origin) / tile), 0.0, double(count)));
}

void DrawCells(const DrawRect& view, const CLayerTilemapElement* map, const TileSource& src, float x, float y)
{
    const int32_t tw = src.set->tileWidth, th = src.set->tileHeight;
    // The counter comes from room data too: wrapped as a double, so that a
    // huge or NaN value is no out-of-range conversion (negative shows 0).
    const double counter = std::isfinite(map->frame) && map->frame > 0.0f ? std::trunc(double(map->frame)) : 0.0;
    const int32_t frame = int32_t(std::fmod(counter, double(src.framesPerTile)));
    if (!src.info.fast) {
        for (int32_t cy = 0; cy < map->height; ++cy) {
            for (int32_t cx = 0; cx < map->width; ++cx) {
                const uint32_t word = Tilemap_DrawnCell(map, cx, cy);
                const uint32_t entry = EntryOf(src, word, frame);
                if (entry != 0) DrawTileGeneral(src, word, entry, float(cx) * float(tw) + x, float(cy) * float(th) + y);
            }
        }
        return;
    }
    if (tw <= 0 || th <= 0) return;
    int32_t firstColumn, endColumn, firstRow, endRow;
    VisibleRange(view.left, view.right, x, tw, map->width, &firstColumn, &endColumn);
    VisibleRange(view.top, view.bottom, y, th, map->height, &firstRow, &endRow);
    if (firstColumn >= endColumn || firstRow >= endRow) return;

    const float z = GR_GetDepth();
    const int32_t perBlock = std::max(GR_Batch_MaxVerts() / 6, 1);
    int64_t remaining = int64_t(endColumn - firstColumn) * (endRow - firstRow);
    VertexTextured* out = nullptr;
    int32_t room = 0; // tiles reserved in the current block and not written
    for (int32_t cy = firstRow; cy < endRow; ++cy) {
        for (int32_t cx = firstColumn; cx < endColumn; ++cx, --remaining) {
            const uint32_t word = Tilemap_DrawnCell(map, cx, cy);
            const uint32_t entry = EntryOf(src, word, frame);
            if (entry == 0) continue;
            if (room == 0) {
                room = int32_t(std::min<int64_t>(remaining, perBlock));
                out = static_cast<VertexTextured*>(
                    GR_Batch_AllocVerts(PR_TRIANGLELIST, src.texture, VF_TEXTURED, room * 6));
            }
            WriteTile(out, src, word, entry, x + float(cx) * float(tw), y + float(cy) * float(th), z);
            out += 6;
            --room;
        }
    }
    if (room > 0) GR_Batch_Unreserve(room * 6);
}

} // namespace

bool Tileset_GetDrawInfo(const CBackground* tileSet, TilesetDrawInfo* out)
{
    *out = TilesetDrawInfo{};
    if (!tileSet) return false;
    const TPageEntry* entry = tileSet->entry;
    int32_t slot = -1;
    float sourceU = 0.0f, sourceV = 0.0f;
    if (entry) {
        // Page pixels per frame pixel. Against the target size, not the
        // bounding size: a trimmed entry's source is smaller than its frame
        // without being scaled down (the two agree for untrimmed entries).
        if (entry->targetWidth > 0) out->scaleX = float(entry->sourceWidth) / float(entry->targetWidth);
        if (entry->targetHeight > 0) out->scaleY = float(entry->sourceHeight) / float(entry->targetHeight);
        const bool trimmed = entry->targetX != 0 || entry->targetY != 0 ||
                             entry->targetWidth != entry->boundingWidth || entry->targetHeight != entry->boundingHeight;
        if (!Texture_GetSlot(entry->texture)) return false;
        if (trimmed) {
            out->textureSlot = entry->texture;
            return true;
        }
        slot = entry->texture;
        sourceU = float(entry->sourceX);
        sourceV = float(entry->sourceY);
    } else {
        if (!Texture_GetSlot(tileSet->textureSlot)) return false;
        slot = tileSet->textureSlot;
    }
    const TextureSlot* s = Texture_GetSlot(slot);
    out->textureSlot = slot;
    out->tileU = float(tileSet->tileWidth) * s->inverseWidth * out->scaleX;
    out->tileV = float(tileSet->tileHeight) * s->inverseHeight * out->scaleY;
    out->borderU = float(tileSet->borderX) * s->inverseWidth * out->scaleX;
    out->borderV = float(tileSet->borderY) * s->inverseHeight * out->scaleY;
    out->strideU = out->tileU + 2.0f * out->borderU;
    out->strideV = out->tileV + 2.0f * out->borderV;
    out->originU = sourceU * s->inverseWidth + out->borderU;
    out->originV = sourceV * s->inverseHeight + out->borderV;
    out->fast = true;
    return true;
}

void Draw_Tilemap(const DrawRect& view, const CLayer* layer, const CLayerTilemapElement* element, float x, float y,
                  float depth)
{
    if (!element) return;
    TileSource src;
    if (!ResolveSource(Background_Get(element->tileSet), &src)) return;
    if (layer) {
        DrawCells(view, element, src, element->x + layer->xOffset, element->y + layer->yOffset);
        return;
    }
    const float saved = GR_GetDepth();
    GR_SetDepth(depth);
    DrawCells(view, element, src, x, y);
    g_GraphicsLayer.depth = saved;
}

bool Draw_Tile(const CBackground* tileSet, uint32_t tile, int32_t frame, float x, float y, float depth)
{
    TileSource src;
    if (!ResolveSource(tileSet, &src)) return false;
    const uint32_t word = tile & Layer_GlobalTileMask;
    frame %= src.framesPerTile;
    if (frame < 0) frame += src.framesPerTile;
    const uint32_t entry = EntryOf(src, word, frame);
    if (entry == 0) return false;
    const float saved = GR_GetDepth();
    GR_SetDepth(depth);
    if (src.info.fast) {
        auto* out = static_cast<VertexTextured*>(GR_Batch_AllocVerts(PR_TRIANGLELIST, src.texture, VF_TEXTURED, 6));
        WriteTile(out, src, word, entry, x, y, GR_GetDepth());
    } else {
        DrawTileGeneral(src, word, entry, x, y);
    }
    g_GraphicsLayer.depth = saved;
    return true;
}
