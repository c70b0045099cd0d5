#include "engine/graphics/camera.h"

#include "engine/core/argument_checks.h"
#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/room_settings.h"
#include "engine/core/error.h"
#include "engine/core/event_context.h"
#include "engine/core/global_scope.h"
#include "engine/core/script.h"
#include "engine/core/value_buffer.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/transform.h"
#include "engine/object/gc.h"
#include "engine/object/gc_generation.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/object_table.h"
#include "engine/data/gen8.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float TWO_PI = 6.2831855f;
// The 2-D eye sits this far in front of z = 0 and sees depths up to twice
// as far: room depths -16000..16000 map to device depths 0..1.
constexpr float EYE_DISTANCE = 16000.0f;
constexpr float DEPTH_RANGE = 32000.0f;

float Sin32(float v) { return static_cast<float>(std::sin(static_cast<double>(v))); }
float Cos32(float v) { return static_cast<float>(std::cos(static_cast<double>(v))); }

Matrix Zero()
{
    Matrix m;
    std::memset(m.m, 0, sizeof m.m);
    return m;
}

Matrix Identity()
{
    Matrix m;
    Matrix_SetIdentity(m);
    return m;
}

// The inverse, or the matrix itself when it is singular.
Matrix InverseOrSelf(const Matrix& m)
{
    Matrix inverse = m;
    Matrix_Inverse(inverse);
    return inverse;
}

// The up vector of a view turned by angle degrees: (-sin, cos) of the angle.
Vector3 UpVector(float angle)
{
    const float a = angle * -DEG_TO_RAD;
    return {Sin32(a), Cos32(a), 0.0f};
}

// (px, py, 0, 1) x m without the division by w.
Vector3 MapPoint(const Matrix& m, float px, float py)
{
    const float* e = m.m;
    return {px * e[0] + py * e[4] + e[12], px * e[1] + py * e[5] + e[13], px * e[2] + py * e[6] + e[14]};
}

Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

float LengthOrZero(const Vector3& v)
{
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    return squared > 0.0f ? static_cast<float>(std::sqrt(static_cast<double>(squared))) : 0.0f;
}


// The script index a value saves as: -1 for a method value.
int32_t ScriptIndexOf(const RValue& value)
{
    if (value.Kind() == VALUE_OBJECT) return -1;
    int32_t index = -1;
    return RValue_TryToInt32(value, &index) ? index : -1;
}

RValue NoScript()
{
    RValue v;
    v.val = -1.0;
    v.kind = VALUE_REAL;
    return v;
}

// event_object holds the camera's id while its script runs.
class EventObjectScope {
public:
    explicit EventObjectScope(int32_t id) : m_saved(event_object) { event_object = id; }
    ~EventObjectScope() { event_object = m_saved; }
    EventObjectScope(const EventObjectScope&) = delete;
    EventObjectScope& operator=(const EventObjectScope&) = delete;

private:
    int32_t m_saved;
};

} // namespace

// ---- Proxy -----------------------------------------------------------------------

Camera_GCProxy::Camera_GCProxy(CCamera* owner) : QXObjectBase(0, VALUE_UNSET), camera(owner)
{
    tableSlot = GC_RegisterObject(this);
    GC_StampGeneration(this);
    kind = OBJECT_KIND_CONTAINER;
    GC_AddRoot(this);
}

Camera_GCProxy::~Camera_GCProxy()
{
    // Only a shutdown that frees every object reaches here attached.
    if (camera) camera->ForgetProxy();
}

bool Camera_GCProxy::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    if (camera) {
        GC_RememberValue(camera->GetBeginScript());
        GC_RememberValue(camera->GetEndScript());
        GC_RememberValue(camera->GetUpdateScript());
    }
    return true;
}

void Camera_GCProxy::Free(bool deferred)
{
    Clear(deferred, nullptr);
    delete this;
}

void Camera_GCProxy::FreeDeferred(bool deferred, GC_DeferredList* list)
{
    Clear(deferred, list);
    delete this;
}

// ---- Camera ------------------------------------------------------------------------

CCamera::CCamera()
    : m_projection(Identity()),
      m_view(Identity()),
      m_viewProjection(Zero()),
      m_inverseProjection(Identity()),
      m_inverseView(Identity()),
      m_inverseViewProjection(Zero()),
      m_beginScript(NoScript()),
      m_endScript(NoScript()),
      m_updateScript(NoScript())
{
}

CCamera::~CCamera()
{
    if (m_proxy) {
        m_proxy->camera = nullptr;
        GC_RemoveRoot(m_proxy);
        m_proxy = nullptr;
    }
}

