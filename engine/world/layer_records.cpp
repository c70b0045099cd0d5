// The three roads by which layers reach a room: the ROOM chunk's layer list
// (read once at load, every offset and count checked), the copy of a room's
// layers into another room, and the saved-game layer record. Also the layer
// side of a room's instances (entering and leaving the room, carried across
// a room change, made on a layer).
#include <algorithm>
#include <cstring>

#include "engine/core/conversions.h"
#include "engine/core/memory_manager.h"
#include "engine/core/value_buffer.h"
#include "engine/world/instance.h"
#include "engine/data/chunk_reader.h"
#include "engine/world/instance_commands.h"
#include "engine/world/layer.h"

namespace {

// Stored layer types.
constexpr uint32_t kStoredBackground = 1;
constexpr uint32_t kStoredInstances = 2;
constexpr uint32_t kStoredAssets = 3;
constexpr uint32_t kStoredTiles = 4;

// A colour word: low 24 bits the blend colour, the high byte alpha.
void SplitColour(uint32_t word, uint32_t* blend, float* alpha)
{
    *blend = word & 0xFFFFFF;
    *alpha = float(word >> 24) / 255.0f;
}

void ReadBackgroundLayer(CRoom* room, CLayer* layer, ChunkReader& r)
{
    LayerBackgroundRecord b;
    b.visible = r.ReadU32() != 0;
    b.foreground = r.ReadU32() != 0;
    b.spriteIndex = r.ReadI32();
    b.htiled = r.ReadU32() != 0;
    b.vtiled = r.ReadU32() != 0;
    b.stretch = r.ReadU32() != 0;
    uint32_t blend = 0;
    SplitColour(r.ReadU32(), &blend, &b.alpha);
    b.blend = int32_t(blend);
    b.imageIndex = r.ReadF32();
    b.imageSpeed = r.ReadF32();
    b.speedType = r.ReadI32();
    if (r.Failed()) return;
    auto* e = static_cast<CLayerBackgroundElement*>(Layer_NewElement(LAYER_ELEMENT_BACKGROUND));
    *e->background = b;
    Layer_SetElementName(e, layer->name, !layer->ownsName);
    Layer_AddElement(room, layer, e, false);
}

void ReadInstanceLayer(CRoom* room, CLayer* layer, ChunkReader& r)
{
    const uint32_t count = r.ReadU32();
    if (!r.CheckCount(count, 4)) return;
    for (uint32_t i = 0; i < count; ++i) {
        auto* e = static_cast<CLayerInstanceElement*>(Layer_NewElement(LAYER_ELEMENT_INSTANCE));
        e->id = Layer_NextElementId();
        e->instanceId = r.ReadI32();
        Layer_InsertElement(room, layer, e, false);
    }
}

// A list of record offsets (count, then offsets) at list's position;
// read(record) per entry. An offset 0 faults with zeroMessage.
template <typename Read> void ReadRecords(ChunkReader& list, const char* zeroMessage, Read read)
{
    const uint32_t count = list.ReadU32();
    if (!list.CheckCount(count, 4)) return;
    for (uint32_t i = 0; i < count && !list.Failed(); ++i) {
        const uint32_t offset = list.ReadU32();
        if (offset == 0) {
            list.Fail(zeroMessage);
            return;
        }
        ChunkReader record = list.At(offset);
        read(record);
    }
}

// The element record list at listOffset (none when 0).
template <typename Read> void ReadRecordList(ChunkReader& r, uint32_t listOffset, Read read)
{
    if (listOffset == 0 || r.Failed()) return;
    ChunkReader list = r.At(listOffset);
    ReadRecords(list, "layer element record offset 0", read);
}

void ReadAssetLayer(CRoom* room, CLayer* layer, ChunkReader& r)
{
    const uint32_t tiles = r.ReadU32();
    const uint32_t sprites = r.ReadU32();
    const uint32_t sequences = r.ReadU32();
    ReadRecordList(r, tiles, [&](ChunkReader& t) {
        CLayerTileElement tile;
        tile.visible = true;
        tile.x = float(t.ReadI32());
        tile.y = float(t.ReadI32());
        tile.spriteIndex = t.ReadI32();
        tile.sourceLeft = t.ReadI32();
        tile.sourceTop = t.ReadI32();
        tile.width = t.ReadI32();
        tile.height = t.ReadI32();
        t.Skip(8); // two words the layers do not use
        tile.xScale = t.ReadF32();
        tile.yScale = t.ReadF32();
        SplitColour(t.ReadU32(), &tile.blend, &tile.alpha);
        if (t.Failed()) return;
        auto* e = static_cast<CLayerTileElement*>(Layer_NewElement(LAYER_ELEMENT_TILE));
        *e = tile;
        Layer_AddElement(room, layer, e, false);
    });
    ReadRecordList(r, sprites, [&](ChunkReader& s) {
        const char* name = s.ReadStringField();
        CLayerSpriteElement sprite;
        sprite.spriteIndex = s.ReadI32();
        sprite.x = float(s.ReadI32());
        sprite.y = float(s.ReadI32());
        sprite.xScale = s.ReadF32();
        sprite.yScale = s.ReadF32();
        SplitColour(s.ReadU32(), &sprite.blend, &sprite.alpha);
        sprite.imageSpeed = s.ReadF32();
        sprite.speedType = s.ReadI32();
        sprite.imageIndex = s.ReadF32();
        sprite.sequencePosition = sprite.imageIndex;
        sprite.angle = s.ReadF32();
        if (s.Failed()) return;
        auto* e = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
        *e = sprite;
        Layer_SetElementName(e, name, true);
        e->id = Layer_NextElementId();
        Layer_InsertElement(room, layer, e, false);
    });
    ReadRecordList(r, sequences, [&](ChunkReader& s) {
        const char* name = s.ReadStringField();
        CLayerSequenceElement sequence;
        sequence.sequenceIndex = s.ReadI32();
        sequence.x = float(s.ReadI32());
        sequence.y = float(s.ReadI32());
        sequence.xScale = s.ReadF32();
        sequence.yScale = s.ReadF32();
        SplitColour(s.ReadU32(), &sequence.blend, &sequence.alpha);
        sequence.speedScale = s.ReadF32();
        sequence.speedType = s.ReadI32();
        sequence.headPosition = s.ReadF32();
        sequence.angle = s.ReadF32();
        if (s.Failed()) return;
        auto* e = static_cast<CLayerSequenceElement*>(Layer_NewElement(LAYER_ELEMENT_SEQUENCE));
        *e = sequence;
        Layer_SetElementName(e, name, true);
        e->id = Layer_NextElementId();
        Layer_InsertElement(room, layer, e, false);
    });
}

void ReadTileLayer(CRoom* room, CLayer* layer, ChunkReader& r)
{
    const int32_t tileSet = r.ReadI32();
    const int32_t width = r.ReadI32();
    const int32_t height = r.ReadI32();
    if (r.Failed()) return;
    if (width < 0 || height < 0) {
        r.Fail("negative tilemap size");
        return;
    }
    const uint64_t cells = uint64_t(width) * uint64_t(height);
    if (!r.CheckCount(cells, 4)) return;
    auto* e = static_cast<CLayerTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_TILEMAP));
    e->tileSet = tileSet;
    e->width = width;
    e->height = height;
    uint8_t* data = r.Data();
    if (cells == 0) {
        e->cells = nullptr;
    } else if (reinterpret_cast<uintptr_t>(data) % alignof(uint32_t) == 0) {
        // Used in place: the words stay inside the data file.
        e->cells = reinterpret_cast<uint32_t*>(data);
    } else {
        // A misaligned record cannot be read as words in place.
        e->cells = new uint32_t[cells];
        std::memcpy(e->cells, data, cells * 4);
        e->ownsCells = true;
    }
    r.Skip(size_t(cells) * 4);
    Layer_SetElementName(e, layer->name, !layer->ownsName);
    Layer_AddElement(room, layer, e, false);
}

