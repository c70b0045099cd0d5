#include "engine/scene/layer_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/argument_checks.h"
#include "engine/core/compiled_code.h"
#include "engine/core/event_context.h"
#include "engine/core/global_scope.h"
#include "engine/core/script.h"
#include "engine/assets/background.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/matrix.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/shader_manager.h"
#include "engine/assets/sprite_draw.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/transform.h"
#include "engine/graphics/vertex_batch.h"
#include "engine/particles/particle_system.h"
#include "engine/world/instance.h"
#include "engine/assets/sprite_table.h"
#include "engine/data/gen8.h"
#include "engine/world/layer.h"
#include "engine/world/room.h"
#include "engine/scene/sequence_draw.h"

namespace {

// The legacy order never draws nearer than this depth.
constexpr float LEGACY_MAX_DEPTH = 11000.0f;

void FlushBatch()
{
    if (GraphicsBackend* backend = GR_GetBackend()) backend->FlushBatch();
}

// Requests and applies a shader (-1: the built-in set); Apply flushes first.
void SetShader(int32_t shader)
{
    GraphicsBackend* backend = GR_GetBackend();
    if (!backend) return;
    backend->RequestShader(shader);
    backend->ApplyShader();
}

float LayerDepth(const CLayer* layer)
{
    return Layer_DepthOverride.forced ? Layer_DepthOverride.depth : float(layer->depth);
}

uint32_t Rgb(uint32_t colour) { return colour & 0xFFFFFFu; }

// Whether the rectangle at (x, y) of size (w, h) (either may be negative)
// overlaps the view rectangle.
bool MeetsView(const DrawRect& view, float x, float y, float w, float h)
{
    const float left = std::min(x, x + w), right = std::max(x, x + w);
    const float top = std::min(y, y + h), bottom = std::max(y, y + h);
    return right >= float(view.left) && left <= float(view.right) && bottom >= float(view.top) &&
           top <= float(view.bottom);
}

// The layer's shader, begin script and (optionally) depth; EndLayer undoes
// the shader after the end script.
void BeginLayer(const CLayer* layer, int32_t subtype, bool setDepth)
{
    if (setDepth) GR_SetDepth(LayerDepth(layer));
    if (layer->shader >= 0) SetShader(layer->shader);
    Layer_RunScript(layer->id, layer->beginScript, EVENT_DRAW, subtype);
}

void EndLayer(const CLayer* layer, int32_t subtype)
{
    Layer_RunScript(layer->id, layer->endScript, EVENT_DRAW, subtype);
    if (layer->shader >= 0) SetShader(-1);
}

// Fills the whole target: identity matrices, culling off, one strip over
// clip space. A user shader needs texture coordinates: the 24-byte vertex
// with the white texture then.
void FillTarget(uint32_t colour)
{
    GraphicsBackend* backend = GR_GetBackend();
    if (!backend) return;
    Matrix saved[3];
    for (int n = 0; n < 3; ++n) GR_GetMatrix(n, saved[n]);
    // With identity matrices z is clip space: the draw depth goes through
    // the transform first, so that the fill sits at the layer's depth
    // (a raw depth such as 100 would be clipped away).
    Matrix wvp;
    GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, wvp);
    const float depth = GR_GetDepth();
    const float clipW = depth * wvp.m[11] + wvp.m[15];
    float z = clipW != 0.0f ? (depth * wvp.m[10] + wvp.m[14]) / clipW : 0.0f;
    z = std::isfinite(z) ? std::clamp(z, 0.0f, 1.0f) : 0.0f;
    Matrix identity;
    Matrix_SetIdentity(identity);
    GR_SetMatrices(&identity, &identity, &identity);
    g_RenderStateManager.PushState();
    g_RenderStateManager.SetRenderState(RS_CULLMODE, 0);

    CTexture* white = Texture_GetDefault();
    if (backend->RequestedShader() >= 0 && white) {
        const VertexTextured strip[4] = {{0, 1, colour, -1, -1, z},
                                         {0, 0, colour, -1, 1, z},
                                         {1, 1, colour, 1, -1, z},
                                         {1, 0, colour, 1, 1, z}};
        auto* out = static_cast<VertexTextured*>(GR_Batch_AllocVerts(PR_TRIANGLESTRIP, white, VF_TEXTURED, 4));
        std::copy(std::begin(strip), std::end(strip), out);
    } else {
        const VertexPositionColour strip[4] = {{-1, -1, z, colour}, {-1, 1, z, colour}, {1, -1, z, colour},
                                               {1, 1, z, colour}};
        void* room = backend->AllocVerts(PR_TRIANGLESTRIP, VF_POSITION_COLOUR, 4);
        if (room) std::copy(std::begin(strip), std::end(strip), static_cast<VertexPositionColour*>(room));
    }
    backend->FlushBatch();
    GR_SetMatrices(&saved[MATRIX_WORLD], &saved[MATRIX_VIEW], &saved[MATRIX_PROJECTION]);
    g_RenderStateManager.PopState();
}

