// Layer element drawing: the walk over a room's layers (deepest first) with
// the drawers of their background, tile, legacy tile-list, tilemap and
// sprite elements, the layer walk of a draw event, the single-tile and
// tilemap drawers behind draw_tile and draw_tilemap, and the legacy depth
// order of rooms without layers. Every drawer culls against the view
// rectangle it is given (room units) and draws at the current draw depth
// through the vertex batch; none owns anything. Instances are drawn through
// the pipeline's Draw_Instance / Draw_InstanceEvent. Main thread only.
#pragma once

#include <cstdint>

#include "engine/scene/draw_pipeline.h"

class CBackground;
class CInstance;
struct RValue;
struct CLayer;
struct CLayerBackgroundElement;
struct CLayerTileElement;
struct CLayerOldTilemapElement;
struct CLayerTilemapElement;
struct CLayerSpriteElement;

// ---- The walks ------------------------------------------------------------------

// Every visible layer of the running room, deepest first, with its elements;
// flushes the batch after the last layer.
void Draw_Layers(const DrawRect& view);
// The layer walk of draw event (8, subtype): per visible layer its shader,
// begin script, draw depth (only with setDepth), Draw_InstanceEvent for the
// instance elements at the head of its list (up to the first other kind or
// deactivated instance), end script, shader reset.
void Draw_LayerDrawEvent(int32_t subtype, bool setDepth);
// Rooms without layers: instances, tiles and the automatically drawn
// particle systems (engine/particles) merged by depth, greatest first.
void Draw_LegacyRoom(const DrawRect& view);

// The single-instance draw event: the layer of the instance (in the running
// room) with its shader and begin script; answers the layer id, or -1 when
// the layer is missing or invisible (nothing ran). depth receives the
// layer's draw depth, read again after the script. Draw_EndInstanceLayer
// runs the end script and resets the shader.
int32_t Draw_BeginInstanceLayer(CInstance* instance, int32_t subtype, float* depth);
void Draw_EndInstanceLayer(int32_t layerId, int32_t subtype);

// Runs a layer's begin or end script value (a method value or a script
// index; anything else does nothing) as event (type, subtype), restoring the
// event context afterwards. Script errors propagate.
void Layer_RunScript(int32_t layerId, const RValue& script, int32_t type, int32_t subtype);

// ---- Element drawers --------------------------------------------------------------

void Draw_BackgroundElement(const DrawRect& view, const CLayer* layer, const CLayerBackgroundElement* element);
void Draw_TileElement(const DrawRect& view, const CLayer* layer, const CLayerTileElement* element);
void Draw_OldTileList(const DrawRect& view, const CLayer* layer, const CLayerOldTilemapElement* element);
void Draw_SpriteElement(const DrawRect& view, const CLayer* layer, const CLayerSpriteElement* element);
// x, y and depth are used only when layer is null (draw_tilemap); with a
// layer the position is the element's plus the layer's offsets.
void Draw_Tilemap(const DrawRect& view, const CLayer* layer, const CLayerTilemapElement* element, float x,
                  float y, float depth);
// One tile word of a tile set at (x, y); frame wraps at the frames per tile.
// False when nothing was drawn.
bool Draw_Tile(const CBackground* tileSet, uint32_t tile, int32_t frame, float x, float y, float depth);

// ---- Tile sets ----------------------------------------------------------------------

// How a tile set's texture is addressed, in texture coordinates.
struct TilesetDrawInfo {
    int32_t textureSlot = -1; // -1: no usable texture
    float tileU = 0.0f, tileV = 0.0f;     // one tile's size
    float borderU = 0.0f, borderV = 0.0f; // one border's size
    float strideU = 0.0f, strideV = 0.0f; // tile + 2 borders
    float originU = 0.0f, originV = 0.0f; // the page source corner plus one border
    float scaleX = 1.0f, scaleY = 1.0f;   // page source size / target size
    bool fast = false; // a whole texture or an untrimmed entry: cells go straight to the batch
};
// False (slot -1) when the tile set has no usable texture: neither an entry
// nor a slot, or an entry whose page is no valid slot. A trimmed entry yields
// only the scale and the slot (fast false).
bool Tileset_GetDrawInfo(const CBackground* tileSet, TilesetDrawInfo* out);
