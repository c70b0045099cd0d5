// The tile-word, tilemap and layer tile built-ins. Every routine sets its
// first result, checks its argument count (a wrong count raises the row's
// message), then sets its not-found result and acts on Layer_GetTargetRoom.
// A layer argument is a name (a string, compared ignoring case) or an id; an
// element argument is an id whose element must be of the built-in's kind.
// "Console" lines go to g_ErrorConsole and the routine returns; runtime
// errors go through Error_Raise, and every routine stops after it (it
// returns while errors are silenced). Main thread only.
#include <algorithm>
#include <cstdint>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/world/layer.h"
#include "engine/world/room.h"
#include "engine/world/tilemap.h"

namespace {

// Words are read through int64 and keep their low 32 bits, so a real above
// 2^31 (bit 31 set) arrives whole.
uint32_t WordArg(const RValue* args, int32_t i)
{
    return uint32_t(QXGI32(args, i));
}

CLayerTilemapElement* TilemapArg(const RValue* args, int32_t i)
{
    return static_cast<CLayerTilemapElement*>(
        Layer_FindElementByArg(Layer_GetTargetRoom(), args, i, LAYER_ELEMENT_TILEMAP));
}

CLayerTileElement* TileArg(const RValue* args, int32_t i)
{
    return static_cast<CLayerTileElement*>(Layer_FindElementByArg(Layer_GetTargetRoom(), args, i, LAYER_ELEMENT_TILE));
}

// False, after raising, when a width x height grid (sizes below minimum
// taken as minimum) is above TILEMAP_MAX_CELLS.
bool SizeAllowed(const char* name, int32_t width, int32_t height, int32_t minimum)
{
    if (Tilemap_SizeAllowed(width, height, minimum)) return true;
    Error_Raise("%s() - tilemap size %d x %d is above the limit of %lld cells", name, width, height,
                static_cast<long long>(TILEMAP_MAX_CELLS));
    return false;
}

// ---- Tile-data words -------------------------------------------------------------

void F_tile_set_empty(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "tile_set_empty() - wrong number of arguments")) return;
    RValue_SetReal(result, double(Tile_SetEmpty(WordArg(args, 0))));
}

void F_tile_set_index(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 2, "tile_set_index() - wrong number of arguments")) return;
    RValue_SetReal(result, double(Tile_SetIndex(WordArg(args, 0), WordArg(args, 1))));
}

template <uint32_t Bit>
void SetFlag(RValue* result, int32_t argc, RValue* args, const char* countMessage)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 2, countMessage)) return;
    RValue_SetReal(result, double(Tile_SetBit(WordArg(args, 0), Bit, QXGB(args, 1))));
}

void F_tile_set_mirror(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetFlag<TILE_MIRROR>(result, argc, args, "tile_set_mirror() - wrong number of arguments");
}

void F_tile_set_flip(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetFlag<TILE_FLIP>(result, argc, args, "tile_set_flip() - wrong number of arguments");
}

void F_tile_set_rotate(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetFlag<TILE_ROTATE>(result, argc, args, "tile_set_rotate() - wrong number of arguments");
}

// The getters' count messages carry the older "tilemap_tile_" names.
void F_tile_get_empty(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "tilemap_tile_get_empty() - wrong number of arguments")) return;
    RValue_SetReal(result, Tile_GetIndex(WordArg(args, 0)) == 0 ? 1.0 : 0.0);
}

void F_tile_get_index(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "tilemap_tile_get_index() - wrong number of arguments")) return;
    RValue_SetReal(result, double(Tile_GetIndex(WordArg(args, 0))));
}

template <uint32_t Bit>
void GetFlag(RValue* result, int32_t argc, RValue* args, const char* countMessage)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, countMessage)) return;
    RValue_SetReal(result, (WordArg(args, 0) & Bit) ? 1.0 : 0.0);
}

void F_tile_get_mirror(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetFlag<TILE_MIRROR>(result, argc, args, "tilemap_tile_get_mirror() - wrong number of arguments");
}

void F_tile_get_flip(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetFlag<TILE_FLIP>(result, argc, args, "tilemap_tile_get_flip() - wrong number of arguments");
}

