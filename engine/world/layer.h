// Room layers and their typed elements. A room keeps its layers in one
// doubly linked list kept by depth, deepest (highest depth) first, so a walk
// from first to last is the draw order; among layers of equal depth the one
// made later comes first (it is drawn behind). Each layer keeps its elements
// in a list whose head is the run of active instances' elements, then the
// other elements (newest first), then the deactivated instances' elements.
// Layers and elements come from per-kind pools that grow by doubling batches
// and never shrink; a room owns its layers through RoomLayers (made on first
// use, freed by Room_FreeLayers), an element belongs to its layer. Names and
// tilemap cells read from the data file are used in place and never freed.
// Main thread only: no locks.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/rvalue.h"
#include "engine/object/object_base.h"
#include "engine/world/room.h"

class CInstance;
class IBuffer;
struct CLayer;

// Script-visible element kinds (layer_get_element_type).
enum LayerElementKind : uint32_t {
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_OLD_TILEMAP = 3, // legacy tile list
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
    LAYER_ELEMENT_PARTICLE_SYSTEM = 6,
    LAYER_ELEMENT_TILE = 7,
    LAYER_ELEMENT_SEQUENCE = 8,
};

// Stored instance id whose element release never destroys an instance.
constexpr int32_t LAYER_INSTANCE_ID_KEEP = -14;

// Overridden-parameter bits of a sequence element.
constexpr int32_t SEQUENCE_OVERRIDE_POSITION = 0x4000;
constexpr int32_t SEQUENCE_OVERRIDE_SCALE = 0x8000;
constexpr int32_t SEQUENCE_OVERRIDE_ROTATION = 0x80000;

// The head every element starts with. id is -1 while the record is free.
struct CLayerElement {
    explicit CLayerElement(uint32_t k) : kind(k) {}

    uint32_t kind;
    int32_t id = -1;
    uint8_t bound = 0; // the run-time part exists
    const char* name = nullptr;
    bool ownsName = false; // false: null or a text inside the data file
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* prev = nullptr;
};

// A background element's record (owned by its element).
struct LayerBackgroundRecord {
    bool visible = true;
    bool foreground = false;
    int32_t spriteIndex = -1;
    bool htiled = false;
    bool vtiled = false;
    float xScale = 1.0f;
    float yScale = 1.0f;
    bool stretch = false;
    int32_t blend = -1; // low 24 bits
    float alpha = 1.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0; // 0 frames per second, 1 frames per game step
};

struct CLayerBackgroundElement : CLayerElement {
    CLayerBackgroundElement() : CLayerElement(LAYER_ELEMENT_BACKGROUND) {}
    LayerBackgroundRecord* background = nullptr; // owned; none while free
};

struct CLayerInstanceElement : CLayerElement {
    CLayerInstanceElement() : CLayerElement(LAYER_ELEMENT_INSTANCE) {}
    int32_t instanceId = -1;
    CInstance* instance = nullptr; // set while bound
};

// One run-time tile of a legacy tile list.
struct LayerOldTile {
    int32_t spriteIndex = -1;
    int32_t sourceLeft = 0;
    int32_t sourceTop = 0;
    int32_t width = 0;
    int32_t height = 0;
    float x = 0.0f;
    float y = 0.0f;
    float xScale = 1.0f;
    float yScale = 1.0f;
    uint32_t colour = 0xFFFFFF;
    float alpha = 1.0f;
    uint8_t visible = 1;
};

constexpr int32_t LAYER_TILE_BLOCK_SIZE = 32;

// A block of run-time legacy tiles; blocks of one list are chained by next.
struct LayerTileBlock {
    LayerTileBlock* next = nullptr;
    LayerTileBlock* prev = nullptr;
    int32_t count = 0;
    LayerOldTile tiles[LAYER_TILE_BLOCK_SIZE];
};

struct CLayerOldTilemapElement : CLayerElement {
    CLayerOldTilemapElement() : CLayerElement(LAYER_ELEMENT_OLD_TILEMAP) {}
    std::vector<RoomTileRecord> tiles; // stored form
    LayerTileBlock* blocks = nullptr;  // made by binding
    int32_t blockCount = 0;
};

struct CLayerSpriteElement : CLayerElement {
    CLayerSpriteElement() : CLayerElement(LAYER_ELEMENT_SPRITE) {}
    int32_t spriteIndex = -1;
    float sequencePosition = 0.0f; // sprites that carry a sequence only
    float sequenceDirection = 1.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float xScale = 1.0f;
    float yScale = 1.0f;
    float angle = 0.0f;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
};

