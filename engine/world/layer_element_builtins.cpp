// The background and sprite element built-ins and three tile element
// setters. Each follows the layer built-ins' conventions: first result, the
// count check (a wrong count raises the row's message), the not-found
// result, then the work on Layer_GetTargetRoom. Getters and setters take an
// element id and act only on an element of their kind (a background also
// needs its record); otherwise they change nothing and print nothing.
// Runtime errors go through Error_Raise and every routine stops after it.
// Main thread only.
#include <cmath>
#include <cstdint>

#include "engine/core/argument_checks.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/assets/sprite_table.h"
#include "engine/world/layer.h"
#include "engine/world/room.h"
#include "engine/sequence/keyframe_store.h"
#include "engine/sequence/sprite_sequence.h"

namespace {

template <typename Element, uint32_t Kind>
Element* ElementArg(const RValue* args)
{
    return static_cast<Element*>(Layer_FindElementByArg(Layer_GetTargetRoom(), args, 0, Kind));
}

LayerBackgroundRecord* BackgroundArg(const RValue* args)
{
    auto* e = ElementArg<CLayerBackgroundElement, LAYER_ELEMENT_BACKGROUND>(args);
    return e ? e->background : nullptr;
}

CLayerSpriteElement* SpriteArg(const RValue* args)
{
    return ElementArg<CLayerSpriteElement, LAYER_ELEMENT_SPRITE>(args);
}

// 1 when the first element of layer's list with that id is of kind.
double LayerHoldsKind(const CLayer* layer, int32_t id, uint32_t kind)
{
    for (const CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->id == id) return e->kind == kind ? 1.0 : 0.0;
    }
    return 0.0;
}

// Removes the element whatever its kind; an emptied dynamic layer goes too.
void DestroyElement(RValue* result, int32_t argc, const RValue* args, const char* name)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIsNamed(argc, 1, name)) return;
    if (CRoom* room = Layer_GetTargetRoom()) Layer_DestroyElement(room, QXGI32(args, 0), true, false);
}

void Exists(RValue* result, int32_t argc, const RValue* args, const char* name, uint32_t kind)
{
    RValue_SetReal(result, 0.0);
    if (!Arg_CountIsNamed(argc, 2, name)) return;
    if (const CLayer* layer = Layer_FindByArg(Layer_GetTargetRoom(), args, 0)) {
        RValue_SetReal(result, LayerHoldsKind(layer, QXGI32(args, 1), kind));
    }
}

// Argument converters of the setters.
bool BoolArg(const RValue* args) { return QXGB(args, 1); }
float FloatArg(const RValue* args) { return QXGF(args, 1); }
int32_t IntArg(const RValue* args) { return QXGI32(args, 1); }
uint32_t ColourArg(const RValue* args) { return uint32_t(QXGI32(args, 1)); }

// ---- Background elements ----------------------------------------------------------

void F_layer_background_get_id(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIsNamed(argc, 1, "layer_background_get_id")) return;
    CLayer* layer = Layer_FindByArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    const CLayerElement* e = Layer_FindElementByName(layer, layer->name);
    if (e && e->kind == LAYER_ELEMENT_BACKGROUND) RValue_SetReal(result, double(e->id));
}

void F_layer_background_exists(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Exists(result, argc, args, "layer_background_exists", LAYER_ELEMENT_BACKGROUND);
}

void F_layer_background_create(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIsNamed(argc, 2, "layer_background_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    CLayer* layer = Layer_FindByArg(room, args, 0);
    if (!layer) {
        Error_Raise("%s", "layer_background_create() - could not find specified layer in current room");
        return;
    }
    const int32_t sprite = QXGI32(args, 1);
    // The record comes with the defaults a new background needs.
    auto* e = static_cast<CLayerBackgroundElement*>(Layer_NewElement(LAYER_ELEMENT_BACKGROUND));
    e->background->spriteIndex = sprite;
    RValue_SetReal(result, double(Layer_AddElement(room, layer, e, room == g_RunRoom)));
}

void F_layer_background_destroy(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    DestroyElement(result, argc, args, "layer_background_destroy");
}

// The field setters and getters: the routine's name is also the name in
// its count message.
template <typename Record, typename Find>
void SetField(RValue* result, int32_t argc, const RValue* args, const char* name, double first, Find find,
              void (*store)(Record*, const RValue*))
{
    RValue_SetReal(result, first);
    if (!Arg_CountIsNamed(argc, 2, name)) return;
    if (Record* record = find(args)) store(record, args);
}

template <typename Record, typename Find>
void GetField(RValue* result, int32_t argc, const RValue* args, const char* name, double notFound, Find find,
              double (*read)(const Record*))
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIsNamed(argc, 1, name)) return;
    RValue_SetReal(result, notFound);
    if (const Record* record = find(args)) RValue_SetReal(result, read(record));
}

