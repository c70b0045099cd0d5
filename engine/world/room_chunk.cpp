// The ROOM reader: one room record per entry of the chunk's offset list,
// each with its legacy backgrounds, views, instance records and tile
// records; the header's room order and id counters, and the check that the
// order names rooms the chunk has. Every count and offset
// goes through the bounds-checked reader, and code indices are checked
// against the code entries, so bad data faults the chunk (the pass then
// refuses the file) instead of overrunning it or binding missing code.
#include <cmath>
#include <memory>
#include <string>

#include "engine/assets/background.h"
#include "engine/core/code.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/code_binding.h"
#include "engine/data/gen8.h"
#include "engine/graphics/camera_manager.h"
#include "engine/physics/physics_world.h"
#include "engine/world/layer.h"
#include "engine/world/room.h"

namespace {

constexpr int32_t kListSlots = 8; // backgrounds and views
constexpr uint8_t kPhysicsFormat = 6;
constexpr size_t kRecordSize = 48;

// A code index of the data file: -1 (none) or an entry of the CODE chunk.
bool CheckCodeIndex(ChunkReader& reader, int32_t index)
{
    if (index == -1 || (index >= 0 && index < Code_GetEntryCount())) return true;
    reader.Fail("code index outside the code entries");
    return false;
}

// A list {u32 count, count record offsets}: calls read(record reader, i).
template <typename F>
void ReadList(const ChunkReader& record, uint32_t offset, uint32_t maxCount, F read)
{
    ChunkReader list = record.At(offset);
    const uint32_t count = list.ReadU32();
    if (!list.CheckCount(count, 4)) return;
    if (count > maxCount) {
        list.Fail("too many entries in a room list");
        return;
    }
    for (uint32_t i = 0; i < count && !list.Failed(); ++i) {
        ChunkReader entry = list.At(list.ReadU32());
        read(entry, i);
    }
}

void ReadBackground(ChunkReader& r, RoomBackground* b, const CRoom& room)
{
    b->visible = r.ReadI32() != 0;
    b->foreground = r.ReadI32() != 0;
    b->index = r.ReadI32();
    b->x = float(r.ReadI32());
    b->y = float(r.ReadI32());
    b->htiled = r.ReadI32() != 0;
    b->vtiled = r.ReadI32() != 0;
    b->hspeed = float(r.ReadI32());
    b->vspeed = float(r.ReadI32());
    const bool stretch = r.ReadI32() != 0;
    b->xscale = 1.0f;
    b->yscale = 1.0f;
    b->blend = 0xFFFFFF;
    b->alpha = 1.0f;
    const CBackground* image = stretch ? Background_Get(b->index) : nullptr;
    if (image) {
        if (image->GetWidth() > 0) b->xscale = float(room.width) / float(image->GetWidth());
        if (image->GetHeight() > 0) b->yscale = float(room.height) / float(image->GetHeight());
    }
}

void ReadView(ChunkReader& r, RoomView* v)
{
    v->visible = r.ReadI32() != 0;
    v->xview = float(r.ReadI32());
    v->yview = float(r.ReadI32());
    v->wview = float(r.ReadI32());
    v->hview = float(r.ReadI32());
    v->xport = r.ReadI32();
    v->yport = r.ReadI32();
    v->wport = r.ReadI32();
    v->hport = r.ReadI32();
    v->hborder = r.ReadI32();
    v->vborder = r.ReadI32();
    v->hspeed = r.ReadI32();
    v->vspeed = r.ReadI32();
    v->object = r.ReadI32();
    v->angle = 0.0f;
    v->camera = -1;
    if (g_GameHeader.majorVersion >= 2) v->camera = Camera_CreateForRoomView(v);
}

void ReadInstance(ChunkReader& r, RoomInstanceRecord* out)
{
    if (!r.CheckCount(1, kRecordSize)) return;
    out->x = r.ReadI32();
    out->y = r.ReadI32();
    out->objectIndex = r.ReadI32();
    out->id = r.ReadI32();
    const int32_t creation = r.ReadI32();
    out->scaleX = r.ReadF32();
    out->scaleY = r.ReadF32();
    out->imageSpeed = r.ReadF32();
    out->imageIndex = r.ReadI32();
    out->colour = r.ReadU32();
    out->rotation = r.ReadF32();
    const int32_t preCreate = r.ReadI32();
    if (!CheckCodeIndex(r, creation) || !CheckCodeIndex(r, preCreate)) return;
    // Each code field becomes the number of a new code entry, which every
    // later copy of the room finds by number.
    out->creationCode = Code_Add(creation, false);
    out->preCreateCode = Code_Add(preCreate, false);
}

void ReadTile(ChunkReader& r, RoomTileRecord* out)
{
    if (!r.CheckCount(1, kRecordSize)) return;
    out->x = r.ReadI32();
    out->y = r.ReadI32();
    out->background = r.ReadI32();
    out->sourceX = r.ReadI32();
    out->sourceY = r.ReadI32();
    out->width = r.ReadI32();
    out->height = r.ReadI32();
    out->depth = r.ReadI32();
    out->id = r.ReadI32();
    out->scaleX = r.ReadF32();
    out->scaleY = r.ReadF32();
    out->colour = r.ReadU32();
}

// Whole numbers stored as floats, truncated toward zero; values outside
// int32 (or NaN) saturate instead of being undefined.
int32_t TruncatedGravity(float value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(value);
}

} // namespace