// Cells: width x height tile-data words, cell (cx, cy) at cy * width + cx
// (bits in tilemap.h).
struct CLayerTilemapElement : CLayerElement {
    CLayerTilemapElement() : CLayerElement(LAYER_ELEMENT_TILEMAP) {}
    int32_t tileSet = -1;
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    float frame = 0.0f; // animation frame counter; the drawn frame is it truncated
    uint32_t* cells = nullptr;
    bool ownsCells = false; // false: null or words inside the data file
    uint32_t mask = 0x7FFFFFFF;
};

struct CLayerParticleElement : CLayerElement {
    CLayerParticleElement() : CLayerElement(LAYER_ELEMENT_PARTICLE_SYSTEM) {}
    int32_t systemId = -1;
};

struct CLayerTileElement : CLayerElement {
    CLayerTileElement() : CLayerElement(LAYER_ELEMENT_TILE) {}
    bool visible = false;
    int32_t spriteIndex = -1; // tile set
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0; // source rectangle size
    int32_t height = 0;
    float xScale = 1.0f;
    float yScale = 1.0f;
    float angle = 0.0f;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    int32_t sourceLeft = 0;
    int32_t sourceTop = 0;
};

struct CLayerSequenceElement : CLayerElement {
    CLayerSequenceElement() : CLayerElement(LAYER_ELEMENT_SEQUENCE) {}
    int32_t sequenceIndex = -1;
    int32_t instanceId = -1; // sequence instance
    float speedScale = 1.0f;
    int32_t speedType = 0; // kept only
    float xScale = 1.0f;
    float yScale = 1.0f;
    float angle = 0.0f;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float headPosition = 0.0f; // starting head position
    int32_t overrides = 0;     // SEQUENCE_OVERRIDE_* bits
    bool updateRequested = false; // evaluate once even while paused or finished
};

// The collected stand-in of a layer whose begin or end script is a method:
// a collector root while its layer holds it; marking it queues the layer's
// script values. Releasing the layer clears `layer` and unroots it, leaving
// it to the collector.
class Layer_GCProxy : public QXObjectBase {
public:
    explicit Layer_GCProxy(CLayer* owner);
    ~Layer_GCProxy() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(bool deferred) override;
    void FreeDeferred(bool deferred, GC_DeferredList* list) override;

    CLayer* layer;
};

struct LayerElementList {
    CLayerElement* first = nullptr;
    CLayerElement* last = nullptr;
    int32_t count = 0;
};

struct CLayer {
    CLayer();
    CLayer(const CLayer&) = default;
    CLayer& operator=(const CLayer&) = default;

    int32_t id = 0;
    int32_t depth = 0; // higher is further back
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float hSpeed = 0.0f; // added to the offsets once per step
    float vSpeed = 0.0f;
    bool visible = true;
    bool beingDestroyed = false;
    bool dynamic = false; // made by the system to hold instances of one depth
    const char* name = nullptr;
    bool ownsName = false; // false: null or a text inside the data file
    RValue beginScript;    // real -1: none
    RValue endScript;
    int32_t shader = -1;
    LayerElementList elements;
    CLayer* next = nullptr; // room list: towards lower depths
    CLayer* prev = nullptr;
    Layer_GCProxy* proxy = nullptr;
};

// What a room keeps for its layers.
struct RoomLayers {
    RoomLayers();
    RoomLayers(const RoomLayers&) = delete;
    RoomLayers& operator=(const RoomLayers&) = delete;

    CLayer* first = nullptr; // deepest
    CLayer* last = nullptr;  // front-most
    int32_t count = 0;
    std::unordered_map<int32_t, CLayer*> layerIds;
    std::unordered_map<int32_t, CLayerElement*> elementIds;
    std::unordered_map<int32_t, CLayerElement*> instanceElements; // instance id -> its element
    CLayerElement* cachedElement = nullptr; // the element found last by id
    std::vector<int32_t> sequenceElements;  // ids of bound sequence elements
};

// The room's layers; null when the room has none yet.
RoomLayers* Room_GetLayers(const CRoom* room);
// Made on first use.
RoomLayers& Room_Layers(CRoom* room);
// The deepest layer of the room (walk ->next for the draw order); null when none.
CLayer* Room_FirstLayer(const CRoom* room);

// ---- Process-wide state -----------------------------------------------------

