#include "engine/world/room.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/core/code.h"
#include "engine/core/engine_services.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"
#include "engine/graphics/camera_manager.h"
#include "engine/physics/physics_world.h"
#include "engine/world/collision_tree.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/instance.h"
#include "engine/world/instance_run_lists.h"
#include "engine/world/layer.h"
#include "engine/world/object_def.h"

CRoom* g_RunRoom = nullptr;

namespace {

constexpr uint32_t kDefaultBackgroundColour = 0xC0C0C0;
constexpr int32_t kDefaultWidth = 640;
constexpr int32_t kDefaultHeight = 480;
constexpr int32_t kDefaultSpeed = 30;
constexpr size_t kTileCapacityStep = 10;

struct RoomTables {
    std::vector<CRoom*> templates;
    std::vector<CRoom*> running;
    std::vector<int32_t> order;
    int32_t lastInstanceId = 100000;
    int32_t lastTileId = 10000000;
};

RoomTables g_Tables;

} // namespace

void Instance_RemoveFromIdMap(CInstance* instance)
{
    CHash<CInstance>& map = Instance_GetIdMap();
    auto& bucket = map.buckets[instance->id & map.mask];
    for (auto* n = bucket.head; n; n = n->next) {
        if (n->value != instance) continue;
        if (n->prev) {
            n->prev->next = n->next;
        } else {
            bucket.head = n->next;
        }
        if (n->next) {
            n->next->prev = n->prev;
        } else {
            bucket.tail = n->prev;
        }
        MemoryManager::Free(n);
        --map.count;
        return;
    }
}

namespace {

void ListAppend(InstanceList* list, CInstance* instance)
{
    InstanceList_Changed(list);
    instance->roomPrev = list->tail;
    instance->roomNext = nullptr;
    if (list->tail) {
        list->tail->roomNext = instance;
    } else {
        list->head = instance;
    }
    list->tail = instance;
    ++list->count;
}

void FreeInstance(CInstance* instance)
{
    delete instance;
    --g_InstanceLiveCount;
}

bool NewBehaviour()
{
    return g_GameHeader.majorVersion >= 2;
}

bool Contains(std::span<CInstance* const> list, const CInstance* instance)
{
    return std::find(list.begin(), list.end(), instance) != list.end();
}

// The instance is its own other.
void RunEvent(CInstance* instance, int32_t type, int32_t subtype)
{
    PerformEvent(instance, instance, type, subtype);
}

// Appends a slot named "__newroom<index>" holding room.
int32_t AppendNamedRoom(CRoom* room)
{
    const int32_t index = int32_t(g_Tables.templates.size());
    char name[32];
    std::snprintf(name, sizeof(name), "__newroom%d", index);
    room->SetName(name);
    g_Tables.templates.push_back(room);
    return index;
}

} // namespace

// ---- CRoom --------------------------------------------------------------------

CRoom::CRoom()
{
    SetDefaults();
}

CRoom::~CRoom()
{
    FreeOwned();
    std::free(name);
}

CRoom::CRoom(CRoom&& other) noexcept
{
    SetDefaults();
    *this = std::move(other);
}

CRoom& CRoom::operator=(CRoom&& other) noexcept
{
    if (&other == this) return *this;
    FreeOwned();
    std::free(name);
    static_cast<RoomSettings&>(*this) = static_cast<const RoomSettings&>(other);
    other.caption = nullptr;
    name = std::exchange(other.name, nullptr);
    viewsSecondFlag = other.viewsSecondFlag;
    clearDisplayBuffer = other.clearDisplayBuffer;
    formatLevel = other.formatLevel;
    layerListOffset = other.layerListOffset;
    sequenceListOffset = other.sequenceListOffset;
    creationCode = std::move(other.creationCode);
    physicsEnabled = other.physicsEnabled;
    physicsGravityX = other.physicsGravityX;
    physicsGravityY = other.physicsGravityY;
    physicsPixelsToMetres = other.physicsPixelsToMetres;
    physicsWorld = std::exchange(other.physicsWorld, nullptr);
    layers = std::exchange(other.layers, nullptr);
    stored = std::move(other.stored);
    ownsStoredData = std::exchange(other.ownsStoredData, false);
    tiles = std::move(other.tiles);
    createdIds = std::move(other.createdIds);
    activeInstances = std::exchange(other.activeInstances, InstanceList{});
    deactivatedInstances = std::exchange(other.deactivatedInstances, InstanceList{});
    other.tiles.clear();
    other.createdIds.clear();
    other.SetDefaults();
    return *this;
}

