// The on-demand tile and tilemap drawers behind draw_tile and draw_tilemap.
// Console lines go to g_ErrorConsole; runtime errors go through Error_Raise
// and each routine stops after it.
#include "engine/scene/layer_draw_builtins.h"

#include <cstdint>

#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/assets/background.h"
#include "engine/graphics/draw_view.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/scene/layer_draw.h"
#include "engine/world/instance.h"
#include "engine/world/layer.h"
#include "engine/world/tilemap.h"

namespace {

float CallerDepth(const CInstance* self)
{
    return self && self->kind == OBJECT_KIND_INSTANCE ? self->depth : GR_GetDepth();
}

void F_draw_tile(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 5, "draw_tile() - wrong number of arguments")) return;
    const CBackground* tileSet = Background_Get(QXGI32(args, 0));
    if (!tileSet) {
        g_ErrorConsole.Output("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    // Words are read through int64 and keep their low 32 bits (bit 31 too).
    const uint32_t word = uint32_t(QXGI32(args, 1));
    if (int64_t(word & TILE_INDEX_MASK) >= int64_t(tileSet->tileCount)) {
        g_ErrorConsole.Output("draw_tile() - tile index outside tile set count\n");
        return;
    }
    Draw_Tile(tileSet, word, QXGI32(args, 2), QXGF(args, 3), QXGF(args, 4), CallerDepth(self));
}

void F_draw_tilemap(RValue* result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIs(argc, 3, "draw_tilemap() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    const CLayerElement* element = room ? Layer_FindElement(room, QXGI32(args, 0), nullptr) : nullptr;
    if (!element || element->kind != LAYER_ELEMENT_TILEMAP) {
        g_ErrorConsole.Output("draw_tilemap() - couldn't find specified tilemap\n");
        return;
    }
    const auto* map = static_cast<const CLayerTilemapElement*>(element);
    if (!map->cells) {
        Error_Raise("%s", "draw_tilemap() - tilemap element corrupted");
        return;
    }
    Draw_Tilemap(g_DrawView, nullptr, map, QXGF(args, 1), QXGF(args, 2), CallerDepth(self));
}

} // namespace

void LayerDraw_RegisterFunctions()
{
    Function_Add("draw_tile", F_draw_tile, 5, true);
    Function_Add("draw_tilemap", F_draw_tilemap, 3, true);
}