void F_tile_get_rotate(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetFlag<TILE_ROTATE>(result, argc, args, "tilemap_tile_get_rotate() - wrong number of arguments");
}

// ---- Tilemap elements on layers --------------------------------------------------

void F_layer_tilemap_create(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 6, "layer_tilemap_create() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    CLayer* layer = Layer_FindByArg(room, args, 0);
    if (!layer) {
        Error_Raise("%s", "layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    const int32_t width = QXGI32(args, 4);
    const int32_t height = QXGI32(args, 5);
    if (!SizeAllowed("layer_tilemap_create", width, height, 0)) return;
    CLayerTilemapElement* map = Tilemap_New(QXGI32(args, 3), QXGF(args, 1), QXGF(args, 2), width, height);
    RValue_SetReal(result, double(Layer_AddElement(room, layer, map, room == g_RunRoom)));
}

// Removes the element whatever its kind; an emptied dynamic layer goes too.
void DestroyElement(RValue* result, int32_t argc, const RValue* args, const char* countMessage)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, countMessage)) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    Layer_DestroyElement(room, QXGI32(args, 0), true, false);
}

void F_layer_tilemap_destroy(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    DestroyElement(result, argc, args, "layer_tilemap_destroy() - wrong number of arguments");
}

// 1 when the layer holds an element of id of kind.
bool LayerHolds(CRoom* room, const CLayer* layer, int32_t id, uint32_t kind)
{
    CLayer* owner = nullptr;
    const CLayerElement* element = Layer_FindElement(room, id, &owner);
    return element && owner == layer && element->kind == kind;
}

void F_layer_tilemap_exists(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_CountIs(argc, 2, "layer_tilemap_exists() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    const CLayer* layer = Layer_FindByArg(room, args, 0);
    if (!layer) {
        g_ErrorConsole.Output("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    RValue_SetReal(result, LayerHolds(room, layer, QXGI32(args, 1), LAYER_ELEMENT_TILEMAP) ? 1.0 : 0.0);
}

void F_layer_tilemap_get_id(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "layer_tilemap_get_id() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    CLayer* layer = Layer_FindByArg(room, args, 0);
    if (!layer) {
        g_ErrorConsole.Output("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    const CLayerElement* element = Layer_FindElementByName(layer, layer->name);
    if (element && element->kind == LAYER_ELEMENT_TILEMAP) RValue_SetReal(result, double(element->id));
}

// ---- Tilemap fields ----------------------------------------------------------------

void F_tilemap_tileset(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 2, "tilemap_tileset() - wrong number of arguments")) return;
    if (CLayerTilemapElement* map = TilemapArg(args, 0)) map->tileSet = QXGI32(args, 1);
}

void F_tilemap_x(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 2, "tilemap_x() - wrong number of arguments")) return;
    if (CLayerTilemapElement* map = TilemapArg(args, 0)) map->x = QXGF(args, 1);
}

void F_tilemap_y(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 2, "tilemap_y() - wrong number of arguments")) return;
    if (CLayerTilemapElement* map = TilemapArg(args, 0)) map->y = QXGF(args, 1);
}

// A field of the tilemap of argument 0; -1 when not found.
template <typename Read>
void GetField(RValue* result, int32_t argc, const RValue* args, const char* countMessage, Read read)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, countMessage)) return;
    if (const CLayerTilemapElement* map = TilemapArg(args, 0)) RValue_SetReal(result, read(map));
}

void F_tilemap_get_tileset(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetField(result, argc, args, "tilemap_get_tileset() - wrong number of arguments",
             [](const CLayerTilemapElement* m) { return double(m->tileSet); });
}

void F_tilemap_get_width(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetField(result, argc, args, "tilemap_get_width() - wrong number of arguments",
             [](const CLayerTilemapElement* m) { return double(m->width); });
}

void F_tilemap_get_height(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetField(result, argc, args, "tilemap_get_height() - wrong number of arguments",
             [](const CLayerTilemapElement* m) { return double(m->height); });
}

void F_tilemap_get_x(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetField(result, argc, args, "tilemap_get_x() - wrong number of arguments",
             [](const CLayerTilemapElement* m) { return double(m->x); });
}