#define BG_SET(fn, expr)                                                                                    \
    void F_##fn(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)                        \
    {                                                                                                       \
        SetField<LayerBackgroundRecord>(result, argc, args, #fn, -1.0, BackgroundArg,                       \
                                        [](LayerBackgroundRecord* r, const RValue* a) { expr; });           \
    }
#define BG_GET(fn, notFound, expr)                                                                          \
    void F_##fn(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)                        \
    {                                                                                                       \
        GetField<LayerBackgroundRecord>(result, argc, args, #fn, notFound, BackgroundArg,                   \
                                        [](const LayerBackgroundRecord* r) { return double(expr); });       \
    }
#define SP_SET(fn, first, expr)                                                                             \
    void F_##fn(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)                        \
    {                                                                                                       \
        SetField<CLayerSpriteElement>(result, argc, args, #fn, first, SpriteArg,                            \
                                      [](CLayerSpriteElement* r, const RValue* a) { expr; });               \
    }
#define SP_GET(fn, notFound, expr)                                                                          \
    void F_##fn(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)                        \
    {                                                                                                       \
        GetField<CLayerSpriteElement>(result, argc, args, #fn, notFound, SpriteArg,                         \
                                      [](const CLayerSpriteElement* r) { return double(expr); });           \
    }

BG_SET(layer_background_visible, r->visible = BoolArg(a))
BG_SET(layer_background_htiled, r->htiled = BoolArg(a))
BG_SET(layer_background_vtiled, r->vtiled = BoolArg(a))
BG_SET(layer_background_stretch, r->stretch = BoolArg(a))
BG_SET(layer_background_xscale, r->xScale = FloatArg(a))
BG_SET(layer_background_yscale, r->yScale = FloatArg(a))
BG_SET(layer_background_blend, r->blend = IntArg(a))
BG_SET(layer_background_alpha, r->alpha = FloatArg(a))
BG_SET(layer_background_index, r->imageIndex = FloatArg(a))
BG_SET(layer_background_speed, r->imageSpeed = FloatArg(a))
BG_SET(layer_background_sprite, r->spriteIndex = IntArg(a))

BG_GET(layer_background_get_visible, 1.0, r->visible ? 1 : 0)
BG_GET(layer_background_get_sprite, -1.0, r->spriteIndex)
BG_GET(layer_background_get_htiled, 0.0, r->htiled ? 1 : 0)
BG_GET(layer_background_get_vtiled, 0.0, r->vtiled ? 1 : 0)
BG_GET(layer_background_get_xscale, 1.0, r->xScale)
BG_GET(layer_background_get_yscale, 1.0, r->yScale)
BG_GET(layer_background_get_stretch, 0.0, r->stretch ? 1 : 0)
BG_GET(layer_background_get_blend, 0.0, r->blend)
BG_GET(layer_background_get_alpha, 0.0, r->alpha)
BG_GET(layer_background_get_index, -1.0, r->imageIndex)
BG_GET(layer_background_get_speed, 0.0, r->imageSpeed)

// ---- Sprite elements ----------------------------------------------------------------

// The image index of a sprite element; a sprite whose frames come from a
// sequence with frame keys also moves the sequence head into that frame.
void LayerSprite_SetFrame(CLayerSpriteElement* element, float value)
{
    const CSprite* sprite = Sprite_Get(element->spriteIndex);
    const IKeyframeStore* keys = sprite ? SpriteSequence_FrameKeys(sprite->sequence.get()) : nullptr;
    if (!keys || keys->GetKeyframeCount() < 1) {
        element->imageIndex = value;
        return;
    }
    const int32_t count = keys->GetKeyframeCount();
    const float n = float(count);
    float wrapped = std::fmod(std::fmod(value, n) + n, n);
    int32_t frame = int32_t(wrapped);
    // Rounding of a value just below a multiple of n can land on n.
    if (frame >= count) {
        frame = 0;
        wrapped = 0.0f;
    }
    const Keyframe& key = *keys->At(frame);
    element->imageIndex = wrapped;
    element->sequencePosition = key.frame + (wrapped - float(frame)) * key.length;
}