void CCamera::RecomputeDerived()
{
    Matrix_Multiply(m_viewProjection, m_view, m_projection);
    m_inverseViewProjection = InverseOrSelf(m_viewProjection);
    // Exact comparisons: a NaN element counts as non-zero.
    const float* p = m_projection.m;
    const float* v = m_view.m;
    m_is2D = p[11] == 0.0f && p[4] == 0.0f && p[8] == 0.0f && p[1] == 0.0f && p[9] == 0.0f && p[2] == 0.0f &&
             p[6] == 0.0f && v[2] == 0.0f && v[6] == 0.0f;
}

void CCamera::SetViewMat(const Matrix& m)
{
    m_view = m;
    m_inverseView = InverseOrSelf(m);
    RecomputeDerived();
}

void CCamera::SetProjMat(const Matrix& m)
{
    m_projection = m;
    m_inverseProjection = InverseOrSelf(m);
    RecomputeDerived();
}

// Both matrices first, so that the derived state is computed once.
void CCamera::StoreBuiltView(const Matrix& view, const Matrix& projection)
{
    m_view = view;
    m_inverseView = InverseOrSelf(view);
    m_projection = projection;
    m_inverseProjection = InverseOrSelf(projection);
    RecomputeDerived();
    m_dirty = false;
}

void CCamera::Build2DView(float cx, float cy)
{
    Matrix view, projection;
    Matrix_BuildLookAt(view, {cx, cy, -EYE_DISTANCE}, {cx, cy, 0.0f}, UpVector(m_angle));
    Matrix_BuildOrtho(projection, m_width, m_height, 0.0f, DEPTH_RANGE);
    StoreBuiltView(view, projection);
}

void CCamera::Build3DView(float cx, float cy)
{
    Matrix view, projection;
    Matrix_BuildLookAt(view, {cx, cy, -m_width}, {cx, cy, 0.0f}, UpVector(m_angle));
    Matrix_BuildPerspective(projection, 1.0f, -(m_height / m_width), 1.0f, DEPTH_RANGE);
    StoreBuiltView(view, projection);
}

void CCamera::Rebuild()
{
    const float cx = m_x + m_width * 0.5f;
    const float cy = m_y + m_height * 0.5f;
    if (m_projection.m[11] == 0.0f)
        Build2DView(cx, cy);
    else
        Build3DView(cx, cy);
}

void CCamera::CopyViewFrom(const CCamera& other)
{
    m_projection = other.m_projection;
    m_view = other.m_view;
    m_viewProjection = other.m_viewProjection;
    m_inverseProjection = other.m_inverseProjection;
    m_inverseView = other.m_inverseView;
    m_inverseViewProjection = other.m_inverseViewProjection;
    m_x = other.m_x;
    m_y = other.m_y;
    m_width = other.m_width;
    m_height = other.m_height;
    m_angle = other.m_angle;
}

void CCamera::StoreScript(RValue& slot, const RValue& value, const char* name)
{
    if (!CheckScriptReference(value, name)) return;
    if (value.Kind() == VALUE_OBJECT && !m_proxy) m_proxy = new Camera_GCProxy(this);
    // The proxy is the container of the store's write barrier.
    GCContextScope container(m_proxy);
    slot = value;
}

void CCamera::SetBeginScript(const RValue& value) { StoreScript(m_beginScript, value, "camera_set_begin_script"); }
void CCamera::SetEndScript(const RValue& value) { StoreScript(m_endScript, value, "camera_set_end_script"); }
void CCamera::SetUpdateScript(const RValue& value)
{
    StoreScript(m_updateScript, value, "camera_set_update_script");
}

bool CCamera::RunScript(const RValue& value)
{
    EventObjectScope scope(m_id);
    // A copy: the script may replace the stored value or destroy the camera.
    const RValue callee = value;
    RValue result;
    QXObjectBase* instance = g_CameraManager.GetScriptInstance();
    if (callee.Kind() == VALUE_OBJECT) {
        Method_Call(instance, instance, &result, 0, callee, nullptr);
        return true;
    }
    const int32_t index = QXGI32(&callee, 0);
    if (index == -1) return false;
    if (g_DataFileSettings.optionFlag) {
        QXObjectBase* global = Global_GetObject();
        Script_Execute(index, global, global, 0, &result, nullptr);
    } else if (instance) {
        Script_Execute(index, instance, instance, 0, &result, nullptr);
    }
    return true;
}

void CCamera::Follow(float targetX, float targetY)
{
    const RoomSettings* room = Room_GetSettings();
    m_x = Camera_FollowAxis(m_x, m_width, m_borderX, m_speedX, targetX, room ? &room->width : nullptr);
    m_y = Camera_FollowAxis(m_y, m_height, m_borderY, m_speedY, targetY, room ? &room->height : nullptr);
    Rebuild();
}

