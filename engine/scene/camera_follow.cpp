#include "engine/scene/camera_follow.h"

#include <cmath>

#include "engine/graphics/camera.h"
#include "engine/graphics/camera_manager.h"
#include "engine/object/gc.h"
#include "engine/world/instance.h"
#include "engine/world/object_def.h"

CInstance* Camera_FindFollowTarget(int32_t target)
{
    constexpr uint32_t UNUSABLE = INSTFLAG_DEACTIVATED | INSTFLAG_DESTROYED;
    if (target < 0) return nullptr;
    if (target >= OBJECT_INDEX_LIMIT) {
        CInstance* instance = Instance_FindById(target);
        return instance && !(instance->instanceFlags & UNUSABLE) ? instance : nullptr;
    }
    const CObjectDef* def = Object_Get(target);
    if (!def) return nullptr;
    for (CInstance* instance : def->recursiveInstances) {
        if (!(instance->instanceFlags & UNUSABLE)) return instance;
    }
    return nullptr;
}

void Camera_Update(CCamera* camera)
{
    // The update script may destroy the camera: it is looked up again by id
    // before anything else here touches it.
    const int32_t id = camera->GetID();
    const bool managed = g_CameraManager.GetCamera(id) == camera;
    const bool scripted = camera->RunUpdateScript();
    if (scripted && managed && g_CameraManager.GetCamera(id) != camera) return;

    if (!scripted) {
        if (CInstance* instance = Camera_FindFollowTarget(camera->GetTarget())) {
            if (instance->instanceFlags & INSTFLAG_BBOX_DIRTY) instance->ComputeBoundingBox(true);
            const float tx = static_cast<float>(std::floor(static_cast<double>(instance->x)));
            const float ty = static_cast<float>(std::floor(static_cast<double>(instance->y)));
            camera->Follow(tx, ty);
        }
    }
    camera->RebuildIfDirty();
}

void Camera_RoomStart(CRoom*)
{
    if (!g_CameraManager.GetScriptInstance())
        g_CameraManager.SetScriptInstance(new CInstance(0.0f, 0.0f, 0, -1, false));
    g_CameraManager.RefreshViewSlots();
}

void Camera_RoomEnd()
{
    // With the collector on, the instance may already be collected: it is
    // not touched then. Without it nothing else would ever free it.
    QXObjectBase* instance = g_CameraManager.GetScriptInstance();
    g_CameraManager.SetScriptInstance(nullptr);
    if (!GC_GetState().enabled) delete instance;
    g_CameraManager.EndRoom();
}