// Draws one element of a layer; false when the walk of the layer ends here
// (a deactivated instance: those follow all the others).
bool DrawElement(const DrawRect& view, const CLayer* layer, const CLayerElement* element)
{
    switch (element->kind) {
    case LAYER_ELEMENT_BACKGROUND:
        Draw_BackgroundElement(view, layer, static_cast<const CLayerBackgroundElement*>(element));
        break;
    case LAYER_ELEMENT_INSTANCE: {
        CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->instance;
        if (instance && (instance->instanceFlags & INSTFLAG_DEACTIVATED)) return false;
        Draw_Instance(instance, true);
        break;
    }
    case LAYER_ELEMENT_OLD_TILEMAP:
        Draw_OldTileList(view, layer, static_cast<const CLayerOldTilemapElement*>(element));
        break;
    case LAYER_ELEMENT_SPRITE:
        Draw_SpriteElement(view, layer, static_cast<const CLayerSpriteElement*>(element));
        break;
    case LAYER_ELEMENT_TILEMAP:
        Draw_Tilemap(view, layer, static_cast<const CLayerTilemapElement*>(element), 0.0f, 0.0f, 0.0f);
        break;
    case LAYER_ELEMENT_TILE:
        Draw_TileElement(view, layer, static_cast<const CLayerTileElement*>(element));
        break;
    case LAYER_ELEMENT_SEQUENCE:
        Draw_SequenceElement(view, layer, static_cast<const CLayerSequenceElement*>(element));
        break;
    default: // particle systems have no drawer yet
        break;
    }
    return true;
}

void SetLegacyDepth(float depth, bool always)
{
    if (always || g_GraphicsLayer.is3D) GR_SetDepth(std::min(depth, LEGACY_MAX_DEPTH));
}

void DrawParticlesAt(float depth, bool alwaysSetDepth)
{
    SetLegacyDepth(depth, alwaysSetDepth);
    ParticleSystem_DrawAtDepth(depth);
}

void DrawLegacyTile(const DrawRect& view, const RoomTile& tile)
{
    if (!tile.visible) return;
    const CBackground* background = Background_Get(tile.background);
    if (!background) return;
    if (!MeetsView(view, tile.x, tile.y, float(tile.width) * tile.scaleX, float(tile.height) * tile.scaleY)) return;
    SetLegacyDepth(tile.depth, true);
    background->DrawPart(float(tile.sourceX), float(tile.sourceY), float(tile.width), float(tile.height), tile.x,
                         tile.y, tile.scaleX, tile.scaleY, Rgb(tile.blend), tile.alpha);
}

} // namespace

// ---- Scripts --------------------------------------------------------------------------

void Layer_RunScript(int32_t layerId, const RValue& script, int32_t type, int32_t subtype)
{
    if (!Layer_IsScript(script)) return;
    // A copy: the script may replace the stored value or destroy the layer.
    const RValue callee = script;
    struct Saved {
        int32_t type = event_type, number = event_number;
        ~Saved()
        {
            event_type = type;
            event_number = number;
        }
    } saved;
    event_type = type;
    event_number = subtype;
    RValue result;
    if (callee.Kind() == VALUE_OBJECT) {
        QXObjectBase* instance = g_CameraManager.GetScriptInstance();
        Method_Call(instance, instance, &result, 0, callee, nullptr);
        return;
    }
    const int32_t index = QXGI32(&callee, 0);
    if (index == -1) return;
    if (g_DataFileSettings.optionFlag) {
        QXObjectBase* global = Global_GetObject();
        Script_Execute(index, global, global, 0, &result, nullptr);
        return;
    }
    CInstance* instance = Layer_GetScriptInstance();
    const int32_t savedLayer = instance->layerId;
    instance->layerId = layerId;
    Script_Execute(index, instance, instance, 0, &result, nullptr);
    // The script may have released the shared instance (room end).
    if (Layer_HasScriptInstance() && Layer_GetScriptInstance() == instance) instance->layerId = savedLayer;
}