void ReadLayerRecord(CRoom* room, ChunkReader& r)
{
    const char* name = r.ReadStringField();
    const int32_t id = r.ReadI32();
    const uint32_t type = r.ReadU32();
    const int32_t depth = r.ReadI32();
    const float xOffset = r.ReadF32();
    const float yOffset = r.ReadF32();
    const float hSpeed = r.ReadF32();
    const float vSpeed = r.ReadF32();
    const bool visible = r.ReadU32() != 0;
    if (r.Failed()) return;

    CLayer* layer = Layer_TakeRecord();
    Layer_SetName(layer, name, true);
    layer->id = id;
    layer->depth = depth;
    layer->xOffset = xOffset;
    layer->yOffset = yOffset;
    layer->hSpeed = hSpeed;
    layer->vSpeed = vSpeed;
    layer->visible = visible;
    switch (type) {
    case kStoredBackground: ReadBackgroundLayer(room, layer, r); break;
    case kStoredInstances: ReadInstanceLayer(room, layer, r); break;
    case kStoredAssets: ReadAssetLayer(room, layer, r); break;
    case kStoredTiles: ReadTileLayer(room, layer, r); break;
    default: break; // a layer without elements
    }
    // Inserted even after a fault, so that the room's release frees it.
    Layer_InsertByDepth(room, layer);
    Layer_NoteLoadedId(id);
}

