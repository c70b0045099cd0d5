// The layer code's records: the per-kind pools layers, elements and tile
// blocks come from (free lists that grow by doubling batches and never give
// memory back), the layer and element id counters, the names records own,
// the legacy tile blocks of old tilemap elements and the collector proxy of a
// layer's scripts. The layer operations (layer.cpp) link and unlink what
// these hand out.
#include "engine/world/layer.h"

#include <algorithm>
#include <memory>

#include "platform/system/assert.h"
#include "engine/core/memory_manager.h"
#include "engine/data/gen8.h"
#include "engine/object/gc.h"
#include "engine/object/gc_generation.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/object_table.h"
#include "engine/world/layer_links.h"

LayerDepthOverrideState Layer_DepthOverride;
uint32_t Layer_GlobalTileMask = 0x7FFFFFFF;
int32_t Layer_TargetRoom = -1;

namespace {

using layer_links::Unlink;

// A free list of records of one kind, chained through their own next link.
// Taking from an empty pool makes `batch` default records, then doubles the
// batch. Records never go back to the system (the pools outlive every room).
template <typename T> class RecordPool {
public:
    explicit RecordPool(int32_t batch) : m_batch(batch) {}

    T* Take()
    {
        if (!m_free) Grow();
        T* record = m_free;
        m_free = static_cast<T*>(record->next);
        record->next = nullptr;
        return record;
    }

    // The record must already hold its defaults.
    void Put(T* record)
    {
        record->next = m_free;
        m_free = record;
    }

private:
    void Grow()
    {
        m_blocks.push_back(std::make_unique<T[]>(size_t(m_batch)));
        T* block = m_blocks.back().get();
        for (int32_t i = m_batch - 1; i >= 0; --i) Put(&block[i]);
        m_batch *= 2;
    }

    T* m_free = nullptr;
    int32_t m_batch;
    std::vector<std::unique_ptr<T[]>> m_blocks;
};

struct LayerPools {
    RecordPool<CLayer> layers{32};
    RecordPool<CLayerBackgroundElement> backgrounds{32};
    RecordPool<CLayerInstanceElement> instances{256};
    RecordPool<CLayerOldTilemapElement> oldTilemaps{32};
    RecordPool<CLayerSpriteElement> sprites{64};
    RecordPool<CLayerTilemapElement> tilemaps{32};
    RecordPool<CLayerParticleElement> particles{32};
    RecordPool<CLayerTileElement> tiles{1024};
    RecordPool<CLayerSequenceElement> sequences{32};
    RecordPool<LayerTileBlock> tileBlocks{32};
};

struct PoolState {
    int32_t lastLayerId = 0;
    int32_t highestLoadedId = 0;
    int32_t elementCounter = 0;
    bool poolsReady = false;
};

PoolState g_State;

// Never destroyed: rooms in static tables may release layers during exit.
LayerPools& Pools()
{
    static LayerPools* pools = new LayerPools();
    return *pools;
}

void FreeText(const char* text, bool owned)
{
    if (owned && text) MemoryManager::Free(const_cast<char*>(text));
}

void CopyBlocks(CLayerOldTilemapElement* to, const CLayerOldTilemapElement* from)
{
    LayerTileBlock* tail = nullptr;
    for (const LayerTileBlock* b = from->blocks; b; b = b->next) {
        LayerTileBlock* block = Pools().tileBlocks.Take();
        block->count = b->count;
        std::copy(std::begin(b->tiles), std::end(b->tiles), std::begin(block->tiles));
        block->prev = tail;
        if (tail) {
            tail->next = block;
        } else {
            to->blocks = block;
        }
        tail = block;
        ++to->blockCount;
    }
}

} // namespace

// ---- Collector proxy ----------------------------------------------------------

Layer_GCProxy::Layer_GCProxy(CLayer* owner) : QXObjectBase(0, VALUE_UNSET), layer(owner)
{
    tableSlot = GC_RegisterObject(this);
    GC_StampGeneration(this);
    kind = OBJECT_KIND_CONTAINER;
    GC_AddRoot(this);
}

