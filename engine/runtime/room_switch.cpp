#include "engine/runtime/room_switch.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/audio/audio_voice.h"
#include "engine/core/code.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/engine_services.h"
#include "engine/core/engine_variables.h"
#include "engine/core/error.h"
#include "engine/core/event_context.h"
#include "engine/core/global_scope.h"
#include "engine/core/memory_manager.h"
#include "engine/core/profiler.h"
#include "engine/data/gen8.h"
#include "engine/extension/extension.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/text.h"
#include "engine/input/input_latch.h"
#include "engine/input/virtual_buttons.h"
#include "engine/particles/particle_system.h"
#include "engine/runtime/game_save.h"
#include "engine/scene/camera_follow.h"
#include "engine/scene/draw_pipeline.h"
#include "engine/world/collision_tree.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/game_clock.h"
#include "engine/world/instance.h"
#include "engine/world/instance_commands.h"
#include "engine/world/instance_run_lists.h"
#include "engine/world/layer.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"
#include "engine/world/step_counter.h"

namespace {

// Other-event subtypes.
constexpr int32_t kOtherGameStart = 2;
constexpr int32_t kOtherGameEnd = 3;
constexpr int32_t kOtherRoomStart = 4;
constexpr int32_t kOtherRoomEnd = 5;
// Profiler section of the deferred changes.
constexpr int32_t kProfileKindRun = 6;
constexpr int32_t kProfileIdDeferred = 7;
constexpr int32_t kDebugMessageGameFlow = 2;

struct Carried {
    CInstance* instance;
    std::string layerName;
    bool hasLayer;
};

std::vector<Carried> g_Carry;
bool g_RoomStarted = false;

bool NewBehaviour()
{
    return g_GameHeader.majorVersion >= 2;
}

std::vector<CInstance*> CarriedInstances()
{
    std::vector<CInstance*> list;
    list.reserve(g_Carry.size());
    for (const Carried& c : g_Carry) list.push_back(c.instance);
    return list;
}

void DeleteMarked()
{
    if (g_RunRoom) g_RunRoom->DeleteMarkedInstances();
}

void ApplyAndDelete()
{
    Run_ApplyDeferred();
    DeleteMarked();
}

// Runs code with self and other = self; an exception that escapes ends the
// process as an escaped event exception does.
void RunCode(CCode* code, QXObjectBase* self)
{
    if (!code) return;
    RValue result;
    try {
        Code_Execute(self, self, code, &result, 0);
    } catch (const QXDKLException& exception) {
        Exception_HandleUnhandled(exception);
    }
}

// Runs f with the pending room code held aside, so that a room requested
// during the room start stops none of the start's events; the last request
// is kept in *requested.
template <typename F>
void WithPendingHeld(int32_t* requested, F f)
{
    g_RoomPending = ROOM_PENDING_NONE;
    f();
    if (g_RoomPending != ROOM_PENDING_NONE) *requested = g_RoomPending;
    g_RoomPending = ROOM_PENDING_NONE;
}

void DestroyPhysicsBody(CInstance* instance)
{
    instance->DestroyPhysicsObject();
}

void FreeCarried()
{
    for (const Carried& c : g_Carry) {
        delete c.instance;
        --g_InstanceLiveCount;
    }
    g_Carry.clear();
}

// Persistent room, instances put to sleep: out of their object lists, their
// layer and the id map until the room's next start.
void PutToSleep(CRoom* room)
{
    for (CInstance* instance = room->activeInstances.head; instance; instance = instance->roomNext) {
        if (instance->instanceFlags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED | INSTFLAG_PERSISTENT)) continue;
        Object_RemoveInstance(instance->objectDef, instance);
        Layer_LeaveInstance(room, instance);
        Instance_RemoveFromIdMap(instance);
    }
    Room_CleanupLayerElements(room);
    Collision_ResetTreeForDeletion();
}

void Resume(CRoom* room)
{
    for (CInstance* instance = room->activeInstances.head; instance; instance = instance->roomNext) {
        Object_AddInstance(instance->objectDef, instance);
        instance->RecreatePhysicsBody(room);
        Instance_GetIdMap().Insert(instance->id, instance);
        instance->instanceFlags &= ~INSTFLAG_IN_TREE;
        Collision_Enqueue(instance);
    }
    for (CInstance* instance = room->deactivatedInstances.head; instance; instance = instance->roomNext) {
        instance->RecreatePhysicsBody(room);
        instance->instanceFlags &= ~INSTFLAG_IN_TREE;
    }
    Collision_RebuildTree(true);
}