// Copies source's own fields into a fresh element e of its kind; e keeps
// its pooled header (kind, links, id, name).
template <typename Element>
Element* CopyFields(Element* e, const CLayerElement* source)
{
    const CLayerElement head = *e;
    *e = *static_cast<const Element*>(source);
    static_cast<CLayerElement&>(*e) = head;
    return e;
}

CLayerElement* CopyElement(const CLayerElement* source)
{
    CLayerElement* copy = nullptr;
    switch (source->kind) {
    case LAYER_ELEMENT_BACKGROUND: {
        const auto* s = static_cast<const CLayerBackgroundElement*>(source);
        if (!s->background) return nullptr;
        auto* e = static_cast<CLayerBackgroundElement*>(Layer_NewElement(LAYER_ELEMENT_BACKGROUND));
        *e->background = *s->background;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* e = static_cast<CLayerInstanceElement*>(Layer_NewElement(LAYER_ELEMENT_INSTANCE));
        e->instanceId = static_cast<const CLayerInstanceElement*>(source)->instanceId;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_OLD_TILEMAP: {
        const auto* s = static_cast<const CLayerOldTilemapElement*>(source);
        auto* e = static_cast<CLayerOldTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_OLD_TILEMAP));
        e->tiles = s->tiles;
        Layer_CopyTileBlocks(e, s);
        e->bound = e->blocks ? 1 : 0;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_SPRITE: {
        auto* e = CopyFields(static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE)), source);
        e->sequencePosition = e->imageIndex;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        const auto* s = static_cast<const CLayerTilemapElement*>(source);
        auto* e = static_cast<CLayerTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_TILEMAP));
        e->tileSet = s->tileSet;
        e->x = s->x;
        e->y = s->y;
        e->frame = s->frame;
        const size_t cells = s->cells ? size_t(s->width) * size_t(s->height) : 0;
        e->width = s->width;
        e->height = s->height;
        if (cells) {
            e->cells = new uint32_t[cells];
            std::memcpy(e->cells, s->cells, cells * 4);
            e->ownsCells = true;
        }
        copy = e;
        break;
    }
    case LAYER_ELEMENT_PARTICLE_SYSTEM: {
        auto* e = Layer_NewParticleSystemElement();
        e->systemId = static_cast<const CLayerParticleElement*>(source)->systemId;
        copy = e;
        break;
    }
    case LAYER_ELEMENT_TILE: {
        copy = CopyFields(static_cast<CLayerTileElement*>(Layer_NewElement(LAYER_ELEMENT_TILE)), source);
        break;
    }
    case LAYER_ELEMENT_SEQUENCE: {
        auto* e = CopyFields(Layer_NewSequenceElement(), source);
        e->overrides = 0;
        copy = e;
        break;
    }
    default: return nullptr;
    }
    copy->id = source->id;
    Layer_SetElementName(copy, source->name, !source->ownsName);
    return copy;
}

} // namespace