// layer_force_draw_depth: when forced, every layer draws at depth.
struct LayerDepthOverrideState {
    bool forced = false;
    float depth = 0.0f;
};
extern LayerDepthOverrideState Layer_DepthOverride;
// ANDed into every tilemap cell word before drawing or index checks.
extern uint32_t Layer_GlobalTileMask;
// Room index the layer built-ins act on; -1 for the current room.
extern int32_t Layer_TargetRoom;

// The layer system is on for header major version 2 and up.
bool Layer_SystemActive();
// Pools, the global tile mask and the shared script instance: set up once.
void Layer_InitPools();
// The next new element id (the counter never goes back).
int32_t Layer_NextElementId();
// The highest id of the layers read from the data file so far.
int32_t Layer_HighestLoadedId();
void Layer_NoteLoadedId(int32_t id);

// ---- Records ----------------------------------------------------------------

// A fresh record of the kind (1..8) from its pool, id -1, unlinked; a
// background element comes with a default background record.
CLayerElement* Layer_NewElement(uint32_t kind);
CLayerParticleElement* Layer_NewParticleSystemElement();
CLayerSequenceElement* Layer_NewSequenceElement();
// Frees what the element owns and returns it to its pool (unlinked first
// by the caller).
void Layer_ReleaseElement(CLayerElement* element);
// Replaces to's run-time tile blocks by copies of from's.
void Layer_CopyTileBlocks(CLayerOldTilemapElement* to, const CLayerOldTilemapElement* from);
// The run-time tile blocks of an old tilemap element, built from its tile
// records when it is bound, and given back to their pool.
void Layer_BuildTileBlocks(CLayerOldTilemapElement* element);
void Layer_ReleaseTileBlocks(CLayerOldTilemapElement* element);
// A new layer id: above every id made or loaded so far.
int32_t Layer_NewId();
// A fresh layer record (not in any room).
CLayer* Layer_TakeRecord();
void Layer_ReleaseRecord(CLayer* layer);
// Name setters: an owned copy, or the data file's text used in place.
void Layer_SetName(CLayer* layer, const char* name, bool inDataFile);
void Layer_SetElementName(CLayerElement* element, const char* name, bool inDataFile);

// ---- Layers -----------------------------------------------------------------

// A new layer (not dynamic, name copied), inserted by depth.
CLayer* Layer_New(CRoom* room, int32_t depth, const char* name);
// A new dynamic layer without a name for instances of one depth.
CLayer* Layer_NewForDepth(CRoom* room, int32_t depth);
// Links layer into the room by depth (ahead of layers of equal depth) and
// enters it in the layer-id map.
void Layer_InsertByDepth(CRoom* room, CLayer* layer);
CLayer* Layer_FindByID(const CRoom* room, int32_t id);
// The front-most layer whose name equals name ignoring case.
CLayer* Layer_FindByName(const CRoom* room, const char* name);
// The layer a built-in's argument i names: a string by name, else an id.
// Null without a room (the argument is then not read).
CLayer* Layer_FindByArg(const CRoom* room, const RValue* args, int32_t i);
// The front-most layer of exactly depth (and dynamic, when asked).
CLayer* Layer_FindAtDepth(const CRoom* room, int32_t depth, bool dynamicOnly);
// Destroys the layer and every element on it; its instances are destroyed
// with their Destroy and Clean Up events.
void Layer_Destroy(CRoom* room, int32_t layerId);
// Moves the layer to depth; with merge, a dynamic layer moved to a higher
// depth where a dynamic layer of exactly that depth stands is merged into it
// (and released).
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge);

// ---- Elements ---------------------------------------------------------------

CLayerElement* Layer_FindElement(CRoom* room, int32_t elementId, CLayer** outLayer);
CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name);
// The element a built-in's argument i names, when it is of kind; null
// otherwise, and without a room (the argument is then not read).
CLayerElement* Layer_FindElementByArg(CRoom* room, const RValue* args, int32_t i, uint32_t kind);
// The instance an instance element holds, only while it is still the live
// instance of that id (never one whose id now names another); else null.
CInstance* Layer_ElementInstance(const CLayerElement* element);
// Links an element that has its id (order rules in the header paragraph)
// and enters it in the room's maps.
void Layer_InsertElement(CRoom* room, CLayer* layer, CLayerElement* element, bool append);
// A new id, inserted (not appended), bound when asked; the id, or -1 when
// an argument is missing.
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool bindNow);
// On the front-most layer of depth (dynamic only when createLayer); when
// none, a dynamic layer is made if createLayer, else -1.
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool bindNow,
                                bool createLayer);