void F_tilemap_get_y(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetField(result, argc, args, "tilemap_get_y() - wrong number of arguments",
             [](const CLayerTilemapElement* m) { return double(m->y); });
}

// The tile set's tile width (or height); -1 silently for a missing tilemap.
void GetTileSize(RValue* result, int32_t argc, const RValue* args, const char* name, bool height)
{
    RValue_SetReal(result, -1.0);
    if (argc != 1) {
        Error_Raise("%s() - wrong number of arguments", name);
        return;
    }
    const CLayerTilemapElement* map = TilemapArg(args, 0);
    if (!map) return;
    TileSetInfo set;
    if (!Tileset_Get(map->tileSet, &set)) {
        Error_Raise("%s() - could not find tileset for this map", name);
        return;
    }
    RValue_SetReal(result, double(height ? set.tileHeight : set.tileWidth));
}

void F_tilemap_get_tile_width(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetTileSize(result, argc, args, "tilemap_get_tile_width", false);
}

void F_tilemap_get_tile_height(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetTileSize(result, argc, args, "tilemap_get_tile_height", true);
}

void Resize(RValue* result, int32_t argc, const RValue* args, const char* name, bool height)
{
    RValue_SetReal(result, -1.0);
    if (argc != 2) {
        Error_Raise("%s() - wrong number of arguments", name);
        return;
    }
    CLayerTilemapElement* map = TilemapArg(args, 0);
    if (!map) return;
    const int32_t size = QXGI32(args, 1);
    const int32_t w = height ? map->width : size;
    const int32_t h = height ? size : map->height;
    if (!SizeAllowed(name, w, h, 1)) return;
    Layer_ResizeTilemap(map, w, h);
}

void F_tilemap_set_width(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Resize(result, argc, args, "tilemap_set_width", false);
}

void F_tilemap_set_height(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Resize(result, argc, args, "tilemap_set_height", true);
}

// ---- Cells -------------------------------------------------------------------------

// True when the tile set exists and the word's drawn index is not below its
// tile count (such a word is refused).
bool IndexOutsideTileSet(const CLayerTilemapElement* map, uint32_t word)
{
    TileSetInfo set;
    if (!Tileset_Get(map->tileSet, &set)) return false;
    return int64_t(Tile_GetIndex(Tile_Masked(word, map))) >= int64_t(set.tileCount);
}

void F_tilemap_get(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 3, "tilemap_get() - wrong number of arguments")) return;
    if (!Layer_GetTargetRoom()) return;
    const CLayerTilemapElement* map = TilemapArg(args, 0);
    if (!map) {
        g_ErrorConsole.Output("tilemap_get() - couldn't find specified tilemap\n");
        return;
    }
    if (!map->cells) {
        Error_Raise("%s", "tilemap_get() - tilemap element corrupted");
        return;
    }
    uint32_t word = 0;
    if (Tilemap_GetCell(map, QXGI32(args, 1), QXGI32(args, 2), &word)) RValue_SetReal(result, double(word));
}