void Room_LoadLayers(CRoom* room, ChunkReader& list)
{
    Layer_InitPools();
    if (!room || list.Failed()) return;
    ReadRecords(list, "layer record offset 0", [room](ChunkReader& record) { ReadLayerRecord(room, record); });
}

void Room_CopyLayers(CRoom* destination, const CRoom* source)
{
    if (!destination || !source || destination == source) return;
    Room_FreeLayers(destination);
    const RoomLayers* from = Room_GetLayers(source);
    if (!from) return;
    RoomLayers& to = Room_Layers(destination);
    for (const CLayer* s = from->first; s; s = s->next) {
        CLayer* layer = Layer_TakeRecord();
        layer->id = s->id;
        layer->depth = s->depth;
        layer->xOffset = s->xOffset;
        layer->yOffset = s->yOffset;
        layer->hSpeed = s->hSpeed;
        layer->vSpeed = s->vSpeed;
        layer->visible = s->visible;
        layer->shader = s->shader;
        Layer_SetBeginScript(layer, s->beginScript);
        Layer_SetEndScript(layer, s->endScript);
        if (Layer_IsScript(s->beginScript) || Layer_IsScript(s->endScript)) Layer_GetScriptInstance();
        Layer_SetName(layer, s->name, !s->ownsName);
        // Appended in the source's order, so the copy draws as its source does.
        layer->prev = to.last;
        if (to.last) {
            to.last->next = layer;
        } else {
            to.first = layer;
        }
        to.last = layer;
        ++to.count;
        to.layerIds[layer->id] = layer;
        for (const CLayerElement* e = s->elements.first; e; e = e->next) {
            CLayerElement* copy = CopyElement(e);
            if (copy) Layer_InsertElement(destination, layer, copy, true);
        }
    }
}

// ---- Saved games ------------------------------------------------------------------

namespace {

// A saved count; a negative one counts as none.
int32_t ReadCount(IBuffer* buffer)
{
    return std::max(Buffer_ReadS32(buffer), 0);
}

int32_t SavedScript(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return Real_TruncateToInt32(value.val);
    case VALUE_INT32: return value.v32;
    case VALUE_INT64: return int32_t(value.v64);
    default: return -1; // methods are not saved
    }
}

// Cells of a restored tilemap are bounded so that a damaged buffer cannot
// ask for gigabytes (16M cells is 64 MiB).
constexpr uint64_t kMaxSavedCells = uint64_t(1) << 24;

void AddSavedElement(CRoom* room, CLayer* layer, CLayerElement* e, bool bind)
{
    e->id = Layer_NextElementId();
    Layer_InsertElement(room, layer, e, false);
    if (bind && room == g_RunRoom) Layer_BindElement(room, layer, e);
}

} // namespace

