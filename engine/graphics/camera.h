// Cameras: a CCamera turns a view rectangle (position, size and angle in
// room units) into a view and a projection matrix, follows a target
// position (the scene finds the instance or object it names) within
// borders and speed limits, runs its update, begin and end
// scripts and hands its matrices to the transform state when applied.
// Invariant: the view-projection and the three inverses always match the
// view and projection last set (SetViewMat / SetProjMat keep them together);
// `dirty` says position, size or angle changed since they were built. A
// camera owns its script values and its collector proxy (which keeps method
// values alive); the camera manager owns the cameras. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/rvalue.h"
#include "engine/graphics/matrix.h"
#include "engine/object/object_base.h"

class CCamera;
class IBuffer;

// The collected stand-in of a camera that holds method values: a root of the
// collector while its camera lives; marking it queues the camera's script
// values. The camera forgets it (unrooted, camera pointer cleared) when it is
// destroyed, and the collector frees it afterwards.
class Camera_GCProxy : public QXObjectBase {
public:
    // Registered, stamped, object kind 7 and a collector root.
    explicit Camera_GCProxy(CCamera* owner);
    ~Camera_GCProxy() override;

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // Empties and deletes the proxy.
    void Free(bool deferred) override;
    void FreeDeferred(bool deferred, GC_DeferredList* list) override;

    CCamera* camera;
};

class CCamera {
public:
    // Identity projection, view and inverses, zero view-projection and its
    // inverse, everything else zero or none (target and id -1, scripts -1).
    CCamera();
    // Forgets the proxy, then releases the script values.
    ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    // Rebuild the matrices around centre (cx, cy): orthographic looking down
    // +z from z -16000, or perspective from distance `width`. Both clear dirty.
    void Build2DView(float cx, float cy);
    void Build3DView(float cx, float cy);
    // Around the rectangle's centre; perspective while projection element 11
    // is not 0 (NaN counts as not 0).
    void Rebuild();

    // Stores m and recomputes the view-projection, the inverses (a singular
    // matrix's inverse slot holds the matrix itself) and the 2-D flag.
    void SetViewMat(const Matrix& m);
    void SetProjMat(const Matrix& m);
    const Matrix& GetViewMat() const { return m_view; }
    const Matrix& GetProjMat() const { return m_projection; }
    const Matrix& GetViewProjMat() const { return m_viewProjection; }
    const Matrix& GetInvViewProjMat() const { return m_inverseViewProjection; }
    const Matrix& GetInvViewMat() const { return m_inverseView; }
    const Matrix& GetInvProjMat() const { return m_inverseProjection; }
    // The projection as the device receives it: the second column negated
    // (projection x diag(1, -1, 1, 1)), so that room y grows downwards.
    Matrix GetDeviceProjMat() const;

    // Plain stores: none of them marks the camera dirty.
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    float GetAngle() const { return m_angle; }
    void SetX(float v) { m_x = v; }
    void SetY(float v) { m_y = v; }
    void SetWidth(float v) { m_width = v; }
    void SetHeight(float v) { m_height = v; }
    void SetAngle(float v) { m_angle = v; }
    // Largest move per update when following; negative: no limit.
    float GetSpeedX() const { return m_speedX; }
    float GetSpeedY() const { return m_speedY; }
    void SetSpeed(float x, float y)
    {
        m_speedX = x;
        m_speedY = y;
    }
    float GetBorderX() const { return m_borderX; }
    float GetBorderY() const { return m_borderY; }
    void SetBorder(float x, float y)
    {
        m_borderX = x;
        m_borderY = y;
    }
    // Instance id (100000 or more) or object index to follow; -1 none.
    int32_t GetTarget() const { return m_target; }
    void SetTarget(int32_t v) { m_target = v; }

    bool Is2D() const { return m_is2D; }
    bool IsDirty() const { return m_dirty; }
    void MarkDirty() { m_dirty = true; }
    int32_t GetID() const { return m_id; }
    void SetID(int32_t id) { m_id = id; }
    bool IsRoomCopy() const { return m_roomCopy; }
    void SetRoomCopy(bool v) { m_roomCopy = v; }
    bool IsPersistent() const { return m_persistent; }
    void SetPersistent(bool v) { m_persistent = v; }

    // The six matrices and x, y, width, height and angle.
    void CopyViewFrom(const CCamera& other);

    // A script index (real, int32, int64 or bool; -1 none) or a method value;
    // anything else raises "<built-in name> :: invalid script reference" and
    // keeps the old value.
    void SetBeginScript(const RValue& value);
    void SetEndScript(const RValue& value);
    void SetUpdateScript(const RValue& value);
    const RValue& GetBeginScript() const { return m_beginScript; }
    const RValue& GetEndScript() const { return m_endScript; }
    const RValue& GetUpdateScript() const { return m_updateScript; }

    // Runs value with event_object set to the camera's id (restored after,
    // also when the script raises). False, running nothing, for -1.
    bool RunScript(const RValue& value);
    bool RunBeginScript() { return RunScript(m_beginScript); }
    bool RunEndScript() { return RunScript(m_endScript); }

    // The per-frame update (Camera_Update of the scene) is the update
    // script when there is one, else following the target, then a rebuild
    // when dirty. True when the update script ran; it may destroy the camera.
    bool RunUpdateScript() { return RunScript(m_updateScript); }
    // One step of following toward the target position (floored room
    // coordinates): within the borders, speeds and the running room; rebuilt.
    void Follow(float targetX, float targetY);
    void RebuildIfDirty()
    {
        if (m_dirty) Rebuild();
    }
    // Makes the camera current: rebuilt when dirty, the graphics layer's view
    // area derived from the matrices, the view and the y-flipped projection
    // handed to the transform state.
    void Apply();

    // The saved-game record; script values come back as numbers, a saved
    // method value as none.
    void Serialize(IBuffer* buffer) const;
    void Deserialize(IBuffer* buffer);

    // The proxy forgets a camera it outlives only when the whole collector
    // shuts down.
    void ForgetProxy() { m_proxy = nullptr; }

private:
    void StoreScript(RValue& slot, const RValue& value, const char* name);
    void RecomputeDerived();
    // Stores both matrices and their inverses, recomputes once, clears dirty.
    void StoreBuiltView(const Matrix& view, const Matrix& projection);

    Camera_GCProxy* m_proxy = nullptr;
    Matrix m_projection;
    Matrix m_view;
    Matrix m_viewProjection;
    Matrix m_inverseProjection;
    Matrix m_inverseView;
    Matrix m_inverseViewProjection;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_speedX = 0.0f;
    float m_speedY = 0.0f;
    float m_borderX = 0.0f;
    float m_borderY = 0.0f;
    float m_angle = 0.0f;
    int32_t m_target = -1;
    int32_t m_id = -1;
    RValue m_beginScript;
    RValue m_endScript;
    RValue m_updateScript;
    bool m_is2D = true;
    bool m_dirty = false;
    bool m_roomCopy = false;
    bool m_persistent = false;
};

// The script-reference test of the camera's and the layers' script setters:
// a real, int32, int64 or bool, or a method value. Anything else raises
// "<name> :: invalid script reference" and answers false (when silenced).
bool CheckScriptReference(const RValue& value, const char* name);

// One axis of following: keeps the target at least `border` inside the view
// (centred when the view is narrower than two borders), inside the room
// (when roomSize is given) and within `speed` of the old position.
float Camera_FollowAxis(float position, float size, float border, float speed, float target,
                        const int32_t* roomSize);
