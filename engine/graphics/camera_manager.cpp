#include "engine/graphics/camera_manager.h"

#include "engine/core/conversions.h"
#include "engine/core/room_settings.h"
#include "engine/core/value_buffer.h"

#include <algorithm>

CCameraManager g_CameraManager;
int32_t g_DefaultCameraId = -1;

namespace {

// Larger saved lists are taken for corrupt data.
constexpr int32_t MAX_SAVED_CAPACITY = 1 << 20;

} // namespace

CCameraManager::CCameraManager() : m_list(1) {}

CCameraManager::~CCameraManager() = default;

int32_t CCameraManager::FreeEntry()
{
    const int32_t capacity = GetCapacity();
    for (int32_t i = std::max(0, m_searchStart); i < capacity; ++i) {
        if (!m_list[static_cast<size_t>(i)]) return i;
    }
    m_list.resize(static_cast<size_t>(std::max(1, 2 * capacity)));
    return capacity;
}

CCamera* CCameraManager::CreateCamera()
{
    const int32_t index = FreeEntry();
    m_list[static_cast<size_t>(index)] = std::make_unique<CCamera>();
    CCamera* camera = m_list[static_cast<size_t>(index)].get();
    camera->SetID(index);
    m_cache = index;
    return camera;
}

CCamera* CCameraManager::AddCameraAt(CCamera* camera, int32_t index)
{
    std::unique_ptr<CCamera> owned(camera);
    if (!owned || index < -1) return nullptr;
    if (index == -1) {
        index = FreeEntry();
    } else if (index >= GetCapacity()) {
        int32_t capacity = std::max(1, 2 * GetCapacity());
        if (capacity <= index) capacity = index + 16;
        m_list.resize(static_cast<size_t>(capacity));
    } else if (m_list[static_cast<size_t>(index)]) {
        DestroyCamera(index);
    }
    owned->SetID(index);
    m_list[static_cast<size_t>(index)] = std::move(owned);
    return camera;
}

void CCameraManager::ForgetPointer(const CCamera* camera)
{
    if (m_active == camera) m_active = nullptr;
    for (CCamera*& slot : m_viewSlots) {
        if (slot == camera) slot = nullptr;
    }
}

void CCameraManager::DestroyCamera(int32_t id)
{
    const int32_t index = FindIndex(id);
    if (index < 0) return;
    ForgetPointer(m_list[static_cast<size_t>(index)].get());
    m_list[static_cast<size_t>(index)].reset();
    if (m_cache == index) m_cache = -1;
    RefreshViewSlots();
}

int32_t CCameraManager::FindIndex(int32_t id)
{
    if (id == -1) return -1;
    const int32_t capacity = GetCapacity();
    if (m_cache >= 0 && m_cache < capacity) {
        const CCamera* cached = m_list[static_cast<size_t>(m_cache)].get();
        if (cached && cached->GetID() == id) return m_cache;
    }
    for (int32_t i = 0; i < capacity; ++i) {
        const CCamera* camera = m_list[static_cast<size_t>(i)].get();
        if (camera && camera->GetID() == id) {
            m_cache = i;
            return i;
        }
    }
    return -1;
}

CCamera* CCameraManager::GetCamera(int32_t id)
{
    if (m_cache >= 0 && m_cache < GetCapacity()) {
        CCamera* cached = m_list[static_cast<size_t>(m_cache)].get();
        if (cached && cached->GetID() == id) return cached;
    }
    for (CCamera* slot : m_viewSlots) {
        if (slot && slot->GetID() == id) return slot;
    }
    const int32_t index = FindIndex(id);
    return index >= 0 ? m_list[static_cast<size_t>(index)].get() : nullptr;
}

CCamera* CCameraManager::SetActiveCamera(int32_t id)
{
    m_active = GetCamera(id);
    return m_active;
}

CCamera* CCameraManager::CloneCamera(int32_t id)
{
    const CCamera* source = GetCamera(id);
    if (!source) return nullptr;
    CCamera* clone = CreateCamera();
    clone->SetX(source->GetX());
    clone->SetY(source->GetY());
    clone->SetWidth(source->GetWidth());
    clone->SetHeight(source->GetHeight());
    clone->SetSpeed(source->GetSpeedX(), source->GetSpeedY());
    clone->SetBorder(source->GetBorderX(), source->GetBorderY());
    clone->SetAngle(source->GetAngle());
    clone->SetTarget(source->GetTarget());
    clone->SetBeginScript(source->GetBeginScript());
    clone->SetEndScript(source->GetEndScript());
    clone->SetUpdateScript(source->GetUpdateScript());
    clone->SetViewMat(source->GetViewMat());
    clone->SetProjMat(source->GetProjMat());
    clone->SetRoomCopy(true);
    clone->SetPersistent(source->IsPersistent());
    return clone;
}