void Layer_ReadSaved(CRoom* room, IBuffer* buffer)
{
    if (!room || !buffer) return;
    Layer_InitPools();
    CLayer* layer = Layer_TakeRecord();
    layer->id = Buffer_ReadS32(buffer);
    char* name = buffer->ReadString();
    Layer_SetName(layer, name, false);
    MemoryManager::Free(name);
    layer->depth = Buffer_ReadS32(buffer);
    layer->xOffset = Buffer_ReadF32(buffer);
    layer->yOffset = Buffer_ReadF32(buffer);
    layer->hSpeed = Buffer_ReadF32(buffer);
    layer->vSpeed = Buffer_ReadF32(buffer);
    layer->visible = Buffer_ReadS32(buffer) != 0;
    layer->dynamic = Buffer_ReadS32(buffer) != 0;
    RValue begin(Buffer_ReadS32(buffer));
    RValue end(Buffer_ReadS32(buffer));
    Layer_SetBeginScript(layer, begin);
    Layer_SetEndScript(layer, end);
    if (Layer_IsScript(begin) || Layer_IsScript(end)) Layer_GetScriptInstance();
    layer->shader = Buffer_ReadS32(buffer);
    Layer_InsertByDepth(room, layer);

    for (int32_t n = ReadCount(buffer); n > 0; --n) {
        auto* e = static_cast<CLayerBackgroundElement*>(Layer_NewElement(LAYER_ELEMENT_BACKGROUND));
        LayerBackgroundRecord& b = *e->background;
        b.visible = Buffer_ReadS32(buffer) != 0;
        b.foreground = Buffer_ReadS32(buffer) != 0;
        b.spriteIndex = Buffer_ReadS32(buffer);
        b.htiled = Buffer_ReadS32(buffer) != 0;
        b.vtiled = Buffer_ReadS32(buffer) != 0;
        b.xScale = Buffer_ReadF32(buffer);
        b.yScale = Buffer_ReadF32(buffer);
        b.stretch = Buffer_ReadS32(buffer) != 0;
        b.blend = Buffer_ReadS32(buffer);
        b.alpha = Buffer_ReadF32(buffer);
        b.imageIndex = Buffer_ReadF32(buffer);
        b.imageSpeed = Buffer_ReadF32(buffer);
        b.speedType = Buffer_ReadS32(buffer);
        AddSavedElement(room, layer, e, true);
    }
    for (int32_t n = ReadCount(buffer); n > 0; --n) {
        auto* e = static_cast<CLayerTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_TILEMAP));
        e->tileSet = Buffer_ReadS32(buffer);
        char* mapName = buffer->ReadString();
        Layer_SetElementName(e, mapName, false);
        MemoryManager::Free(mapName);
        e->x = Buffer_ReadF32(buffer);
        e->y = Buffer_ReadF32(buffer);
        const int32_t width = Buffer_ReadS32(buffer);
        const int32_t height = Buffer_ReadS32(buffer);
        e->frame = Buffer_ReadF32(buffer);
        const uint64_t cells = width > 0 && height > 0 ? uint64_t(width) * uint64_t(height) : 0;
        if (cells > kMaxSavedCells) {
            // Damaged record: the rest of the buffer cannot be trusted.
            Layer_ReleaseElement(e);
            return;
        }
        e->width = cells ? width : 0;
        e->height = cells ? height : 0;
        if (cells) {
            e->cells = new uint32_t[cells];
            e->ownsCells = true;
            for (uint64_t i = 0; i < cells; ++i) e->cells[i] = Buffer_ReadU32(buffer);
        }
        e->mask = Buffer_ReadU32(buffer);
        AddSavedElement(room, layer, e, true);
    }
    for (int32_t n = ReadCount(buffer); n > 0; --n) {
        auto* e = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
        e->spriteIndex = Buffer_ReadS32(buffer);
        e->imageSpeed = Buffer_ReadF32(buffer);
        e->speedType = Buffer_ReadS32(buffer);
        e->xScale = Buffer_ReadF32(buffer);
        e->yScale = Buffer_ReadF32(buffer);
        e->angle = Buffer_ReadF32(buffer);
        e->blend = uint32_t(Buffer_ReadS32(buffer));
        e->alpha = Buffer_ReadF32(buffer);
        e->x = Buffer_ReadF32(buffer);
        e->y = Buffer_ReadF32(buffer);
        AddSavedElement(room, layer, e, true);
    }
    for (int32_t n = ReadCount(buffer); n > 0; --n) {
        auto* e = static_cast<CLayerTileElement*>(Layer_NewElement(LAYER_ELEMENT_TILE));
        e->visible = Buffer_ReadS32(buffer) != 0;
        e->spriteIndex = Buffer_ReadS32(buffer);
        e->x = Buffer_ReadF32(buffer);
        e->y = Buffer_ReadF32(buffer);
        e->width = Buffer_ReadS32(buffer);
        e->height = Buffer_ReadS32(buffer);
        e->xScale = Buffer_ReadF32(buffer);
        e->yScale = Buffer_ReadF32(buffer);
        e->angle = Buffer_ReadF32(buffer);
        e->blend = Buffer_ReadU32(buffer);
        e->alpha = Buffer_ReadF32(buffer);
        e->sourceLeft = Buffer_ReadS32(buffer);
        e->sourceTop = Buffer_ReadS32(buffer);
        AddSavedElement(room, layer, e, false);
    }
}

