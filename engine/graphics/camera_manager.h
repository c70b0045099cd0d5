// The camera manager: the list of every camera (a camera's id is its index;
// a null entry is free), the active camera drawn through right now, the
// instance camera scripts run as, and nine view slots caching the default
// camera and the cameras of the current room's eight views. Invariants: list
// entry i is null or holds the camera whose id is i; no view slot or active
// pointer outlives its camera. The manager owns the cameras (destroyed by
// DestroyCamera, EndRoom, Clear or Deserialize); the scene makes and drops
// the script instance. One process-wide manager
// (g_CameraManager); main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/room_settings.h"
#include "engine/graphics/camera.h"

class QXObjectBase;
class IBuffer;

constexpr int32_t CAMERA_VIEW_SLOTS = 9; // the default camera, then views 0..7

class CCameraManager {
public:
    CCameraManager();
    ~CCameraManager();
    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;

    // A new camera in the first free entry from the search start, else at the
    // old capacity after the list doubles. Its id is the entry; so is the cache.
    CCamera* CreateCamera();
    // Takes ownership. index -1 places like CreateCamera; an index past the
    // list grows it (twice the capacity, or index + 16 when that is short); a
    // camera already at index is destroyed first. Other negative indices are
    // refused (the camera is deleted, null returned).
    CCamera* AddCameraAt(CCamera* camera, int32_t index);
    // Nothing for an id that names no camera; the active camera and view
    // slots forget it.
    void DestroyCamera(int32_t id);
    // The entry of the camera with that id (cache first), or -1; -1 for id -1.
    int32_t FindIndex(int32_t id);
    // Cache, then the view slots, then the list; null when none.
    CCamera* GetCamera(int32_t id);
    // The camera becomes active (null: none); answers it.
    CCamera* SetActiveCamera(int32_t id);
    CCamera* GetActiveCamera() const { return m_active; }

    // A room copy of the camera with that id (position, size, speeds,
    // borders, angle, target, scripts and matrices; not dirty); null when none.
    CCamera* CloneCamera(int32_t id);
    // A camera for a room template's view as the ROOM chunk gave it: the
    // rectangle, speeds, borders and object, angle 0, built 2-D around its
    // centre.
    CCamera* CreateFromRoomView(const RoomView& view);
    // Slot 0 := the default camera, slots 1..8 := the current room's view
    // cameras. Nothing without a current room.
    void RefreshViewSlots();
    CCamera* GetViewSlot(int32_t slot) const;
    // Room end: destroys every room copy of a non-persistent room from the
    // search start on; the view slots empty.
    void EndRoom();
    // Destroys every camera; no active camera, no script instance, cache -1.
    // Capacity and search start stay.
    void Clear();

    // The camera part of a saved game (typed s32 and f32 values).
    void Serialize(IBuffer* buffer) const;
    // Destroys every camera, then reads the list back. Saved data is outside
    // input: a count or id out of range ends the read.
    void Deserialize(IBuffer* buffer);

    // Self and other of camera scripts given as methods or (without the
    // struct-aware runtime) as script indices; null before the first room.
    // The scene's room start makes it and its room end drops it
    // (engine/scene/camera_follow.h); the manager only forgets it.
    QXObjectBase* GetScriptInstance() const { return m_scriptInstance; }
    void SetScriptInstance(QXObjectBase* instance) { m_scriptInstance = instance; }

    int32_t GetCapacity() const { return static_cast<int32_t>(m_list.size()); }
    int32_t GetSearchStart() const { return m_searchStart; }
    int32_t GetLookupCache() const { return m_cache; }
    // After the ROOM chunk: cameras made later are searched for a free entry
    // from the last room-template camera on.
    void SetSearchStartToLookupCache();

private:
    // Entry for a new camera (from the search start, else after doubling).
    int32_t FreeEntry();
    void ForgetPointer(const CCamera* camera);

    CCamera* m_active = nullptr;
    QXObjectBase* m_scriptInstance = nullptr;
    std::vector<std::unique_ptr<CCamera>> m_list;
    CCamera* m_viewSlots[CAMERA_VIEW_SLOTS] = {};
    int32_t m_searchStart = 0;
    int32_t m_cache = -1;
};

extern CCameraManager g_CameraManager;
// The camera drawn through without views; -1 before one is made.
extern int32_t g_DefaultCameraId;

// Load of new-format data: a new camera whose id becomes the default.
int32_t Camera_CreateDefault();

// The room code's camera calls (rooms call the first two, the room switch
// the keep flag): a template view's camera and a running room's copy (ids,
// -1 for none) and a view camera's keep flag (its room's persistence). Room
// start and end are the scene's (camera_follow.h).
int32_t Camera_CreateForRoomView(const RoomView* view);
int32_t Camera_CloneForRoom(int32_t id);
void Camera_SetKeep(int32_t id, bool keep);

// Registers the camera_* built-ins, then the view_* built-ins (every data
// file registers them).
void Camera_RegisterFunctions();