Layer_GCProxy::~Layer_GCProxy()
{
    // Only a shutdown that frees every object reaches here attached.
    if (layer) layer->proxy = nullptr;
}

bool Layer_GCProxy::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    if (layer) {
        GC_RememberValue(layer->beginScript);
        GC_RememberValue(layer->endScript);
    }
    return true;
}

void Layer_GCProxy::Free(bool deferred)
{
    Clear(deferred, nullptr);
    delete this;
}

void Layer_GCProxy::FreeDeferred(bool deferred, GC_DeferredList* list)
{
    Clear(deferred, list);
    delete this;
}

// ---- Records ------------------------------------------------------------------

CLayer::CLayer() : beginScript(-1), endScript(-1) {}

RoomLayers::RoomLayers() = default;

RoomLayers* Room_GetLayers(const CRoom* room)
{
    return room ? room->layers : nullptr;
}

RoomLayers& Room_Layers(CRoom* room)
{
    if (!room->layers) room->layers = new RoomLayers();
    return *room->layers;
}

CLayer* Room_FirstLayer(const CRoom* room)
{
    const RoomLayers* rl = Room_GetLayers(room);
    return rl ? rl->first : nullptr;
}

bool Layer_SystemActive()
{
    return g_GameHeader.majorVersion >= 2;
}

void Layer_InitPools()
{
    if (g_State.poolsReady) return;
    g_State.poolsReady = true;
    Pools();
    Layer_ReleaseScriptInstance();
    Layer_GlobalTileMask = 0x7FFFFFFF;
}

int32_t Layer_NextElementId()
{
    return g_State.elementCounter++;
}

int32_t Layer_HighestLoadedId()
{
    return g_State.highestLoadedId;
}

void Layer_NoteLoadedId(int32_t id)
{
    g_State.highestLoadedId = std::max(g_State.highestLoadedId, id);
}

CLayerElement* Layer_NewElement(uint32_t kind)
{
    LayerPools& p = Pools();
    switch (kind) {
    case LAYER_ELEMENT_BACKGROUND: {
        CLayerBackgroundElement* e = p.backgrounds.Take();
        e->background = new LayerBackgroundRecord();
        return e;
    }
    case LAYER_ELEMENT_INSTANCE: return p.instances.Take();
    case LAYER_ELEMENT_OLD_TILEMAP: return p.oldTilemaps.Take();
    case LAYER_ELEMENT_SPRITE: return p.sprites.Take();
    case LAYER_ELEMENT_TILEMAP: return p.tilemaps.Take();
    case LAYER_ELEMENT_PARTICLE_SYSTEM: return p.particles.Take();
    case LAYER_ELEMENT_TILE: return p.tiles.Take();
    case LAYER_ELEMENT_SEQUENCE: return p.sequences.Take();
    default: return nullptr;
    }
}

CLayerParticleElement* Layer_NewParticleSystemElement()
{
    return Pools().particles.Take();
}

CLayerSequenceElement* Layer_NewSequenceElement()
{
    return Pools().sequences.Take();
}