void Layer_WriteSaved(const CLayer* layer, IBuffer* buffer)
{
    if (!layer || !buffer) return;
    Buffer_WriteS32(buffer, layer->id);
    buffer->WriteString(layer->name);
    Buffer_WriteS32(buffer, layer->depth);
    for (float v : {layer->xOffset, layer->yOffset, layer->hSpeed, layer->vSpeed}) Buffer_WriteF32(buffer, v);
    Buffer_WriteS32(buffer, layer->visible ? 1 : 0);
    Buffer_WriteS32(buffer, layer->dynamic ? 1 : 0);
    Buffer_WriteS32(buffer, SavedScript(layer->beginScript));
    Buffer_WriteS32(buffer, SavedScript(layer->endScript));
    Buffer_WriteS32(buffer, layer->shader);

    auto count = [&](uint32_t kind) {
        int32_t n = 0;
        for (const CLayerElement* e = layer->elements.first; e; e = e->next) n += e->kind == kind;
        Buffer_WriteS32(buffer, n);
    };
    count(LAYER_ELEMENT_BACKGROUND);
    for (const CLayerElement* el = layer->elements.first; el; el = el->next) {
        if (el->kind != LAYER_ELEMENT_BACKGROUND) continue;
        const auto* e = static_cast<const CLayerBackgroundElement*>(el);
        const LayerBackgroundRecord b = e->background ? *e->background : LayerBackgroundRecord{};
        Buffer_WriteS32(buffer, b.visible);
        Buffer_WriteS32(buffer, b.foreground);
        Buffer_WriteS32(buffer, b.spriteIndex);
        Buffer_WriteS32(buffer, b.htiled);
        Buffer_WriteS32(buffer, b.vtiled);
        Buffer_WriteF32(buffer, b.xScale);
        Buffer_WriteF32(buffer, b.yScale);
        Buffer_WriteS32(buffer, b.stretch);
        Buffer_WriteS32(buffer, b.blend);
        Buffer_WriteF32(buffer, b.alpha);
        Buffer_WriteF32(buffer, b.imageIndex);
        Buffer_WriteF32(buffer, b.imageSpeed);
        Buffer_WriteS32(buffer, b.speedType);
    }
    count(LAYER_ELEMENT_TILEMAP);
    for (const CLayerElement* el = layer->elements.first; el; el = el->next) {
        if (el->kind != LAYER_ELEMENT_TILEMAP) continue;
        const auto* e = static_cast<const CLayerTilemapElement*>(el);
        Buffer_WriteS32(buffer, e->tileSet);
        buffer->WriteString(e->name);
        Buffer_WriteF32(buffer, e->x);
        Buffer_WriteF32(buffer, e->y);
        const bool hasCells = e->cells != nullptr;
        Buffer_WriteS32(buffer, hasCells ? e->width : 0);
        Buffer_WriteS32(buffer, hasCells ? e->height : 0);
        Buffer_WriteF32(buffer, e->frame);
        if (hasCells) {
            const size_t cells = size_t(e->width) * size_t(e->height);
            for (size_t i = 0; i < cells; ++i) Buffer_WriteU32(buffer, e->cells[i]);
        }
        Buffer_WriteU32(buffer, e->mask);
    }
    count(LAYER_ELEMENT_SPRITE);
    for (const CLayerElement* el = layer->elements.first; el; el = el->next) {
        if (el->kind != LAYER_ELEMENT_SPRITE) continue;
        const auto* e = static_cast<const CLayerSpriteElement*>(el);
        Buffer_WriteS32(buffer, e->spriteIndex);
        Buffer_WriteF32(buffer, e->imageSpeed);
        Buffer_WriteS32(buffer, e->speedType);
        Buffer_WriteF32(buffer, e->xScale);
        Buffer_WriteF32(buffer, e->yScale);
        Buffer_WriteF32(buffer, e->angle);
        Buffer_WriteS32(buffer, int32_t(e->blend));
        Buffer_WriteF32(buffer, e->alpha);
        Buffer_WriteF32(buffer, e->x);
        Buffer_WriteF32(buffer, e->y);
    }
    count(LAYER_ELEMENT_TILE);
    for (const CLayerElement* el = layer->elements.first; el; el = el->next) {
        if (el->kind != LAYER_ELEMENT_TILE) continue;
        const auto* e = static_cast<const CLayerTileElement*>(el);
        Buffer_WriteS32(buffer, e->visible);
        Buffer_WriteS32(buffer, e->spriteIndex);
        Buffer_WriteF32(buffer, e->x);
        Buffer_WriteF32(buffer, e->y);
        Buffer_WriteS32(buffer, e->width);
        Buffer_WriteS32(buffer, e->height);
        Buffer_WriteF32(buffer, e->xScale);
        Buffer_WriteF32(buffer, e->yScale);
        Buffer_WriteF32(buffer, e->angle);
        Buffer_WriteU32(buffer, e->blend);
        Buffer_WriteF32(buffer, e->alpha);
        Buffer_WriteS32(buffer, e->sourceLeft);
        Buffer_WriteS32(buffer, e->sourceTop);
    }
}