// ---- The walks ----------------------------------------------------------------------------

void Draw_Layers(const DrawRect& view)
{
    for (CLayer* layer = Room_FirstLayer(g_RunRoom); layer; layer = layer->next) {
        if (!layer->visible) continue;
        BeginLayer(layer, DRAW_SUBTYPE_NORMAL, true);
        for (const CLayerElement* element = layer->elements.first; element;) {
            const CLayerElement* next = element->next; // an instance's draw may move it
            if (!DrawElement(view, layer, element)) break;
            element = next;
        }
        EndLayer(layer, DRAW_SUBTYPE_NORMAL);
    }
    FlushBatch();
}

void Draw_LayerDrawEvent(int32_t subtype, bool setDepth)
{
    for (CLayer* layer = Room_FirstLayer(g_RunRoom); layer; layer = layer->next) {
        if (!layer->visible) continue;
        BeginLayer(layer, subtype, setDepth);
        for (const CLayerElement* element = layer->elements.first;
             element && element->kind == LAYER_ELEMENT_INSTANCE;) {
            const CLayerElement* next = element->next;
            CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->instance;
            if (instance && (instance->instanceFlags & INSTFLAG_DEACTIVATED)) break;
            Draw_InstanceEvent(instance, subtype);
            element = next;
        }
        EndLayer(layer, subtype);
    }
}

int32_t Draw_BeginInstanceLayer(CInstance* instance, int32_t subtype, float* depth)
{
    CLayer* layer = g_RunRoom ? Layer_FindByID(g_RunRoom, instance->layerId) : nullptr;
    if (!layer || !layer->visible) return -1;
    const int32_t id = layer->id;
    *depth = LayerDepth(layer);
    if (layer->shader >= 0) SetShader(layer->shader);
    Layer_RunScript(id, layer->beginScript, EVENT_DRAW, subtype);
    // The script may have moved or destroyed the layer.
    if (const CLayer* after = g_RunRoom ? Layer_FindByID(g_RunRoom, id) : nullptr) *depth = LayerDepth(after);
    return id;
}

void Draw_EndInstanceLayer(int32_t layerId, int32_t subtype)
{
    CLayer* layer = g_RunRoom ? Layer_FindByID(g_RunRoom, layerId) : nullptr;
    if (!layer) return;
    const bool shaderSet = layer->shader >= 0; // the script may destroy the layer
    Layer_RunScript(layerId, layer->endScript, EVENT_DRAW, subtype);
    if (shaderSet) SetShader(-1);
}

void Draw_LegacyRoom(const DrawRect& view)
{
    CRoom* room = g_RunRoom;
    if (!room) return;
    const std::vector<RoomTile>& tiles = room->tiles;
    float particles = ParticleSystem_MaxDepth();
    const bool withTiles = !tiles.empty();
    // Greatest depth first: the instance list is kept ascending.
    CInstance* instance = room->activeInstances.tail;

    if (!withTiles && particles <= PARTICLE_DEPTH_NONE) {
        while (instance) {
            CInstance* previous = instance->roomPrev; // the draw may unlink it
            if (Draw_IsDrawable(instance)) {
                SetLegacyDepth(instance->depth, false);
                Draw_Instance(instance, false);
            }
            instance = previous;
        }
        return;
    }

    size_t t = 0;
    while (instance || t < tiles.size() || particles > PARTICLE_DEPTH_NONE) {
        const bool haveTile = t < tiles.size();
        const bool particlesFirst = particles > PARTICLE_DEPTH_NONE && (!instance || particles > instance->depth) &&
                                    (!haveTile || particles >= tiles[t].depth);
        if (particlesFirst) {
            DrawParticlesAt(particles, withTiles);
            const float below = ParticleSystem_NextDepthBelow(particles);
            // A depth that does not go down would never end the walk.
            particles = below < particles ? below : PARTICLE_DEPTH_NONE;
        } else if (instance && (!haveTile || tiles[t].depth <= instance->depth)) {
            CInstance* previous = instance->roomPrev;
            if (Draw_IsDrawable(instance)) {
                SetLegacyDepth(instance->depth, withTiles);
                Draw_Instance(instance, false);
            }
            instance = previous;
        } else {
            DrawLegacyTile(view, tiles[t]);
            ++t;
        }
        if (room != g_RunRoom) return;
    }
}