SP_SET(layer_sprite_change, -1.0, r->spriteIndex = IntArg(a))
SP_SET(layer_sprite_index, 0.0, LayerSprite_SetFrame(r, FloatArg(a)))
SP_SET(layer_sprite_speed, -1.0, r->imageSpeed = FloatArg(a))
SP_SET(layer_sprite_xscale, -1.0, r->xScale = FloatArg(a))
SP_SET(layer_sprite_yscale, -1.0, r->yScale = FloatArg(a))
SP_SET(layer_sprite_angle, -1.0, r->angle = FloatArg(a))
SP_SET(layer_sprite_blend, -1.0, r->blend = ColourArg(a))
SP_SET(layer_sprite_alpha, -1.0, r->alpha = FloatArg(a))
SP_SET(layer_sprite_x, -1.0, r->x = FloatArg(a))
SP_SET(layer_sprite_y, -1.0, r->y = FloatArg(a))

SP_GET(layer_sprite_get_sprite, -1.0, r->spriteIndex)
SP_GET(layer_sprite_get_index, -1.0, r->imageIndex)
SP_GET(layer_sprite_get_speed, 0.0, r->imageSpeed)
SP_GET(layer_sprite_get_xscale, 1.0, r->xScale)
SP_GET(layer_sprite_get_yscale, 1.0, r->yScale)
SP_GET(layer_sprite_get_angle, 0.0, r->angle)
SP_GET(layer_sprite_get_blend, 0.0, r->blend)
SP_GET(layer_sprite_get_alpha, 0.0, r->alpha)
SP_GET(layer_sprite_get_x, 0.0, r->x)
SP_GET(layer_sprite_get_y, 0.0, r->y)

#undef BG_SET
#undef BG_GET
#undef SP_SET
#undef SP_GET

void F_layer_sprite_get_id(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIsNamed(argc, 2, "layer_sprite_get_id")) return;
    CLayer* layer = Layer_FindByArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    const CLayerElement* e = Layer_FindElementByName(layer, QXGS(args, 1));
    if (e && e->kind == LAYER_ELEMENT_SPRITE) RValue_SetReal(result, double(e->id));
}

void F_layer_sprite_exists(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Exists(result, argc, args, "layer_sprite_exists", LAYER_ELEMENT_SPRITE);
}