CInstance* FindActiveById(CRoom* room, int32_t id)
{
    for (CInstance* instance = room->activeInstances.head; instance; instance = instance->roomNext) {
        if (instance->id == id) return instance;
    }
    return nullptr;
}

void PlaceCarried(CRoom* room, const Carried& c)
{
    CInstance* instance = c.instance;
    const char* layerName = c.hasLayer ? c.layerName.c_str() : nullptr;
    if (CInstance* copy = FindActiveById(room, instance->id); copy && copy != instance) {
        // The persistent room kept an earlier copy: it takes the carried
        // state, and the carried instance goes, so one id names one instance.
        if (NewBehaviour()) {
            copy->depth = instance->depth;
            Layer_LeaveInstance(room, copy);
        }
        Object_RemoveInstance(copy->objectDef, copy);
        copy->Copy(instance, true);
        copy->RecreatePhysicsBody(room);
        copy->instanceFlags = (copy->instanceFlags & ~INSTFLAG_ON_LAYER) | INSTFLAG_SKIP_ROOM_CREATE;
        Layer_PlaceCarried(room, copy, layerName);
        copy->instanceFlags &= ~INSTFLAG_IN_TREE;
        delete instance;
        --g_InstanceLiveCount;
        return;
    }
    Object_AddInstance(instance->objectDef, instance);
    instance->instanceFlags |= INSTFLAG_BBOX_DIRTY;
    Collision_Enqueue(instance);
    instance->RecreatePhysicsBody(room);
    Room_AddActiveInstance(&room->activeInstances, instance);
    Instance_GetIdMap().Insert(instance->id, instance);
    instance->instanceFlags &= ~INSTFLAG_ON_LAYER;
    Layer_PlaceCarried(room, instance, layerName);
    instance->instanceFlags &= ~INSTFLAG_IN_TREE;
    instance->instanceFlags |= INSTFLAG_SKIP_ROOM_CREATE;
    Object_MarkAncestorCollision(instance->objectDef);
}

// Pre-Create, pre-create code, Create and creation code of each instance
// the room's copy built, in creation order.
void InitialiseCreated(CRoom* room, int32_t* requested)
{
    const std::vector<int32_t> ids = std::move(room->createdIds);
    room->createdIds.clear();
    for (int32_t id : ids) {
        CInstance* instance = Instance_FindById(id);
        if (!instance) continue;
        if (instance->instanceFlags & INSTFLAG_SKIP_ROOM_CREATE) {
            instance->instanceFlags &= ~INSTFLAG_SKIP_ROOM_CREATE;
            continue;
        }
        if (instance->instanceFlags & INSTFLAG_DESTROYED) continue;
        WithPendingHeld(requested, [&] {
            PerformEvent(instance, instance, EVENT_PRE_CREATE, 0);
            RunCode(instance->preCreateCode, instance);
            PerformEvent(instance, instance, EVENT_CREATE, 0);
            RunCode(instance->creationCode, instance);
        });
        instance->instanceFlags |= INSTFLAG_CREATED;
    }
}

void RunRoomCreationCode(CRoom* room, int32_t* requested)
{
    const int32_t savedType = event_type;
    const int32_t savedNumber = event_number;
    const int32_t savedObject = event_object;
    // The error report names room creation code by this event type.
    event_type = EVENT_ROOM_CREATION;
    event_number = -1;
    event_object = -1;
    QXObjectBase* global = Global_GetObject();
    const bool useGlobal = (g_GameHeader.infoFlags & HEADER_INFO_SCRIPT_OBJECTS) && global;
    CInstance* temporary = useGlobal ? nullptr : new CInstance(0.0f, 0.0f, 0, -1, false);
    WithPendingHeld(requested, [&] {
        RunCode(room->creationCode.get(), useGlobal ? global : static_cast<QXObjectBase*>(temporary));
    });
    delete temporary;
    event_type = savedType;
    event_number = savedNumber;
    event_object = savedObject;
}