void CCamera::Apply()
{
    if (m_dirty) Rebuild();

    float x, y, width, height, angle;
    if (m_projection.m[11] == 0.0f) {
        const Matrix& m = m_inverseViewProjection;
        const Vector3 left = MapPoint(m, -1.0f, 0.0f);
        const Vector3 right = MapPoint(m, 1.0f, 0.0f);
        const Vector3 top = MapPoint(m, 0.0f, 1.0f);
        const Vector3 bottom = MapPoint(m, 0.0f, -1.0f);
        width = LengthOrZero(Minus(right, left));
        const Vector3 up = Minus(top, bottom);
        height = LengthOrZero(up);
        x = m_inverseView.m[12] - width / 2.0f;
        y = m_inverseView.m[13] - height / 2.0f;
        angle = 0.0f;
        // A view of height 0 has no direction; its angle stays 0.
        if (height > 0.0f) {
            const double dy = std::clamp(static_cast<double>(up.y / height), -1.0, 1.0);
            float radians = static_cast<float>(std::acos(dy));
            if (up.x / height < 0.0f) radians = TWO_PI - radians;
            angle = radians / TWO_PI * 360.0f;
        }
    } else {
        const RoomSettings* room = Room_GetSettings();
        x = 0.0f;
        y = 0.0f;
        width = room ? static_cast<float>(room->width) : 1.0f;
        height = room ? static_cast<float>(room->height) : 1.0f;
        angle = 0.0f;
    }
    GR_RecordViewArea(x, y, width, height, angle);

    const Matrix projection = GetDeviceProjMat();
    GR_SetMatrices(nullptr, &m_view, &projection);
}

Matrix CCamera::GetDeviceProjMat() const
{
    Matrix projection = m_projection;
    for (int row = 0; row < 4; ++row) projection.m[4 * row + 1] = -projection.m[4 * row + 1];
    return projection;
}

void CCamera::Serialize(IBuffer* buffer) const
{
    Buffer_WriteS32(buffer, m_id);
    for (const Matrix* m : {&m_projection, &m_view, &m_viewProjection, &m_inverseProjection, &m_inverseView,
                            &m_inverseViewProjection}) {
        for (float e : m->m) Buffer_WriteF32(buffer, e);
    }
    for (float v : {m_x, m_y, m_width, m_height, m_speedX, m_speedY, m_borderX, m_borderY, m_angle})
        Buffer_WriteF32(buffer, v);
    Buffer_WriteS32(buffer, m_target);
    Buffer_WriteS32(buffer, ScriptIndexOf(m_beginScript));
    Buffer_WriteS32(buffer, ScriptIndexOf(m_endScript));
    Buffer_WriteS32(buffer, ScriptIndexOf(m_updateScript));
    Buffer_WriteS32(buffer, m_is2D ? 1 : 0);
    Buffer_WriteS32(buffer, m_dirty ? 1 : 0);
}

void CCamera::Deserialize(IBuffer* buffer)
{
    m_id = Buffer_ReadS32(buffer);
    for (Matrix* m : {&m_projection, &m_view, &m_viewProjection, &m_inverseProjection, &m_inverseView,
                      &m_inverseViewProjection}) {
        for (float& e : m->m) e = Buffer_ReadF32(buffer);
    }
    for (float* v : {&m_x, &m_y, &m_width, &m_height, &m_speedX, &m_speedY, &m_borderX, &m_borderY, &m_angle})
        *v = Buffer_ReadF32(buffer);
    m_target = Buffer_ReadS32(buffer);
    for (RValue* script : {&m_beginScript, &m_endScript, &m_updateScript}) {
        RValue_Release(script);
        script->val = Buffer_ReadS32(buffer);
        script->kind = VALUE_REAL;
    }
    m_is2D = Buffer_ReadS32(buffer) != 0;
    m_dirty = Buffer_ReadS32(buffer) != 0;
}

bool CheckScriptReference(const RValue& value, const char* name)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: return true;
    case VALUE_OBJECT:
        if (value.pObj && value.pObj->kind == OBJECT_KIND_METHOD) return true;
        break;
    default: break;
    }
    Error_Raise("%s :: invalid script reference", name);
    return false;
}

float Camera_FollowAxis(float position, float size, float border, float speed, float target, const int32_t* roomSize)
{
    float next;
    if (2.0f * border >= size)
        next = target - size * 0.5f;
    else if (position > target - border)
        next = target - border;
    else if (target + border > position + size)
        next = target + border - size;
    else
        next = position;

    next = std::max(0.0f, next);
    if (roomSize && size + next > static_cast<float>(*roomSize)) next = static_cast<float>(*roomSize) - size;
    if (speed >= 0.0f) {
        if (position > next && position - next > speed) next = position - speed;
        if (next > position && next - position > speed) next = position + speed;
    }
    return next;
}