void Layer_RemoveElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance);
void Layer_DestroyElement(CRoom* room, int32_t elementId, bool destroyEmptyDynamicLayer, bool destroyInstance);
void Layer_BindElement(CRoom* room, CLayer* layer, CLayerElement* element);
// Moves the element to layer `to` (nothing when it is there already): an
// instance element's live instance takes the new layer id and is placed by
// its activation; its depth is kept. An emptied dynamic layer stays.
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* to);
void Layer_UnbindElement(CRoom* room, CLayerElement* element);

// ---- Instances on layers ----------------------------------------------------

// On the layer its layer id names, else on a dynamic layer of its depth
// (truncated toward zero), made when missing. Nothing while the layer system
// is off or the instance is already on a layer.
void Layer_AddInstance(CRoom* room, CInstance* instance);
void Layer_InsertInstance(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
void Layer_UpdateInstanceDepth(CRoom* room, CInstance* instance);
// Front of its layer's list when active, end when deactivated.
void Layer_PlaceInstanceElement(CRoom* room, CInstance* instance);
// A room's instance entering its lists: a new one goes on a layer
// (Layer_AddInstance), one that is on a layer already (activated again)
// moves to the front of it.
void Layer_EnterInstance(CRoom* room, CInstance* instance);
// A room's instance leaving it: off its layer, keeping its layer id (a
// sleeping instance of a persistent room gets its layer back at its next
// start; every other caller sets the id afterwards).
void Layer_LeaveInstance(CRoom* room, CInstance* instance);
// instance_create_layer's room insertion: made by depth, then moved to
// layer (while the layer system is on).
CInstance* Layer_CreateInstance(CRoom* room, float x, float y, CLayer* layer, int32_t objectIndex);
// What a room change carries of an instance: the name of the layer it
// stands on (null when it is on none or on a dynamic one) and, in the next
// room, its placement on the layer of that name (made when missing) or, for
// null, on a dynamic layer of its depth.
const char* Layer_CarriedLayerName(CRoom* room, CInstance* instance);
void Layer_PlaceCarried(CRoom* room, CInstance* instance, const char* layerName);
void Layer_SortDeactivatedLast(CLayer* layer);

// ---- Rooms ------------------------------------------------------------------

// Room start: binds every element, places every instance, sorts.
void Room_BindLayers(CRoom* room);
// Room end: unbinds every bound element; layers stay.
void Room_CleanupLayerElements(CRoom* room);
// Room release: every layer and element back to its pool (no instance is
// destroyed), the maps freed.
void Room_FreeLayers(CRoom* room);
// The layer list at list (count, then record offsets) into room. Every
// offset and count is checked: bad data faults the reader and stops.
void Room_LoadLayers(CRoom* room, ChunkReader& list);
// The room record's layer list (at its layerListOffset; none at 0).
void Room_ReadLayerList(CRoom* room, ChunkReader& record);
// Replaces destination's layers by copies of source's (same ids).
void Room_CopyLayers(CRoom* destination, const CRoom* source);
// One saved-game layer record (background, tilemap, sprite and tile
// elements) from / to the buffer.
void Layer_ReadSaved(CRoom* room, IBuffer* buffer);
void Layer_WriteSaved(const CLayer* layer, IBuffer* buffer);

// ---- Scripts ----------------------------------------------------------------

// Checked (CheckScriptReference, "layer_script_begin" / "layer_script_end");
// a method value gets the layer a proxy.
void Layer_SetBeginScript(CLayer* layer, const RValue& value);
void Layer_SetEndScript(CLayer* layer, const RValue& value);
// True when the value names a script index (not an object, 0 or more) or is
// a method value.
bool Layer_IsScript(const RValue& value);
// The shared instance layer scripts run with, made on first use.
CInstance* Layer_GetScriptInstance();
bool Layer_HasScriptInstance();
void Layer_ReleaseScriptInstance();

// The layer built-ins' room: the target room when set and existing, else
// the current room.
CRoom* Layer_GetTargetRoom();

// ---- Built-ins ----------------------------------------------------------------

// The layer built-ins (layer_builtins.cpp).
void Layer_RegisterFunctions();
// The background, sprite and tile-setter element built-ins
// (layer_element_builtins.cpp).
void LayerElement_RegisterFunctions();