void ResortDepthChanged(std::vector<CInstance*>& list)
{
    if (!g_RunRoom) return;
    for (CInstance* instance : list) {
        if (!(instance->instanceFlags & INSTFLAG_DEACTIVATED)) {
            Room_RemoveActiveInstance(&g_RunRoom->activeInstances, instance);
        }
    }
    for (CInstance* instance : list) {
        if (!(instance->instanceFlags & INSTFLAG_DEACTIVATED)) {
            Room_AddActiveInstance(&g_RunRoom->activeInstances, instance);
        }
    }
}

} // namespace

void SwitchRoom(int32_t index)
{
    if (NewBehaviour() && !g_GameHeader.noDebug) {
        std::string text = std::string("Room switch from ") + Room_GetName(g_RoomCurrent) + " to " +
                           Room_GetName(index);
        g_EngineHooks.runtime.debugQueueMessage(kDebugMessageGameFlow, text.c_str());
    }
    MemoryManager::LogEvent("SwitchRoom to %s", Room_GetName(index));
    Run_EndRoom(false);
    Run_StartRoom(index, false);
}

void Run_StartGame()
{
    Object_BuildEventLists();
    if (!Extension_InitAll()) return;
    Room_ResetRunning(Room_Count());
    // Persistent instances of an ended game do not outlive it.
    FreeCarried();
    const bool waiting = g_EngineHooks.runtime.debuggerWaiting();
    const int32_t first = Room_First();
    if (!waiting && first >= 0) {
        g_RoomPending = first;
        Run_StartRoom(first, true);
        if (g_RoomPending >= 0) SwitchRoom(g_RoomPending);
    }
    MemoryManager::DumpTotal();
}

void Run_EndRoom(bool gameEnding)
{
    CRoom* room = g_RunRoom;
    if (!room) return;

    for (const RoomView& view : room->views) {
        if (view.camera != -1) Camera_SetKeep(view.camera, room->persistent);
    }
    if (NewBehaviour()) Camera_RoomEnd();
    ApplyAndDelete();

    const int32_t saved = g_RoomPending;
    g_RoomPending = ROOM_PENDING_NONE;
    PerformEventAll(EVENT_OTHER, kOtherRoomEnd);
    ApplyAndDelete();
    if (gameEnding) {
        room->CleanUpPersistent();
        PerformEventAll(EVENT_OTHER, kOtherGameEnd);
        ApplyAndDelete();
    }
    g_RoomPending = saved;

    ParticleSystem_RoomEnd();
    IO_ResetVirtualButtons();
    Run_ProcessRoomActivations();

    // Instances freed by the events above are gone from the lists already.
    g_Carry.clear();
    g_Carry.reserve(10);
    for (CInstance* instance = room->activeInstances.head; instance; instance = instance->roomNext) {
        DestroyPhysicsBody(instance);
        const uint32_t flags = instance->instanceFlags;
        if (!(flags & INSTFLAG_PERSISTENT) || (flags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED))) continue;
        const char* layer = Layer_CarriedLayerName(room, instance);
        g_Carry.push_back({instance, layer ? layer : "", layer != nullptr});
    }

    if (room->persistent) {
        for (const Carried& c : g_Carry) room->RemoveInstance(c.instance);
        ApplyAndDelete();
    }

    g_InstanceRunLists.instanceListsChanged = true;
    g_InstanceRunLists.activeListsChanged = true;
    if (room->persistent) {
        PutToSleep(room);
    } else {
        Room_CleanupLayerElements(room);
        const std::vector<CInstance*> carried = CarriedInstances();
        room->Clear(carried);
        if (Room_GetRunning(g_RoomCurrent) == room) Room_SetRunning(g_RoomCurrent, nullptr);
        delete room;
        g_RunRoom = nullptr;
    }
    g_InstanceRunLists.activationChanged.clear();
}

