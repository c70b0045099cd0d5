#include "engine/graphics/camera_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/operators.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/graphics_layer.h"

namespace {

struct CameraCacheEntry {
    std::unique_ptr<CCamera> view; // the camera state built for the rectangle
    float rect[5] = {};
    int64_t stamp = -1; // -1: free
};

// Lives for the process; never destroyed (cameras hold script values that
// must not be released after the runtime is gone).
CameraCacheEntry* CameraCache()
{
    static CameraCacheEntry* cache = new CameraCacheEntry[CAMERA_CACHE_SIZE];
    return cache;
}

int64_t g_FrameStamp = 0;

void StoreCacheEntry(const CCamera& camera, const float rect[5])
{
    CameraCacheEntry* cache = CameraCache();
    CameraCacheEntry* slot = &cache[0];
    for (int32_t i = 0; i < CAMERA_CACHE_SIZE; ++i) {
        if (cache[i].stamp < 0) {
            slot = &cache[i];
            break;
        }
        if (cache[i].stamp < slot->stamp) slot = &cache[i];
    }
    if (!slot->view) slot->view = std::make_unique<CCamera>();
    slot->view->CopyViewFrom(camera);
    std::copy(rect, rect + 5, slot->rect);
    slot->stamp = g_FrameStamp;
}

CameraCacheEntry* FindCacheEntry(const float rect[5])
{
    CameraCacheEntry* cache = CameraCache();
    for (int32_t i = 0; i < CAMERA_CACHE_SIZE; ++i) {
        if (cache[i].stamp < 0) continue;
        bool same = true;
        for (int k = 0; k < 5 && same; ++k) same = std::fabs(double(cache[i].rect[k]) - rect[k]) <= g_MathEpsilon;
        if (same) return &cache[i];
    }
    return nullptr;
}

} // namespace

void Camera_SetViewRect(float x, float y, float width, float height, float angle, CCamera* camera)
{
    if (!camera) return;
    const float rect[5] = {x, y, width, height, angle};
    const bool is2D = camera->Is2D();
    if (is2D) {
        if (CameraCacheEntry* entry = FindCacheEntry(rect)) {
            camera->CopyViewFrom(*entry->view);
            entry->stamp = g_FrameStamp;
            camera->Apply();
            return;
        }
    }
    camera->SetX(x);
    camera->SetY(y);
    camera->SetWidth(width);
    camera->SetHeight(height);
    camera->SetAngle(angle);
    const float cx = x + width / 2.0f;
    const float cy = y + height / 2.0f;
    if (is2D)
        camera->Build2DView(cx, cy);
    else
        camera->Build3DView(cx, cy);
    camera->Apply();
    if (is2D)
        StoreCacheEntry(*camera, rect);
    else
        GR_RecordViewArea(x, y, width, height, angle);
}

void Camera_SetDefaultViewRect(float x, float y, float width, float height, float angle)
{
    CCamera* camera = g_CameraManager.GetCamera(g_DefaultCameraId);
    if (!camera) {
        GR_SetViewArea(x, y, width, height, angle);
        return;
    }
    Camera_SetViewRect(x, y, width, height, angle, camera);
    g_CameraManager.SetActiveCamera(camera->GetID());
}

int64_t CameraView_FrameStamp() { return g_FrameStamp; }

void CameraView_NextFrame() { ++g_FrameStamp; }

#ifdef ENGINE_TESTING_HOOKS
void CameraView_TestReset()
{
    CameraCacheEntry* cache = CameraCache();
    for (int32_t i = 0; i < CAMERA_CACHE_SIZE; ++i) cache[i] = CameraCacheEntry{};
    g_FrameStamp = 0;
}
#endif