// ---- Rooms and instances ---------------------------------------------------------

void Room_ReadLayerList(CRoom* room, ChunkReader& record)
{
    if (room->layerListOffset == 0) return;
    ChunkReader list = record.At(room->layerListOffset);
    Room_LoadLayers(room, list);
}

void Layer_EnterInstance(CRoom* room, CInstance* instance)
{
    if (instance->instanceFlags & INSTFLAG_ON_LAYER) {
        Layer_PlaceInstanceElement(room, instance);
    } else {
        Layer_AddInstance(room, instance);
    }
}

void Layer_LeaveInstance(CRoom* room, CInstance* instance)
{
    const int32_t layerId = instance->layerId;
    Layer_RemoveInstance(room, instance);
    instance->layerId = layerId;
}

const char* Layer_CarriedLayerName(CRoom* room, CInstance* instance)
{
    if (!(instance->instanceFlags & INSTFLAG_ON_LAYER)) return nullptr;
    const CLayer* layer = Layer_FindByID(room, instance->layerId);
    if (!layer || layer->dynamic) return nullptr;
    return layer->name ? layer->name : "";
}

void Layer_PlaceCarried(CRoom* room, CInstance* instance, const char* layerName)
{
    if (!Layer_SystemActive()) return;
    CLayer* layer = nullptr;
    if (layerName) {
        layer = Layer_FindByName(room, layerName);
        if (!layer) layer = Layer_New(room, Real_TruncateToInt32(instance->depth), layerName);
    }
    instance->layerId = layer ? layer->id : -1;
    Layer_AddInstance(room, instance);
    if (layer) instance->depth = float(layer->depth);
}

CInstance* Layer_CreateInstance(CRoom* room, float x, float y, CLayer* layer, int32_t objectIndex)
{
    CInstance* instance = room->CreateInstanceAtDepth(x, y, layer->depth, objectIndex);
    if (!instance || !Layer_SystemActive()) return instance;
    Layer_RemoveInstance(room, instance);
    instance->layerId = layer->id;
    Layer_InsertInstance(room, layer, instance);
    return instance;
}