CCamera* CCameraManager::CreateFromRoomView(const RoomView& view)
{
    CCamera* camera = CreateCamera();
    camera->SetX(view.xview);
    camera->SetY(view.yview);
    camera->SetWidth(view.wview);
    camera->SetHeight(view.hview);
    camera->SetSpeed(static_cast<float>(view.hspeed), static_cast<float>(view.vspeed));
    camera->SetBorder(static_cast<float>(view.hborder), static_cast<float>(view.vborder));
    camera->SetAngle(0.0f);
    camera->SetTarget(view.object);
    camera->Build2DView(camera->GetX() + camera->GetWidth() * 0.5f, camera->GetY() + camera->GetHeight() * 0.5f);
    return camera;
}

void CCameraManager::RefreshViewSlots()
{
    const RoomSettings* room = Room_GetSettings();
    if (!room) return;
    auto lookup = [this](int32_t id) {
        const int32_t index = FindIndex(id);
        return index >= 0 ? m_list[static_cast<size_t>(index)].get() : nullptr;
    };
    m_viewSlots[0] = lookup(g_DefaultCameraId);
    for (int32_t view = 0; view < ROOM_VIEW_COUNT; ++view) m_viewSlots[view + 1] = lookup(room->views[view].camera);
}

CCamera* CCameraManager::GetViewSlot(int32_t slot) const
{
    return slot >= 0 && slot < CAMERA_VIEW_SLOTS ? m_viewSlots[slot] : nullptr;
}

void CCameraManager::EndRoom()
{
    for (int32_t i = std::max(0, m_searchStart); i < GetCapacity(); ++i) {
        const CCamera* camera = m_list[static_cast<size_t>(i)].get();
        if (camera && camera->IsRoomCopy() && !camera->IsPersistent()) DestroyCamera(camera->GetID());
    }
    std::fill(std::begin(m_viewSlots), std::end(m_viewSlots), nullptr);
}

void CCameraManager::Clear()
{
    for (std::unique_ptr<CCamera>& entry : m_list) entry.reset();
    m_active = nullptr;
    std::fill(std::begin(m_viewSlots), std::end(m_viewSlots), nullptr);
    m_scriptInstance = nullptr;
    m_cache = -1;
}

void CCameraManager::SetSearchStartToLookupCache() { m_searchStart = std::max(0, m_cache); }

void CCameraManager::Serialize(IBuffer* buffer) const
{
    Buffer_WriteS32(buffer, GetCapacity());
    for (const std::unique_ptr<CCamera>& entry : m_list) {
        Buffer_WriteS32(buffer, entry ? 1 : 0);
        if (entry) entry->Serialize(buffer);
    }
}

void CCameraManager::Deserialize(IBuffer* buffer)
{
    for (std::unique_ptr<CCamera>& entry : m_list) {
        if (entry) DestroyCamera(entry->GetID());
    }
    const int32_t count = Buffer_ReadS32(buffer);
    if (count < 0 || count > MAX_SAVED_CAPACITY) return;
    for (int32_t i = 0; i < count; ++i) {
        if (Buffer_ReadS32(buffer) == 0) continue;
        auto camera = std::make_unique<CCamera>();
        camera->Deserialize(buffer);
        const int32_t id = camera->GetID();
        if (id < 0 || id >= count) return;
        AddCameraAt(camera.release(), id);
    }
}

int32_t Camera_CreateDefault()
{
    g_DefaultCameraId = g_CameraManager.CreateCamera()->GetID();
    return g_DefaultCameraId;
}

int32_t Camera_CreateForRoomView(const RoomView* view)
{
    return view ? g_CameraManager.CreateFromRoomView(*view)->GetID() : -1;
}

int32_t Camera_CloneForRoom(int32_t id)
{
    const CCamera* clone = g_CameraManager.CloneCamera(id);
    return clone ? clone->GetID() : -1;
}

void Camera_SetKeep(int32_t id, bool keep)
{
    if (CCamera* camera = g_CameraManager.GetCamera(id)) camera->SetPersistent(keep);
}