void CRoom::SetDefaults()
{
    width = kDefaultWidth;
    height = kDefaultHeight;
    speed = kDefaultSpeed;
    persistent = false;
    backgroundColour = int32_t(kDefaultBackgroundColour);
    showBackgroundColour = true;
    for (RoomBackground& b : backgrounds) {
        b = RoomBackground{};
        b.htiled = true;
        b.vtiled = true;
    }
    viewsEnabled = false;
    viewsSecondFlag = false;
    clearDisplayBuffer = true;
    for (RoomView& v : views) {
        v = RoomView{};
        v.wview = float(kDefaultWidth);
        v.hview = float(kDefaultHeight);
        v.wport = kDefaultWidth;
        v.hport = kDefaultHeight;
        v.hborder = 32;
        v.vborder = 32;
        v.hspeed = -1;
        v.vspeed = -1;
    }
    formatLevel = 0;
    layerListOffset = 0;
    sequenceListOffset = 0;
    physicsEnabled = false;
    physicsGravityX = 0;
    physicsGravityY = 0;
    physicsPixelsToMetres = 0.1f;
}

void CRoom::FreeOwned()
{
    MemoryManager::Free(caption);
    caption = nullptr;
    creationCode.reset();
    CPhysicsWorld::Free(physicsWorld);
    physicsWorld = nullptr;
    Room_FreeLayers(this);
    tiles.clear();
    createdIds.clear();
    stored.reset();
    ownsStoredData = false;
}

void CRoom::Reset()
{
    FreeActiveInstances();
    FreeDeactivatedInstances();
    FreeOwned();
    if (this == g_RunRoom) Collision_FreeRoom();
    SetDefaults();
}

