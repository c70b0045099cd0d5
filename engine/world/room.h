// Rooms: CRoom is both a stored template, read from the ROOM chunk, and a
// running room, which the room start builds by copying a template. A room
// owns its settings, views and legacy backgrounds (RoomSettings), its tiles
// and the instances of its active and deactivated lists; instances are
// linked through their own roomNext and roomPrev, so an instance is in one
// list at a time. Stored instance and tile records live in a shared block:
// rooms that do not own their stored data share the template's block, and
// an edit (room_instance_add) replaces the block instead of changing it.
// The tables (templates, names, running rooms, room order) own their rooms.
// Destroying a CRoom never frees instances: Clear and Reset do. A room
// keeps its layers, its instances' collision tree entries, its physics
// world and its views' cameras in step with its lists by calling those
// modules directly. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/room_settings.h"
#include "engine/world/instance_list.h"

class CCode;
class CInstance;
class ChunkReader;
class CPhysicsWorld;
struct RoomLayers;

// Instance flag bit the room keeps: set while the instance is linked in the
// deactivated list rather than the active one.
constexpr uint32_t INSTFLAG_IN_DEACTIVATED_LIST = 0x80000;

// A stored instance record, as laid out in the ROOM chunk (48 bytes).
// The two code fields hold code-entry numbers (Code_Get) once read.
struct RoomInstanceRecord {
    int32_t x;
    int32_t y;
    int32_t objectIndex; // negative: no instance is created
    int32_t id;
    int32_t creationCode; // code-entry number; -1 none
    float scaleX;
    float scaleY;
    float imageSpeed;
    int32_t imageIndex;
    uint32_t colour; // low 24 bits blend, high byte alpha
    float rotation;
    int32_t preCreateCode; // code-entry number; -1 none
};
static_assert(sizeof(RoomInstanceRecord) == 48);

// A stored legacy tile record (48 bytes).
struct RoomTileRecord {
    int32_t x;
    int32_t y;
    int32_t background;
    int32_t sourceX;
    int32_t sourceY;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t id;
    float scaleX;
    float scaleY;
    uint32_t colour;
};
static_assert(sizeof(RoomTileRecord) == 48);

struct RoomStoredData {
    std::vector<RoomInstanceRecord> instances;
    std::vector<RoomTileRecord> tiles;
};

// A running legacy tile.
struct RoomTile {
    float x = 0.0f;
    float y = 0.0f;
    int32_t background = -1;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t width = 0;
    int32_t height = 0;
    float depth = 0.0f;
    int32_t id = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    bool visible = true;
};

// Settings (size, speed, persistent, caption, colours, backgrounds, views)
// are the RoomSettings base, which the room built-in variables edit.
struct CRoom : RoomSettings {
    CRoom();
    // Frees what the room owns except instances (see the header paragraph).
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;
    // Takes other's whole state (list heads included) and leaves other an
    // empty default room; what this room owned is freed first, its
    // instances excepted. A new member must be moved here too.
    CRoom(CRoom&& other) noexcept;
    CRoom& operator=(CRoom&& other) noexcept;

    // Defaults of an empty room; frees every instance of both lists, the
    // tiles, the created-id list and the physics world.
    void Reset();
    // Fills the room from its ROOM record at the reader (see room_chunk.cpp).
    // False, with the reader faulted, for bad data.
    bool LoadFromData(ChunkReader& record);
    // Copies settings, views, backgrounds, creation code and physics from
    // source; the stored data is shared, or copied when this room owns its
    // own. createInstances builds the stored instances (except ids among
    // carried) and the tiles; source's live instances are duplicated.
    void CopyFrom(const CRoom& source, bool resetFirst, bool createInstances,
                  std::span<CInstance* const> carried = {});