void F_tilemap_set(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetBool(result, false);
    if (!Arg_CountIs(argc, 4, "tilemap_set() - wrong number of arguments\n")) return;
    if (!Layer_GetTargetRoom()) return;
    CLayerTilemapElement* map = TilemapArg(args, 0);
    if (!map) {
        g_ErrorConsole.Output("tilemap_set() - couldn't find specified tilemap\n");
        return;
    }
    if (!map->cells) {
        g_ErrorConsole.Output("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    const uint32_t word = WordArg(args, 1);
    if (IndexOutsideTileSet(map, word)) {
        g_ErrorConsole.Output("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    RValue_SetBool(result, Tilemap_SetCell(map, QXGI32(args, 2), QXGI32(args, 3), word));
}

// The tilemap of argument 0 and its tile set, for the pixel built-ins: null
// after the built-in's console line or runtime error (errorEnd ends the
// error texts).
CLayerTilemapElement* PixelMap(const RValue* args, const char* name, const char* errorEnd, TileSetInfo* set)
{
    if (!Layer_GetTargetRoom()) return nullptr;
    CLayerTilemapElement* map = TilemapArg(args, 0);
    if (!map) {
        g_ErrorConsole.Output("%s() - couldn't find specified tilemap\n", name);
        return nullptr;
    }
    if (!map->cells) {
        Error_Raise("%s() - tilemap element corrupted%s", name, errorEnd);
        return nullptr;
    }
    if (!Tileset_Get(map->tileSet, set)) {
        Error_Raise("%s() - could not find tileset for this map%s", name, errorEnd);
        return nullptr;
    }
    return map;
}

// The cell under room point (x, y), clamped into the grid (the single
// precision reciprocal may land one past the last cell); false outside.
bool CellUnder(const CLayerTilemapElement* map, const TileSetInfo& set, float x, float y, int32_t* cx, int32_t* cy)
{
    if (!Tilemap_CellAtPixel(map, set, x, y, cx, cy)) return false;
    *cx = std::clamp(*cx, 0, map->width - 1);
    *cy = std::clamp(*cy, 0, map->height - 1);
    return true;
}

void F_tilemap_get_at_pixel(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 3, "tilemap_get_at_pixel() - wrong number of arguments")) return;
    TileSetInfo set;
    const CLayerTilemapElement* map = PixelMap(args, "tilemap_get_at_pixel", "", &set);
    if (!map) return;
    int32_t cx = 0, cy = 0;
    uint32_t word = 0;
    if (CellUnder(map, set, QXGF(args, 1), QXGF(args, 2), &cx, &cy) && Tilemap_GetCell(map, cx, cy, &word)) {
        RValue_SetReal(result, double(word));
    }
}

void F_tilemap_set_at_pixel(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetBool(result, false);
    if (!Arg_CountIs(argc, 4, "tilemap_set_at_pixel() - wrong number of arguments")) return;
    TileSetInfo set;
    CLayerTilemapElement* map = PixelMap(args, "tilemap_set_at_pixel", "\n", &set);
    if (!map) return;
    const uint32_t word = WordArg(args, 1);
    if (int64_t(Tile_GetIndex(Tile_Masked(word, map))) >= int64_t(set.tileCount)) {
        g_ErrorConsole.Output("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    int32_t cx = 0, cy = 0;
    if (CellUnder(map, set, QXGF(args, 2), QXGF(args, 3), &cx, &cy)) RValue_SetBool(result, Tilemap_SetCell(map, cx, cy, word));
}

// The unclamped column (or row) under the point; -1 outside.
void CellAtPixel(RValue* result, int32_t argc, const RValue* args, const char* name, bool row)
{
    RValue_SetReal(result, -1.0);
    if (argc != 3) {
        Error_Raise("%s() - wrong number of arguments", name);
        return;
    }
    TileSetInfo set;
    const CLayerTilemapElement* map = PixelMap(args, name, "", &set);
    if (!map) return;
    int32_t cx = 0, cy = 0;
    if (Tilemap_CellAtPixel(map, set, QXGF(args, 1), QXGF(args, 2), &cx, &cy)) RValue_SetReal(result, row ? cy : cx);
}

void F_tilemap_get_cell_x_at_pixel(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CellAtPixel(result, argc, args, "tilemap_get_cell_x_at_pixel", false);
}

void F_tilemap_get_cell_y_at_pixel(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CellAtPixel(result, argc, args, "tilemap_get_cell_y_at_pixel", true);
}

void F_tilemap_clear(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 2, "tilemap_clear() - wrong number of arguments")) return;
    CLayerTilemapElement* map = TilemapArg(args, 0);
    if (!map) return;
    if (!map->cells) {
        Error_Raise("%s", "tilemap_clear() - tilemap element corrupted");
        return;
    }
    std::fill_n(map->cells, size_t(map->width) * size_t(map->height), WordArg(args, 1));
}

// ---- Masks and frame -----------------------------------------------------------------

// A tilemap looked up for the mask and frame built-ins; null after the
// console line.
CLayerTilemapElement* ReportedTilemap(const RValue* args, const char* name)
{
    if (!Layer_GetTargetRoom()) return nullptr;
    CLayerTilemapElement* map = TilemapArg(args, 0);
    if (!map) g_ErrorConsole.Output("%s() - couldn't find specified tilemap\n", name);
    return map;
}

void F_tilemap_set_mask(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 2, "tilemap_set_mask() - wrong number of arguments")) return;
    if (CLayerTilemapElement* map = ReportedTilemap(args, "tilemap_set_mask")) {
        map->mask = uint32_t(Arg_GetInt64(args, 1));
    }
}