void CRoom::CopyFrom(const CRoom& source, bool resetFirst, bool createInstances, std::span<CInstance* const> carried)
{
    if (&source == this) return;
    if (resetFirst) Reset();

    MemoryManager::Free(caption);
    caption = source.caption ? String_Duplicate(source.caption) : nullptr;
    width = source.width;
    height = source.height;
    speed = source.speed;
    persistent = source.persistent;
    backgroundColour = source.backgroundColour;
    showBackgroundColour = source.showBackgroundColour;
    creationCode = source.creationCode;
    physicsEnabled = source.physicsEnabled;
    physicsGravityX = source.physicsGravityX;
    physicsGravityY = source.physicsGravityY;
    physicsPixelsToMetres = source.physicsPixelsToMetres;
    std::copy(std::begin(source.backgrounds), std::end(source.backgrounds), std::begin(backgrounds));
    viewsEnabled = source.viewsEnabled;
    viewsSecondFlag = source.viewsSecondFlag;
    clearDisplayBuffer = source.clearDisplayBuffer;
    std::copy(std::begin(source.views), std::end(source.views), std::begin(views));
    if (NewBehaviour()) {
        for (RoomView& v : views) {
            if (v.camera == -1) continue;
            v.camera = Camera_CloneForRoom(v.camera);
        }
    }
    formatLevel = source.formatLevel;
    layerListOffset = source.layerListOffset;
    sequenceListOffset = source.sequenceListOffset;
    CPhysicsWorld::Free(physicsWorld);
    physicsWorld = source.physicsWorld ? source.physicsWorld->Clone() : nullptr;
    Room_CopyLayers(this, &source);

    if (ownsStoredData) {
        stored = source.stored ? std::make_shared<const RoomStoredData>(*source.stored)
                               : std::make_shared<const RoomStoredData>();
    } else {
        stored = source.stored;
    }

    if (createInstances && source.stored) {
        createdIds.clear();
        for (const RoomInstanceRecord& record : source.stored->instances) {
            if (record.objectIndex < 0) continue;
            const bool isCarried = std::any_of(carried.begin(), carried.end(),
                                               [&](const CInstance* c) { return c->id == record.id; });
            if (isCarried) continue;
            auto* instance = new CInstance(float(record.x), float(record.y), record.id, record.objectIndex, true);
            instance->creationCode = Code_Get(record.creationCode);
            instance->preCreateCode = Code_Get(record.preCreateCode);
            instance->imageXScale = record.scaleX;
            instance->imageYScale = record.scaleY;
            instance->imageSpeed = record.imageSpeed;
            instance->imageIndex = float(record.imageIndex);
            instance->imageBlend = record.colour & 0xFFFFFFu;
            instance->imageAlpha = float(record.colour >> 24) / 255.0f;
            instance->imageAngle = 0.0f;
            instance->UpdatePlainTransform();
            instance->SetImageAngle(record.rotation);
            if (physicsWorld) instance->RecreatePhysicsBody(this);
            ++g_InstanceLiveCount;
            EnterRoom(instance);
            createdIds.push_back(instance->id);
        }
    }

    if (createInstances && source.stored) {
        tiles.clear();
        tiles.reserve(source.stored->tiles.size());
        for (const RoomTileRecord& r : source.stored->tiles) {
            RoomTile t;
            t.x = float(r.x);
            t.y = float(r.y);
            t.background = r.background;
            t.sourceX = r.sourceX;
            t.sourceY = r.sourceY;
            t.width = r.width;
            t.height = r.height;
            t.depth = float(r.depth);
            t.id = r.id;
            t.scaleX = r.scaleX;
            t.scaleY = r.scaleY;
            t.blend = r.colour & 0xFFFFFFu;
            t.alpha = float(r.colour >> 24) / 255.0f;
            t.visible = true;
            tiles.push_back(t);
        }
    } else if (!ownsStoredData) {
        tiles = source.tiles;
    }

    // Live instances of the source (only a room given instances by
    // room_assign has any) are duplicated with their whole state.
    auto duplicate = [&](CInstance* original, bool deactivated) {
        auto* copy = new CInstance(original->x, original->y, original->id, Object_GetInternalIndex(), false);
        copy->Copy(original, !deactivated);
        ++g_InstanceLiveCount;
        if (deactivated) {
            ListAppend(&deactivatedInstances, copy);
            copy->instanceFlags |= INSTFLAG_IN_DEACTIVATED_LIST;
        } else {
            Room_AddActiveInstance(&activeInstances, copy);
        }
        Instance_GetIdMap().Insert(copy->id, copy);
    };
    for (CInstance* i = source.activeInstances.head; i; i = i->roomNext) duplicate(i, false);
    for (CInstance* i = source.deactivatedInstances.head; i; i = i->roomNext) duplicate(i, true);
}

void CRoom::EnterRoom(CInstance* instance)
{
    Layer_EnterInstance(this, instance);
    Room_AddActiveInstance(&activeInstances, instance);
    Instance_GetIdMap().Insert(instance->id, instance);
    Collision_Enqueue(instance);
}

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t objectIndex)
{
    auto* instance = new CInstance(x, y, ++g_Tables.lastInstanceId, objectIndex, true);
    instance->depth = float(depth);
    if (physicsWorld) instance->RecreatePhysicsBody(this);
    ++g_InstanceLiveCount;
    EnterRoom(instance);
    Object_MarkAncestorCollision(instance->objectDef);
    return instance;
}

void CRoom::AddInstance(CInstance* instance)
{
    EnterRoom(instance);
}

void CRoom::Unlink(CInstance* instance)
{
    if (instance->instanceFlags & INSTFLAG_IN_DEACTIVATED_LIST) {
        RemoveDeactivatedInstance(instance);
    } else {
        Room_RemoveActiveInstance(&activeInstances, instance);
    }
}

void CRoom::RemoveInstance(CInstance* instance)
{
    Layer_LeaveInstance(this, instance);
    Instance_RemoveFromIdMap(instance);
    Object_RemoveInstance(instance->previousObjectDef, instance);
    Object_RemoveInstance(instance->objectDef, instance);
    Collision_Remove(instance);
    Unlink(instance);
}

void CRoom::DestroyInstance(CInstance* instance)
{
    RemoveInstance(instance);
    FreeInstance(instance);
}