void Layer_ReleaseElement(CLayerElement* element)
{
    if (!element) return;
    FreeText(element->name, element->ownsName);
    LayerPools& p = Pools();
    switch (element->kind) {
    case LAYER_ELEMENT_BACKGROUND: {
        auto* e = static_cast<CLayerBackgroundElement*>(element);
        delete e->background;
        *e = CLayerBackgroundElement{};
        p.backgrounds.Put(e);
        break;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* e = static_cast<CLayerInstanceElement*>(element);
        *e = CLayerInstanceElement{};
        p.instances.Put(e);
        break;
    }
    case LAYER_ELEMENT_OLD_TILEMAP: {
        auto* e = static_cast<CLayerOldTilemapElement*>(element);
        Layer_ReleaseTileBlocks(e);
        *e = CLayerOldTilemapElement{};
        p.oldTilemaps.Put(e);
        break;
    }
    case LAYER_ELEMENT_SPRITE: {
        auto* e = static_cast<CLayerSpriteElement*>(element);
        *e = CLayerSpriteElement{};
        p.sprites.Put(e);
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        auto* e = static_cast<CLayerTilemapElement*>(element);
        if (e->ownsCells) delete[] e->cells;
        *e = CLayerTilemapElement{};
        p.tilemaps.Put(e);
        break;
    }
    case LAYER_ELEMENT_PARTICLE_SYSTEM: {
        auto* e = static_cast<CLayerParticleElement*>(element);
        *e = CLayerParticleElement{};
        p.particles.Put(e);
        break;
    }
    case LAYER_ELEMENT_TILE: {
        auto* e = static_cast<CLayerTileElement*>(element);
        *e = CLayerTileElement{};
        p.tiles.Put(e);
        break;
    }
    case LAYER_ELEMENT_SEQUENCE: {
        auto* e = static_cast<CLayerSequenceElement*>(element);
        *e = CLayerSequenceElement{};
        p.sequences.Put(e);
        break;
    }
    default: ENGINE_ASSERT(!"layer element of no kind");
    }
}

void Layer_CopyTileBlocks(CLayerOldTilemapElement* to, const CLayerOldTilemapElement* from)
{
    if (!to || !from || to == from) return;
    Layer_ReleaseTileBlocks(to);
    CopyBlocks(to, from);
}

CLayer* Layer_TakeRecord()
{
    return Pools().layers.Take();
}

void Layer_ReleaseRecord(CLayer* layer)
{
    if (!layer) return;
    while (CLayerElement* e = layer->elements.first) {
        Unlink(layer->elements, e);
        Layer_ReleaseElement(e);
    }
    FreeText(layer->name, layer->ownsName);
    if (layer->proxy) {
        layer->proxy->layer = nullptr;
        GC_RemoveRoot(layer->proxy);
        layer->proxy = nullptr;
    }
    *layer = CLayer{};
    Pools().layers.Put(layer);
}

void Layer_SetName(CLayer* layer, const char* name, bool inDataFile)
{
    FreeText(layer->name, layer->ownsName);
    layer->ownsName = name && !inDataFile;
    layer->name = layer->ownsName ? String_Duplicate(name) : name;
}

void Layer_SetElementName(CLayerElement* element, const char* name, bool inDataFile)
{
    FreeText(element->name, element->ownsName);
    element->ownsName = name && !inDataFile;
    element->name = element->ownsName ? String_Duplicate(name) : name;
}

int32_t Layer_NewId()
{
    const int32_t id = std::max(g_State.lastLayerId, g_State.highestLoadedId) + 1;
    g_State.lastLayerId = id;
    return id;
}

void Layer_ReleaseTileBlocks(CLayerOldTilemapElement* e)
{
    LayerTileBlock* block = e->blocks;
    while (block) {
        LayerTileBlock* next = block->next;
        *block = LayerTileBlock{};
        Pools().tileBlocks.Put(block);
        block = next;
    }
    e->blocks = nullptr;
    e->blockCount = 0;
}

void Layer_BuildTileBlocks(CLayerOldTilemapElement* e)
{
    LayerTileBlock* tail = nullptr;
    for (const RoomTileRecord& t : e->tiles) {
        if (!tail || tail->count == LAYER_TILE_BLOCK_SIZE) {
            LayerTileBlock* block = Pools().tileBlocks.Take();
            block->prev = tail;
            if (tail) {
                tail->next = block;
            } else {
                e->blocks = block;
            }
            tail = block;
            ++e->blockCount;
        }
        LayerOldTile& tile = tail->tiles[tail->count++];
        tile.spriteIndex = t.background;
        tile.sourceLeft = t.sourceX;
        tile.sourceTop = t.sourceY;
        tile.width = t.width;
        tile.height = t.height;
        tile.x = float(t.x);
        tile.y = float(t.y);
        tile.xScale = t.scaleX;
        tile.yScale = t.scaleY;
        tile.colour = t.colour & 0xFFFFFF;
        tile.alpha = float(t.colour >> 24) / 255.0f;
        tile.visible = 1;
    }
}