    // A new instance in the active list (ids from the last-instance counter);
    // no events run.
    CInstance* CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t objectIndex);
    // Enters an already built instance (instance_copy).
    void AddInstance(CInstance* instance);
    // Takes the instance out of the room's lists, its layer, the id map, its
    // object's lists and the collision tree without freeing it (its object
    // definition pointer stays).
    void RemoveInstance(CInstance* instance);
    // RemoveInstance, then frees it.
    void DestroyInstance(CInstance* instance);
    // Frees every instance marked destroyed (g_InstanceRunLists counts them).
    void DeleteMarkedInstances();
    // Moves instances whose deactivated flag changed between the two lists.
    void MoveActivatedInstances();
    void RemoveDeactivatedInstance(CInstance* instance);
    void FreeActiveInstances();
    void FreeDeactivatedInstances();
    // Clean Up for every persistent instance of the active list (game end).
    void CleanUpPersistent();
    // Tears the room down: with the new behaviour Clean Up for every active
    // instance that is neither persistent, deactivated nor destroyed; the
    // carried instances leave the lists unfreed; everything else is freed.
    void Clear(std::span<CInstance* const> carried);

    void ScrollBackgrounds();
    // The layer step (layer_animation.cpp): offsets by speeds, element frames.
    void UpdateLayerAnimations();
    // By depth, highest first; stable.
    void SortTiles();
    // Appends a tile with the next tile id; answers its position.
    int32_t AddTile(const RoomTile& tile);
    void SetName(const char* text);
    // room_instance_add: a new stored record; answers its id.
    int32_t AddInstanceDefinition(float x, float y, int32_t objectIndex);
    // A stored block of its own with room speed 30 and no records.
    void InitNewRoomData();

    char* name = nullptr; // owned
    bool viewsSecondFlag = false; // bit 1 of the record's flags
    bool clearDisplayBuffer = true;
    int16_t formatLevel = 0;
    uint32_t layerListOffset = 0;    // file offset, read by the layer records
    uint32_t sequenceListOffset = 0; // file offset, read by the sequence elements

    std::shared_ptr<CCode> creationCode; // shared by the template's copies

    bool physicsEnabled = false;
    int32_t physicsGravityX = 0;
    int32_t physicsGravityY = 0;
    float physicsPixelsToMetres = 0.1f;
    CPhysicsWorld* physicsWorld = nullptr; // owned (CPhysicsWorld::Free)
    RoomLayers* layers = nullptr;          // owned (Room_FreeLayers)

    std::shared_ptr<const RoomStoredData> stored;
    bool ownsStoredData = false;

    std::vector<RoomTile> tiles;
    // Ids of the instances built by the last CopyFrom, in creation order.
    std::vector<int32_t> createdIds;

    InstanceList activeInstances;
    // Linked through the same roomNext and roomPrev, in deactivation order.
    InstanceList deactivatedInstances;

private:
    void SetDefaults();
    void FreeOwned();
    void EnterRoom(CInstance* instance);
    void Unlink(CInstance* instance);
};

// The running room; null when no room runs.
extern CRoom* g_RunRoom;

// ---- Tables -----------------------------------------------------------------

// Unlinks the id map's entry for this very instance (an id may be listed
// twice); nothing when it has none.
void Instance_RemoveFromIdMap(CInstance* instance);

// Empties the order and every table.
void Room_InitGlobals();
// The ROOM reader (second pass).
void Room_LoadChunk(ChunkReader& chunk);
// The room order from the header; second-pass GEN8 handler, which also sets
// the instance and tile id counters.
void Room_LoadOrder(ChunkReader& chunk);
// Check after the second pass (over GEN8): a game needs a room order, and
// every room it names needs a ROOM record; otherwise the file is refused.
void Room_CheckOrder(ChunkReader& header);
bool Room_Prepare();
// Clears the current room, empties the running-room and template tables and
// frees the order and the names.
void Room_Shutdown();

// Template of index; null when negative, beyond the table or empty.
CRoom* Room_Get(int32_t index);
// Puts room (owned from now on) in template slot index, growing the table
// with empty slots; an earlier room there is freed.
void Room_SetTemplate(int32_t index, CRoom* room);
void Room_SetOrder(const std::vector<int32_t>& order);
// Room_GetName (engine_services.h) answers through the kernel's roomName
// hook, which the composition root points at this table. Room_Exists: index in range and the slot holds a room.
bool Room_Exists(int32_t index);
// First and last entry of the room order; -1 when it is empty.
int32_t Room_First();
int32_t Room_Last();
// The first index whose room exists and whose name equals name (case
// sensitive); -1 when none.
int32_t Room_FindByName(const char* name);
int32_t Room_Count();
int32_t Room_CountExisting();
const std::vector<int32_t>& Room_GetOrder();
// The entry after the last position of room in the order (before the first
// position for Previous); -1 when the order has fewer than two entries.
int32_t Room_Next(int32_t room);
int32_t Room_Previous(int32_t room);
// The last instance id handed out; a new instance takes the next one.
void Room_SetLastInstanceID(int32_t value);
int32_t Room_GetLastInstanceID();
void Room_SetLastTileID(int32_t value);
int32_t Room_GetLastTileID();
// True when p lies inside the loaded data-file block.
bool GameData_Contains(const void* p);

// Running rooms: one slot per room index; null when empty.
CRoom* Room_GetRunning(int32_t index);
// Puts room in slot index (growing the table); answers the room it held.
CRoom* Room_SetRunning(int32_t index, CRoom* room);
int32_t Room_RunningCount();
// Empties the running table to count empty slots without freeing rooms.
void Room_ResetRunning(int32_t count);

// Script cores.
int32_t Room_Add();
int32_t Room_Duplicate(int32_t index);
bool Room_Assign(int32_t index, int32_t source);

// Registers the reader, the GEN8 handler and the Reset stage, and the room
// variables' hooks.
void Room_Install();