void CRoom::DeleteMarkedInstances()
{
    int32_t& marked = g_InstanceRunLists.markedForDeletion;
    if (marked > COLLISION_REBUILD_THRESHOLD) Collision_ResetTreeForDeletion();
    // The marked instances in list order; they leave their objects' lists in
    // one pass over each list, then everything else, one by one.
    std::vector<CInstance*> leaving;
    for (CInstance* instance : InstanceList_Order(&activeInstances)) {
        if (int32_t(leaving.size()) >= marked) break;
        if (instance->instanceFlags & INSTFLAG_DESTROYED) leaving.push_back(instance);
    }
    const size_t activeLeaving = leaving.size();
    for (CInstance* instance = deactivatedInstances.head; instance && int32_t(leaving.size()) < marked;
         instance = instance->roomNext) {
        if (instance->instanceFlags & INSTFLAG_DESTROYED) leaving.push_back(instance);
    }
    Object_RemoveInstances(leaving);
    for (CInstance* instance : leaving) {
        Layer_LeaveInstance(this, instance);
        Instance_RemoveFromIdMap(instance);
        Collision_Remove(instance);
    }
    // The active ones leave the list (and its order array) together.
    std::vector<CInstance*> active(leaving.begin(), leaving.begin() + std::ptrdiff_t(activeLeaving));
    std::sort(active.begin(), active.end());
    InstanceList_RemoveSorted(&activeInstances, active);
    for (size_t i = activeLeaving; i < leaving.size(); ++i) Unlink(leaving[i]);
    for (CInstance* instance : leaving) FreeInstance(instance);
    marked = 0;
}

void CRoom::MoveActivatedInstances()
{
    CInstance* next = nullptr;
    for (CInstance* instance = deactivatedInstances.head; instance; instance = next) {
        next = instance->roomNext;
        if (instance->instanceFlags & INSTFLAG_DEACTIVATED) continue;
        RemoveDeactivatedInstance(instance);
        Room_AddActiveInstance(&activeInstances, instance);
        Object_AddInstance(instance->objectDef, instance);
        Layer_EnterInstance(this, instance);
    }
    for (CInstance* instance = activeInstances.head; instance; instance = next) {
        next = instance->roomNext;
        if (!(instance->instanceFlags & INSTFLAG_DEACTIVATED)) continue;
        Room_RemoveActiveInstance(&activeInstances, instance);
        ListAppend(&deactivatedInstances, instance);
        Object_RemoveInstance(instance->objectDef, instance);
        instance->instanceFlags |= INSTFLAG_IN_DEACTIVATED_LIST;
        Layer_PlaceInstanceElement(this, instance);
    }
}

void CRoom::RemoveDeactivatedInstance(CInstance* instance)
{
    if (!(instance->instanceFlags & INSTFLAG_IN_DEACTIVATED_LIST)) return;
    // The unlink of any instance list; the deactivated list is not kept by depth.
    Room_RemoveActiveInstance(&deactivatedInstances, instance);
    instance->instanceFlags &= ~INSTFLAG_IN_DEACTIVATED_LIST;
}

void CRoom::FreeActiveInstances()
{
    while (CInstance* instance = activeInstances.head) DestroyInstance(instance);
}

void CRoom::FreeDeactivatedInstances()
{
    while (CInstance* instance = deactivatedInstances.head) DestroyInstance(instance);
}

void CRoom::CleanUpPersistent()
{
    CInstance* next = nullptr;
    for (CInstance* instance = activeInstances.head; instance; instance = next) {
        next = instance->roomNext;
        if (instance->instanceFlags & INSTFLAG_PERSISTENT) RunEvent(instance, EVENT_CLEAN_UP, 0);
    }
}

void CRoom::Clear(std::span<CInstance* const> carried)
{
    CRoom* const previous = g_RunRoom;
    g_RunRoom = this;
    if (NewBehaviour()) {
        CInstance* next = nullptr;
        for (CInstance* instance = activeInstances.head; instance; instance = next) {
            next = instance->roomNext;
            constexpr uint32_t skip = INSTFLAG_PERSISTENT | INSTFLAG_DEACTIVATED | INSTFLAG_DESTROYED;
            if (!(instance->instanceFlags & skip)) RunEvent(instance, EVENT_CLEAN_UP, 0);
        }
    }
    for (InstanceList* list : {&activeInstances, &deactivatedInstances}) {
        CInstance* next = nullptr;
        for (CInstance* instance = list->head; instance; instance = next) {
            next = instance->roomNext;
            if (Contains(carried, instance)) RemoveInstance(instance);
        }
    }
    FreeActiveInstances();
    FreeDeactivatedInstances();
    FreeOwned();
    SetDefaults();
    g_RunRoom = previous == this ? nullptr : previous;
}