bool CRoom::LoadFromData(ChunkReader& record)
{
    SetName(record.ReadStringField());
    const char* text = record.ReadStringField();
    MemoryManager::Free(caption);
    caption = text ? String_Duplicate(text) : nullptr;
    width = record.ReadI32();
    height = record.ReadI32();
    speed = record.ReadI32();
    persistent = record.ReadU32() != 0;
    backgroundColour = record.ReadI32();
    showBackgroundColour = record.ReadU32() != 0;
    const int32_t code = record.ReadI32();
    const uint16_t flags = record.ReadU16();
    formatLevel = int16_t(record.ReadU16());
    viewsEnabled = (flags & 0x1) != 0;
    viewsSecondFlag = (flags & 0x2) != 0;
    clearDisplayBuffer = (flags & 0x4) == 0;
    const uint32_t backgroundList = record.ReadU32();
    const uint32_t viewList = record.ReadU32();
    const uint32_t instanceList = record.ReadU32();
    const uint32_t tileList = record.ReadU32();
    if (g_GameHeader.formatVersion >= kPhysicsFormat) {
        physicsEnabled = record.ReadU32() != 0;
        record.Skip(16);
        physicsGravityX = TruncatedGravity(record.ReadF32());
        physicsGravityY = TruncatedGravity(record.ReadF32());
        physicsPixelsToMetres = record.ReadF32();
    }
    if (formatLevel >= 2) {
        record.Seek(88);
        layerListOffset = record.ReadU32();
        if (formatLevel >= 3) sequenceListOffset = record.ReadU32();
    }
    if (!CheckCodeIndex(record, code)) return false;
    if (code != -1) creationCode = std::make_shared<CCode>(code, false);

    ReadList(record, backgroundList, kListSlots,
             [&](ChunkReader& r, uint32_t i) { ReadBackground(r, &backgrounds[i], *this); });
    ReadList(record, viewList, kListSlots, [&](ChunkReader& r, uint32_t i) { ReadView(r, &views[i]); });
    auto block = std::make_shared<RoomStoredData>();
    ReadList(record, instanceList, UINT32_MAX, [&](ChunkReader& r, uint32_t) {
        block->instances.emplace_back();
        ReadInstance(r, &block->instances.back());
    });
    ReadList(record, tileList, UINT32_MAX, [&](ChunkReader& r, uint32_t) {
        block->tiles.emplace_back();
        ReadTile(r, &block->tiles.back());
    });
    stored = std::move(block);
    ownsStoredData = false;
    if (record.Failed()) return false;

    if (physicsEnabled) physicsWorld = CPhysicsWorld::Create(*this);
    if (formatLevel >= 2) Room_ReadLayerList(this, record);
    return !record.Failed();
}

void Room_LoadChunk(ChunkReader& chunk)
{
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    for (uint32_t i = 0; i < count && !chunk.Failed(); ++i) {
        const uint32_t offset = chunk.ReadU32();
        if (offset == 0) {
            Room_SetTemplate(int32_t(i), nullptr);
            continue;
        }
        auto* room = new CRoom();
        Room_SetTemplate(int32_t(i), room);
        ChunkReader record = chunk.At(offset);
        room->LoadFromData(record);
    }
}

void Room_CheckOrder(ChunkReader& header)
{
    const std::vector<int32_t>& order = Room_GetOrder();
    const size_t at = Header_RoomOrderOffset(g_GameHeader.formatVersion);
    if (at <= header.Length()) header.Seek(at);
    if (order.empty()) {
        header.Fail("the room order is empty: there is no room to start");
        return;
    }
    for (int32_t room : order) {
        if (!Room_Exists(room)) {
            header.Fail("the room order names a room that has no ROOM record:", std::to_string(room).c_str());
            return;
        }
    }
}

void Room_LoadOrder(ChunkReader&)
{
    Room_SetOrder(g_GameHeader.roomOrder);
    Room_SetLastInstanceID(g_GameHeader.lastInstanceId);
    Room_SetLastTileID(g_GameHeader.lastTileId);
}