void Run_StartRoom(int32_t index, bool firstRoom)
{
    g_RoomPending = ROOM_PENDING_NONE;
    if (firstRoom) IO_Clear();
    Effect_ClearAll();
    if (index < 0) return;

    if (index >= Room_RunningCount()) Room_SetRunning(index, nullptr);
    g_RoomCurrent = index;
    CRoom* room = Room_GetRunning(index);
    const bool isNew = room == nullptr;
    if (isNew) {
        room = new CRoom();
        Room_SetRunning(index, room);
        g_RunRoom = room;
        const std::vector<CInstance*> carried = CarriedInstances();
        if (const CRoom* source = Room_Get(index)) room->CopyFrom(*source, false, true, carried);
    } else {
        g_RunRoom = room;
        Resume(room);
    }
    Collision_RebuildTree(true);

    if (NewBehaviour()) Camera_RoomStart(room);
    if (Layer_SystemActive()) Room_BindLayers(room);
    ParticleSystem_RoomStart();
    Window_ResizeForRoom();

    for (const Carried& c : g_Carry) PlaceCarried(room, c);
    g_Carry.clear();

    int32_t requested = ROOM_PENDING_NONE;
    if (isNew) InitialiseCreated(room, &requested);
    WithPendingHeld(&requested, [] { ApplyAndDelete(); });
    g_InstanceRunLists.activationChanged.clear();

    if (firstRoom) {
        WithPendingHeld(&requested, [] {
            PerformEventAll(EVENT_OTHER, kOtherGameStart);
            ApplyAndDelete();
        });
    }
    if (isNew && room->creationCode) RunRoomCreationCode(room, &requested);
    WithPendingHeld(&requested, [] {
        PerformEventAll(EVENT_OTHER, kOtherRoomStart);
        ApplyAndDelete();
    });
    g_RoomPending = requested;
    g_RoomStarted = true;
}

void Run_EndGame()
{
    Run_EndRoom(true);
    const std::vector<CInstance*> carried = CarriedInstances();
    for (int32_t i = 0; i < Room_RunningCount(); ++i) {
        CRoom* room = Room_SetRunning(i, nullptr);
        if (!room) continue;
        room->Clear(carried);
        delete room;
    }
    Room_ResetRunning(0);
    g_RunRoom = nullptr;
    if (!Extension_FinalAll()) return;
    Audio_StopAll(true);
    Text_ResetState();
    Collision_ResetTreeForDeletion();
}

void Run_LoadGameRequest()
{
    g_RoomPending = ROOM_PENDING_NONE;
    IO_Clear();
    GameSave_LoadRequested();
}

void Run_ApplyDeferred()
{
    const bool profiling = g_ProfilerActive;
    if (profiling) g_Profiler.Push(kProfileKindRun, kProfileIdDeferred);
    InstanceRunLists& lists = g_InstanceRunLists;
    if (!lists.activationChanged.empty()) {
        if (g_RunRoom) g_RunRoom->MoveActivatedInstances();
        lists.activationChanged.clear();
    }
    if (!lists.objectChanged.empty()) {
        std::vector<CInstance*> changed = std::exchange(lists.objectChanged, {});
        for (CInstance* instance : changed) {
            instance->UpdateObjectLists();
            instance->instanceFlags &= ~INSTFLAG_OBJECT_CHANGED;
        }
    }
    if (!lists.depthChanged.empty()) {
        std::vector<CInstance*> changed = std::exchange(lists.depthChanged, {});
        if (NewBehaviour()) {
            for (CInstance* instance : changed) Layer_UpdateInstanceDepth(g_RunRoom, instance);
        } else {
            // Legacy rooms have no layers: the active list itself follows depth.
            ResortDepthChanged(changed);
        }
    }
    ParticleSystem_ApplyDepthChanges();
    if (profiling) g_Profiler.Pop();
}

void Run_ProcessRoomActivations()
{
    if (g_RunRoom) g_RunRoom->MoveActivatedInstances();
    g_InstanceRunLists.activationChanged.clear();
}

bool Run_ResetFrameState()
{
    if (NewBehaviour() && g_GameHeader.hasGameSpeed) GameClock_SetFPS(g_GameHeader.gameSpeed);
    g_ClassicGameValues.lives = -1;
    g_ClassicGameValues.cursorSprite = -1;
    g_ClassicGameValues.transitionKind = 0;
    g_StepCount = 0;
    return true;
}

void Run_FreePersistentList()
{
    FreeCarried();
    std::vector<Carried>().swap(g_Carry);
}

void Run_SetCurrentRoom(CRoom* room)
{
    g_RunRoom = room;
}

bool Run_RoomStarted()
{
    return g_RoomStarted;
}

const std::vector<CInstance*>& Run_GetCarryList()
{
    static std::vector<CInstance*> list;
    list = CarriedInstances();
    return list;
}