void F_tilemap_get_mask(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "tilemap_get_mask() - wrong number of arguments")) return;
    if (const CLayerTilemapElement* map = ReportedTilemap(args, "tilemap_get_mask")) RValue_SetReal(result, map->mask);
}

void F_tilemap_get_frame(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "tilemap_get_frame() - wrong number of arguments")) return;
    if (const CLayerTilemapElement* map = ReportedTilemap(args, "tilemap_get_frame")) RValue_SetReal(result, map->frame);
}

void F_tilemap_set_global_mask(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "tilemap_set_global_mask() - wrong number of arguments")) return;
    Layer_GlobalTileMask = uint32_t(Arg_GetInt64(args, 0));
}

void F_tilemap_get_global_mask(RValue* result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 0, "tilemap_get_global_mask() - wrong number of arguments")) return;
    RValue_SetReal(result, double(Layer_GlobalTileMask));
}

// ---- Single tiles -----------------------------------------------------------------------

void F_layer_tile_create(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 8, "layer_tile_create() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    CLayer* layer = Layer_FindByArg(room, args, 0);
    if (!layer) {
        g_ErrorConsole.Output("layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    auto* tile = static_cast<CLayerTileElement*>(Layer_NewElement(LAYER_ELEMENT_TILE));
    tile->visible = true;
    tile->x = QXGF(args, 1);
    tile->y = QXGF(args, 2);
    tile->spriteIndex = QXGI32(args, 3);
    tile->sourceLeft = QXGI32(args, 4);
    tile->sourceTop = QXGI32(args, 5);
    tile->width = QXGI32(args, 6);
    tile->height = QXGI32(args, 7);
    RValue_SetReal(result, double(Layer_AddElement(room, layer, tile, room == g_RunRoom)));
}

void F_layer_tile_destroy(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    DestroyElement(result, argc, args, "layer_tile_destroy() - wrong number of arguments");
}

void F_layer_tile_exists(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, 0.0);
    if (argc != 1 && argc != 2) {
        Error_Raise("%s", "layer_tile_exists() - takes one or two parameters");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    if (argc == 1) {
        RValue_SetReal(result, Layer_FindElement(room, QXGI32(args, 0), nullptr) ? 1.0 : 0.0);
        return;
    }
    const CLayer* layer = Layer_FindByArg(room, args, 0);
    RValue_SetReal(result, layer && LayerHolds(room, layer, QXGI32(args, 1), LAYER_ELEMENT_TILE) ? 1.0 : 0.0);
}

// A setter of the tile of argument 0; result -1, silent when not found.
template <typename Write>
void SetTile(RValue* result, int32_t argc, const RValue* args, int32_t expected, const char* countMessage,
             Write write)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, expected, countMessage)) return;
    if (CLayerTileElement* tile = TileArg(args, 0)) write(tile);
}

void F_layer_tile_x(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetTile(result, argc, args, 2, "\"layer_tile_x\"() - wrong number of arguments",
            [args](CLayerTileElement* t) { t->x = QXGF(args, 1); });
}

void F_layer_tile_y(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetTile(result, argc, args, 2, "\"layer_tile_y\"() - wrong number of arguments",
            [args](CLayerTileElement* t) { t->y = QXGF(args, 1); });
}

void F_layer_tile_xscale(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetTile(result, argc, args, 2, "\"layer_tile_xscale\"() - wrong number of arguments",
            [args](CLayerTileElement* t) { t->xScale = QXGF(args, 1); });
}

void F_layer_tile_yscale(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetTile(result, argc, args, 2, "\"layer_tile_yscale\"() - wrong number of arguments",
            [args](CLayerTileElement* t) { t->yScale = QXGF(args, 1); });
}