void F_layer_sprite_create(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (!Arg_CountIsNamed(argc, 4, "layer_sprite_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    CLayer* layer = Layer_FindByArg(room, args, 0);
    if (!layer) {
        Error_Raise("%s", "layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    const float x = QXGF(args, 1);
    const float y = QXGF(args, 2);
    const int32_t sprite = QXGI32(args, 3);
    auto* e = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
    e->x = x;
    e->y = y;
    e->spriteIndex = sprite;
    RValue_SetReal(result, double(Layer_AddElement(room, layer, e, room == g_RunRoom)));
}

void F_layer_sprite_destroy(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    DestroyElement(result, argc, args, "layer_sprite_destroy");
}

// ---- Tile element setters ------------------------------------------------------------

template <typename Store>
void SetTile(RValue* result, int32_t argc, const RValue* args, const char* countMessage, Store store)
{
    RValue_SetReal(result, -1.0);
    if (argc != 2) {
        Error_Raise("%s", countMessage);
        return;
    }
    if (auto* tile = ElementArg<CLayerTileElement, LAYER_ELEMENT_TILE>(args)) store(tile);
}

void F_layer_tile_alpha(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetTile(result, argc, args, "\"layer_tile_alpha\"() - wrong number of arguments",
            [args](CLayerTileElement* t) { t->alpha = QXGF(args, 1); });
}

void F_layer_tile_blend(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Read as a double: a single float would round 16777215.9 up to 2^24
    // before the truncation.
    SetTile(result, argc, args, "\"layer_tile_blend\"() - wrong number of arguments",
            [args](CLayerTileElement* t) { t->blend = uint32_t(Real_TruncateToInt64(QXGR(args, 1))); });
}

void F_layer_tile_change(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetTile(result, argc, args, "\"layer_tile_change\"() - wrong number of arguments",
            [args](CLayerTileElement* t) { t->spriteIndex = QXGI32(args, 1); });
}

} // namespace

void LayerElement_RegisterFunctions()
{
    const BuiltinTableRow entries[] = {
        {"layer_background_get_id", F_layer_background_get_id, 1},
        {"layer_background_exists", F_layer_background_exists, 2},
        {"layer_background_create", F_layer_background_create, 2},
        {"layer_background_destroy", F_layer_background_destroy, 1},
        {"layer_background_visible", F_layer_background_visible, 2},
        {"layer_background_htiled", F_layer_background_htiled, 2},
        {"layer_background_vtiled", F_layer_background_vtiled, 2},
        {"layer_background_stretch", F_layer_background_stretch, 2},
        {"layer_background_xscale", F_layer_background_xscale, 2},
        {"layer_background_yscale", F_layer_background_yscale, 2},
        {"layer_background_blend", F_layer_background_blend, 2},
        {"layer_background_alpha", F_layer_background_alpha, 2},
        {"layer_background_index", F_layer_background_index, 2},
        {"layer_background_speed", F_layer_background_speed, 2},
        {"layer_background_sprite", F_layer_background_sprite, 2},
        {"layer_background_change", F_layer_background_sprite, 2},
        {"layer_background_get_visible", F_layer_background_get_visible, 1},
        {"layer_background_get_sprite", F_layer_background_get_sprite, 1},
        {"layer_background_get_htiled", F_layer_background_get_htiled, 1},
        {"layer_background_get_vtiled", F_layer_background_get_vtiled, 1},
        {"layer_background_get_xscale", F_layer_background_get_xscale, 1},
        {"layer_background_get_yscale", F_layer_background_get_yscale, 1},
        {"layer_background_get_stretch", F_layer_background_get_stretch, 1},
        {"layer_background_get_blend", F_layer_background_get_blend, 1},
        {"layer_background_get_alpha", F_layer_background_get_alpha, 1},
        {"layer_background_get_index", F_layer_background_get_index, 1},
        {"layer_background_get_speed", F_layer_background_get_speed, 1},
        {"layer_sprite_get_id", F_layer_sprite_get_id, 2},
        {"layer_sprite_exists", F_layer_sprite_exists, 2},
        {"layer_sprite_create", F_layer_sprite_create, 4},
        {"layer_sprite_destroy", F_layer_sprite_destroy, 1},
        {"layer_sprite_change", F_layer_sprite_change, 2},
        {"layer_sprite_index", F_layer_sprite_index, 2},
        {"layer_sprite_speed", F_layer_sprite_speed, 2},
        {"layer_sprite_xscale", F_layer_sprite_xscale, 2},
        {"layer_sprite_yscale", F_layer_sprite_yscale, 2},
        {"layer_sprite_angle", F_layer_sprite_angle, 2},
        {"layer_sprite_blend", F_layer_sprite_blend, 2},
        {"layer_sprite_alpha", F_layer_sprite_alpha, 2},
        {"layer_sprite_x", F_layer_sprite_x, 2},
        {"layer_sprite_y", F_layer_sprite_y, 2},
        {"layer_sprite_get_sprite", F_layer_sprite_get_sprite, 1},
        {"layer_sprite_get_index", F_layer_sprite_get_index, 1},
        {"layer_sprite_get_speed", F_layer_sprite_get_speed, 1},
        {"layer_sprite_get_xscale", F_layer_sprite_get_xscale, 1},
        {"layer_sprite_get_yscale", F_layer_sprite_get_yscale, 1},
        {"layer_sprite_get_angle", F_layer_sprite_get_angle, 1},
        {"layer_sprite_get_blend", F_layer_sprite_get_blend, 1},
        {"layer_sprite_get_alpha", F_layer_sprite_get_alpha, 1},
        {"layer_sprite_get_x", F_layer_sprite_get_x, 1},
        {"layer_sprite_get_y", F_layer_sprite_get_y, 1},
        {"layer_tile_alpha", F_layer_tile_alpha, 2},
        {"layer_tile_blend", F_layer_tile_blend, 2},
        {"layer_tile_change", F_layer_tile_change, 2},
    };
    Function_AddTable(entries);
}