void CRoom::ScrollBackgrounds()
{
    for (RoomBackground& b : backgrounds) {
        b.x += b.hspeed;
        b.y += b.vspeed;
    }
}

void CRoom::SortTiles()
{
    // Insertion sort: stable, and linear on the usual already-sorted list.
    for (size_t i = 1; i < tiles.size(); ++i) {
        if (tiles[i - 1].depth >= tiles[i].depth) continue;
        RoomTile tile = tiles[i];
        size_t j = i;
        while (j > 0 && tiles[j - 1].depth < tile.depth) {
            tiles[j] = tiles[j - 1];
            --j;
        }
        tiles[j] = tile;
    }
}

int32_t CRoom::AddTile(const RoomTile& tile)
{
    if (tiles.size() == tiles.capacity()) tiles.reserve(tiles.size() + kTileCapacityStep);
    tiles.push_back(tile);
    tiles.back().id = ++g_Tables.lastTileId;
    return int32_t(tiles.size()) - 1;
}

void CRoom::SetName(const char* text)
{
    std::free(name);
    name = text ? strdup(text) : nullptr;
}

int32_t CRoom::AddInstanceDefinition(float x, float y, int32_t objectIndex)
{
    // A new block: rooms that share the old one (running copies) keep it.
    auto block = stored ? std::make_shared<RoomStoredData>(*stored) : std::make_shared<RoomStoredData>();
    RoomInstanceRecord record{};
    record.x = int32_t(x);
    record.y = int32_t(y);
    record.objectIndex = objectIndex;
    record.id = ++g_Tables.lastInstanceId;
    record.creationCode = -1;
    record.preCreateCode = -1;
    record.scaleX = 1.0f;
    record.scaleY = 1.0f;
    record.imageSpeed = 1.0f;
    record.imageIndex = 0;
    record.colour = 0xFFFFFFFFu;
    record.rotation = 0.0f;
    block->instances.push_back(record);
    stored = std::move(block);
    return record.id;
}

void CRoom::InitNewRoomData()
{
    stored = std::make_shared<const RoomStoredData>();
    ownsStoredData = true;
    speed = kDefaultSpeed;
}

// ---- Tables -------------------------------------------------------------------

void Room_InitGlobals()
{
    Room_Shutdown();
}

bool Room_Prepare()
{
    return true;
}

void Room_Shutdown()
{
    // No events run here: the game end has run them for the running rooms.
    g_RunRoom = nullptr;
    for (std::vector<CRoom*>* table : {&g_Tables.running, &g_Tables.templates}) {
        for (CRoom*& room : *table) {
            if (room) room->Reset();
            delete room;
            room = nullptr;
        }
        table->clear();
    }
    g_Tables.order.clear();
    g_RoomCurrent = -1;
}

CRoom* Room_Get(int32_t index)
{
    if (index < 0 || size_t(index) >= g_Tables.templates.size()) return nullptr;
    return g_Tables.templates[size_t(index)];
}

void Room_SetTemplate(int32_t index, CRoom* room)
{
    if (index < 0) return;
    std::vector<CRoom*>& table = g_Tables.templates;
    if (size_t(index) >= table.size()) table.resize(size_t(index) + 1, nullptr);
    CRoom*& slot = table[size_t(index)];
    if (slot && slot != room) {
        slot->Reset();
        delete slot;
    }
    slot = room;
}

void Room_SetOrder(const std::vector<int32_t>& order)
{
    g_Tables.order = order;
}

int32_t Room_FindByName(const char* name)
{
    if (!name) return -1;
    for (size_t i = 0; i < g_Tables.templates.size(); ++i) {
        const CRoom* room = g_Tables.templates[i];
        if (room && room->name && std::strcmp(room->name, name) == 0) return int32_t(i);
    }
    return -1;
}