void F_layer_tile_visible(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetTile(result, argc, args, 2, "\"layer_tile_visible\"() - wrong number of arguments",
            [args](CLayerTileElement* t) { t->visible = QXGR(args, 1) != 0.0; });
}

void F_layer_tile_region(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetTile(result, argc, args, 5, "layer_tile_region() - wrong number of arguments", [args](CLayerTileElement* t) {
        t->sourceLeft = QXGI32(args, 1);
        t->sourceTop = QXGI32(args, 2);
        t->width = QXGI32(args, 3);
        t->height = QXGI32(args, 4);
    });
}

void F_layer_tile_get_region(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, "layer_tile_get_region() - wrong number of arguments")) return;
    const CLayerTileElement* tile = TileArg(args, 0);
    if (!tile) return;
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, 4);
    const int32_t region[4] = {tile->sourceLeft, tile->sourceTop, tile->width, tile->height};
    for (int32_t i = 0; i < 4; ++i) array->items[i] = RValue(region[i]);
    RValue_Release(result);
    result->pArray = array;
    result->kind = VALUE_ARRAY;
}

// A getter of the tile of argument 0: -1 before the count check, notFound
// after it.
template <typename Read>
void GetTile(RValue* result, int32_t argc, const RValue* args, const char* countMessage, double notFound, Read read)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 1, countMessage)) return;
    RValue_SetReal(result, notFound);
    if (const CLayerTileElement* tile = TileArg(args, 0)) RValue_SetReal(result, read(tile));
}

void F_layer_tile_get_x(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetTile(result, argc, args, "\"layer_tile_get_x\"() - wrong number of arguments", 0.0,
            [](const CLayerTileElement* t) { return double(t->x); });
}

void F_layer_tile_get_y(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetTile(result, argc, args, "\"layer_tile_get_y\"() - wrong number of arguments", 0.0,
            [](const CLayerTileElement* t) { return double(t->y); });
}

void F_layer_tile_get_xscale(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetTile(result, argc, args, "\"layer_tile_get_xscale\"() - wrong number of arguments", 1.0,
            [](const CLayerTileElement* t) { return double(t->xScale); });
}

void F_layer_tile_get_yscale(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetTile(result, argc, args, "\"layer_tile_get_yscale\"() - wrong number of arguments", 1.0,
            [](const CLayerTileElement* t) { return double(t->yScale); });
}

void F_layer_tile_get_sprite(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetTile(result, argc, args, "\"layer_tile_get_sprite\"() - wrong number of arguments", -1.0,
            [](const CLayerTileElement* t) { return double(t->spriteIndex); });
}

void F_layer_tile_get_visible(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetTile(result, argc, args, "\"layer_tile_get_visible\"() - wrong number of arguments", 0.0,
            [](const CLayerTileElement* t) { return t->visible ? 1.0 : 0.0; });
}

void F_layer_tile_get_alpha(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetTile(result, argc, args, "\"layer_tile_get_alpha\"() - wrong number of arguments", 0.0,
            [](const CLayerTileElement* t) { return double(t->alpha); });
}

void F_layer_tile_get_blend(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    GetTile(result, argc, args, "\"layer_tile_get_blend\"() - wrong number of arguments", 0.0,
            [](const CLayerTileElement* t) { return double(t->blend); });
}

} // namespace