// ---- Element drawers ------------------------------------------------------------------------

void Draw_BackgroundElement(const DrawRect& view, const CLayer* layer, const CLayerBackgroundElement* element)
{
    const LayerBackgroundRecord* bg = element ? element->background : nullptr;
    if (!bg || !bg->visible) return;
    CSprite* sprite = Sprite_Get(bg->spriteIndex);
    if (!sprite) {
        FillTarget(Colour_WithAlphaByte(Rgb(uint32_t(bg->blend)), Alpha_ToByte(bg->alpha)));
        return;
    }
    float xscale = bg->xScale, yscale = bg->yScale;
    if (bg->stretch && g_RunRoom && sprite->width > 0 && sprite->height > 0) {
        xscale = float(g_RunRoom->width) / float(sprite->width);
        yscale = float(g_RunRoom->height) / float(sprite->height);
    }
    const float x = layer ? layer->xOffset : 0.0f;
    const float y = layer ? layer->yOffset : 0.0f;
    // The origin comes back also when the draw raises (a nine-slice sprite).
    struct OriginAtZero {
        CSprite* sprite;
        int32_t x, y;
        explicit OriginAtZero(CSprite* s) : sprite(s), x(s->originX), y(s->originY)
        {
            sprite->originX = 0;
            sprite->originY = 0;
        }
        ~OriginAtZero()
        {
            sprite->originX = x;
            sprite->originY = y;
        }
        OriginAtZero(const OriginAtZero&) = delete;
        OriginAtZero& operator=(const OriginAtZero&) = delete;
    } origin(sprite);
    sprite->DrawTiled(bg->imageIndex, x, y, xscale, yscale, bg->htiled, bg->vtiled, float(view.left),
                      float(view.top), float(view.right - view.left), float(view.bottom - view.top),
                      Rgb(uint32_t(bg->blend)), bg->alpha);
}

void Draw_TileElement(const DrawRect& view, const CLayer* layer, const CLayerTileElement* element)
{
    if (!element || !element->visible) return;
    const CSprite* sprite = Sprite_Get(element->spriteIndex);
    if (!sprite) return;
    const float x = element->x + (layer ? layer->xOffset : 0.0f);
    const float y = element->y + (layer ? layer->yOffset : 0.0f);
    if (!MeetsView(view, x, y, float(element->width) * element->xScale, float(element->height) * element->yScale))
        return;
    sprite->DrawPart(0.0f, float(element->sourceLeft), float(element->sourceTop), float(element->width),
                     float(element->height), x, y, element->xScale, element->yScale, Rgb(element->blend),
                     element->alpha);
}

void Draw_OldTileList(const DrawRect& view, const CLayer* layer, const CLayerOldTilemapElement* element)
{
    if (!element) return;
    const float dx = layer ? layer->xOffset : 0.0f;
    const float dy = layer ? layer->yOffset : 0.0f;
    for (const LayerTileBlock* block = element->blocks; block; block = block->next) {
        const int32_t count = std::clamp(block->count, 0, LAYER_TILE_BLOCK_SIZE);
        for (int32_t i = 0; i < count; ++i) {
            const LayerOldTile& tile = block->tiles[i];
            if (!tile.visible) continue;
            const CSprite* sprite = Sprite_Get(tile.spriteIndex);
            if (!sprite) continue;
            const float x = tile.x + dx, y = tile.y + dy;
            if (!MeetsView(view, x, y, float(tile.width) * tile.xScale, float(tile.height) * tile.yScale)) continue;
            sprite->DrawPart(0.0f, float(tile.sourceLeft), float(tile.sourceTop), float(tile.width),
                             float(tile.height), x, y, tile.xScale, tile.yScale, Rgb(tile.colour), tile.alpha);
        }
    }
}

void Draw_SpriteElement(const DrawRect&, const CLayer* layer, const CLayerSpriteElement* element)
{
    if (!element) return;
    const CSprite* sprite = Sprite_Get(element->spriteIndex);
    if (!sprite) return;
    const float x = element->x + (layer ? layer->xOffset : 0.0f);
    const float y = element->y + (layer ? layer->yOffset : 0.0f);
    // The sprite drawer culls against the view itself.
    sprite->Draw(element->imageIndex, x, y, element->xScale, element->yScale, element->angle, Rgb(element->blend),
                 element->alpha);
}