int32_t Room_Count()
{
    return int32_t(g_Tables.templates.size());
}

int32_t Room_CountExisting()
{
    return int32_t(std::count_if(g_Tables.templates.begin(), g_Tables.templates.end(),
                                 [](const CRoom* room) { return room != nullptr; }));
}

const std::vector<int32_t>& Room_GetOrder()
{
    return g_Tables.order;
}

int32_t Room_Next(int32_t room)
{
    const std::vector<int32_t>& order = g_Tables.order;
    if (order.size() < 2) return -1;
    // After the last position of room; a room not in the order ends on the
    // second entry, as the scan from the back does.
    size_t i = order.size() - 1;
    while (i > 1 && order[i - 1] != room) --i;
    return order[i];
}

int32_t Room_Previous(int32_t room)
{
    const std::vector<int32_t>& order = g_Tables.order;
    if (order.size() < 2) return -1;
    size_t i = 0;
    while (i + 2 < order.size() && order[i + 1] != room) ++i;
    return order[i];
}

void Room_SetLastInstanceID(int32_t value)
{
    g_Tables.lastInstanceId = value;
}

int32_t Room_GetLastInstanceID()
{
    return g_Tables.lastInstanceId;
}

void Room_SetLastTileID(int32_t value)
{
    g_Tables.lastTileId = value;
}

int32_t Room_GetLastTileID()
{
    return g_Tables.lastTileId;
}

bool GameData_Contains(const void* p)
{
    const uint8_t* data = GameFile_Data();
    const auto* byte = static_cast<const uint8_t*>(p);
    return data && byte >= data && byte < data + GameFile_Size();
}

CRoom* Room_GetRunning(int32_t index)
{
    if (index < 0 || size_t(index) >= g_Tables.running.size()) return nullptr;
    return g_Tables.running[size_t(index)];
}

CRoom* Room_SetRunning(int32_t index, CRoom* room)
{
    if (index < 0) return nullptr;
    if (size_t(index) >= g_Tables.running.size()) g_Tables.running.resize(size_t(index) + 1, nullptr);
    CRoom* previous = g_Tables.running[size_t(index)];
    g_Tables.running[size_t(index)] = room;
    return previous;
}

int32_t Room_RunningCount()
{
    return int32_t(g_Tables.running.size());
}

void Room_ResetRunning(int32_t count)
{
    g_Tables.running.assign(size_t(std::max(count, 0)), nullptr);
}

int32_t Room_Add()
{
    auto* room = new CRoom();
    room->InitNewRoomData();
    return AppendNamedRoom(room);
}

int32_t Room_Duplicate(int32_t index)
{
    const CRoom* source = Room_Get(index);
    if (!source) return -1;
    auto* room = new CRoom();
    room->ownsStoredData = true;
    room->CopyFrom(*source, false, false);
    return AppendNamedRoom(room);
}

bool Room_Assign(int32_t index, int32_t source)
{
    CRoom* target = Room_Get(index);
    const CRoom* from = Room_Get(source);
    if (!target || !from || target == from) return target && from;
    // Instances are built only when the room starts: a template that is not
    // running holds stored records, never live instances.
    auto* room = new CRoom();
    room->ownsStoredData = true;
    room->CopyFrom(*from, false, false);
    room->SetName(target->name);
    target->Clear({});
    delete target;
    g_Tables.templates[size_t(index)] = room;
    return true;
}

bool Room_Exists(int32_t index)
{
    return Room_Get(index) != nullptr;
}

int32_t Room_First()
{
    return g_Tables.order.empty() ? -1 : g_Tables.order.front();
}

int32_t Room_Last()
{
    return g_Tables.order.empty() ? -1 : g_Tables.order.back();
}

void Room_Install()
{
    Chunk_RegisterStage(ChunkStage::Reset, Room_InitGlobals);
    Chunk_RegisterHandler("GEN8", ChunkPass::Process, Room_LoadOrder);
    Chunk_RegisterHandler("ROOM", ChunkPass::Process, Room_LoadChunk);
    Chunk_RegisterCheck("GEN8", Room_CheckOrder);
}