void Tilemap_RegisterFunctions()
{
    Function_Add("tile_set_empty", F_tile_set_empty, 1, true);
    Function_Add("tile_set_index", F_tile_set_index, 2, true);
    Function_Add("tile_set_mirror", F_tile_set_mirror, 2, true);
    Function_Add("tile_set_flip", F_tile_set_flip, 2, true);
    Function_Add("tile_set_rotate", F_tile_set_rotate, 2, true);
    Function_Add("tile_get_empty", F_tile_get_empty, 1, true);
    Function_Add("tile_get_index", F_tile_get_index, 1, true);
    Function_Add("tile_get_mirror", F_tile_get_mirror, 1, true);
    Function_Add("tile_get_flip", F_tile_get_flip, 1, true);
    Function_Add("tile_get_rotate", F_tile_get_rotate, 1, true);

    Function_Add("layer_tilemap_create", F_layer_tilemap_create, 6, true);
    Function_Add("layer_tilemap_destroy", F_layer_tilemap_destroy, 1, true);
    Function_Add("layer_tilemap_exists", F_layer_tilemap_exists, 2, true);
    Function_Add("layer_tilemap_get_id", F_layer_tilemap_get_id, 1, true);

    Function_Add("tilemap_tileset", F_tilemap_tileset, 2, true);
    Function_Add("tilemap_x", F_tilemap_x, 2, true);
    Function_Add("tilemap_y", F_tilemap_y, 2, true);
    Function_Add("tilemap_get_tileset", F_tilemap_get_tileset, 1, true);
    Function_Add("tilemap_get_width", F_tilemap_get_width, 1, true);
    Function_Add("tilemap_get_height", F_tilemap_get_height, 1, true);
    Function_Add("tilemap_get_x", F_tilemap_get_x, 1, true);
    Function_Add("tilemap_get_y", F_tilemap_get_y, 1, true);
    Function_Add("tilemap_get_tile_width", F_tilemap_get_tile_width, 1, true);
    Function_Add("tilemap_get_tile_height", F_tilemap_get_tile_height, 1, true);
    Function_Add("tilemap_set_width", F_tilemap_set_width, 2, true);
    Function_Add("tilemap_set_height", F_tilemap_set_height, 2, true);
    Function_Add("tilemap_get", F_tilemap_get, 3, true);
    Function_Add("tilemap_set", F_tilemap_set, 4, true);
    Function_Add("tilemap_get_at_pixel", F_tilemap_get_at_pixel, 3, true);
    Function_Add("tilemap_set_at_pixel", F_tilemap_set_at_pixel, 4, true);
    Function_Add("tilemap_get_cell_x_at_pixel", F_tilemap_get_cell_x_at_pixel, 3, true);
    Function_Add("tilemap_get_cell_y_at_pixel", F_tilemap_get_cell_y_at_pixel, 3, true);
    Function_Add("tilemap_clear", F_tilemap_clear, 2, true);
    Function_Add("tilemap_set_mask", F_tilemap_set_mask, 2, true);
    Function_Add("tilemap_get_mask", F_tilemap_get_mask, 1, true);
    Function_Add("tilemap_get_frame", F_tilemap_get_frame, 1, true);
    Function_Add("tilemap_set_global_mask", F_tilemap_set_global_mask, 1, true);
    Function_Add("tilemap_get_global_mask", F_tilemap_get_global_mask, 0, true);

    Function_Add("layer_tile_create", F_layer_tile_create, 8, true);
    Function_Add("layer_tile_destroy", F_layer_tile_destroy, 1, true);
    Function_Add("layer_tile_exists", F_layer_tile_exists, 2, true);
    Function_Add("layer_tile_x", F_layer_tile_x, 2, true);
    Function_Add("layer_tile_y", F_layer_tile_y, 2, true);
    Function_Add("layer_tile_xscale", F_layer_tile_xscale, 2, true);
    Function_Add("layer_tile_yscale", F_layer_tile_yscale, 2, true);
    Function_Add("layer_tile_visible", F_layer_tile_visible, 2, true);
    Function_Add("layer_tile_region", F_layer_tile_region, 5, true);
    Function_Add("layer_tile_get_region", F_layer_tile_get_region, 1, true);
    Function_Add("layer_tile_get_x", F_layer_tile_get_x, 1, true);
    Function_Add("layer_tile_get_y", F_layer_tile_get_y, 1, true);
    Function_Add("layer_tile_get_xscale", F_layer_tile_get_xscale, 1, true);
    Function_Add("layer_tile_get_yscale", F_layer_tile_get_yscale, 1, true);
    Function_Add("layer_tile_get_sprite", F_layer_tile_get_sprite, 1, true);
    Function_Add("layer_tile_get_visible", F_layer_tile_get_visible, 1, true);
    Function_Add("layer_tile_get_alpha", F_layer_tile_get_alpha, 1, true);
    Function_Add("layer_tile_get_blend", F_layer_tile_get_blend, 1, true);
}
