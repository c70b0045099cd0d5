#include "engine/runtime/step_phases.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <span>

#include "engine/assets/sprite_table.h"
#include "engine/world/timeline.h"
#include "engine/core/conversions.h"
#include "engine/core/mutex.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/graphics/camera_manager.h"
#include "engine/graphics/graphics_services.h"
#include "engine/runtime/runtime_variables.h"
#include "engine/store/dialogs.h"
#include "engine/store/platform_services.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/instance.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"
#include "engine/world/sequence_manager.h"

namespace {

constexpr int32_t kProfileIdStep = 4;
constexpr int32_t kProfileIdAlarm = 8;
constexpr int32_t kProfileIdOther = 10;
constexpr int32_t kViewCount = 8;
// Old-format view angles at or below this are axis-aligned (negative ones
// included).
constexpr float kRotatedAngle = 0.0001f;
constexpr double kMinusRadiansPerDegree = -0.017453292;

bool Live(const CInstance* instance, uint64_t mark)
{
    return !(instance->instanceFlags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED)) && instance->creationStamp <= mark;
}

// Every live instance (as of mark) of the objects of row (type, subtype),
// objects ascending, each object's own list in order. The row is read again
// for every object: an event may rebuild it.
template <typename Body>
void WalkRow(int32_t type, int32_t subtype, uint64_t mark, Body body)
{
    for (size_t k = 0;; ++k) {
        const std::span<const int32_t> row = Object_GetEventList(type, subtype);
        if (k >= row.size()) break;
        const CObjectDef* def = Object_GetDef(row[k]);
        if (!def) continue;
        Instance_WalkList(def->instances, [&](CInstance* instance) {
            if (Live(instance, mark)) body(instance);
        });
    }
}

// One phase: its own mark, then the walk.
template <typename Body>
void WalkPhase(int32_t type, int32_t subtype, Body body)
{
    const uint64_t mark = g_EventPhaseCounter++;
    WalkRow(type, subtype, mark, body);
}

void RunOther(CInstance* instance, int32_t subtype)
{
    PerformEvent(instance, instance, EVENT_OTHER, subtype);
}

// ---- Shapes -------------------------------------------------------------------

bool HasShape(const CInstance* instance)
{
    return Sprite_Exists(instance->spriteIndex) || Sprite_Exists(instance->maskIndex);
}

const BoundingBox& FreshBox(CInstance* instance)
{
    if (instance->instanceFlags & INSTFLAG_BBOX_DIRTY) instance->ComputeBoundingBox(true);
    return instance->bbox;
}

struct ViewRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool rotated = false;
    double cornerX[4] = {};
    double cornerY[4] = {};
    double edgeX[4] = {}; // corner i + 1 - corner i
    double edgeY[4] = {};
    double inside[4] = {}; // sign of the centre's side of edge i
};

void SetCorners(ViewRect* r, const double (&x)[4], const double (&y)[4])
{
    r->rotated = true;
    double cx = 0.0, cy = 0.0;
    for (int i = 0; i < 4; ++i) {
        r->cornerX[i] = x[i];
        r->cornerY[i] = y[i];
        cx += x[i] / 4.0;
        cy += y[i] / 4.0;
    }
    for (int i = 0; i < 4; ++i) {
        r->edgeX[i] = x[(i + 1) % 4] - x[i];
        r->edgeY[i] = y[(i + 1) % 4] - y[i];
        const double side = r->edgeX[i] * (cy - y[i]) - r->edgeY[i] * (cx - x[i]);
        r->inside[i] = side > 0.0 ? 1.0 : (side < 0.0 ? -1.0 : 0.0);
    }
    const auto [minX, maxX] = std::minmax({x[0], x[1], x[2], x[3]});
    const auto [minY, maxY] = std::minmax({y[0], y[1], y[2], y[3]});
    r->left = Real_TruncateToInt32(minX);
    r->right = Real_TruncateToInt32(maxX);
    r->top = Real_TruncateToInt32(minY);
    r->bottom = Real_TruncateToInt32(maxY);
}

// Point strictly on the far side of edge i from the rectangle's centre.
bool Beyond(const ViewRect& r, int i, double px, double py)
{
    const double side = r.edgeX[i] * (py - r.cornerY[i]) - r.edgeY[i] * (px - r.cornerX[i]);
    return side * r.inside[i] < 0.0;
}

bool BoxBeyondSomeEdge(const ViewRect& r, const BoundingBox& b)
{
    const double x[4] = {double(b.left), double(b.right), double(b.right), double(b.left)};
    const double y[4] = {double(b.top), double(b.top), double(b.bottom), double(b.bottom)};
    for (int i = 0; i < 4; ++i) {
        bool all = true;
        for (int c = 0; c < 4 && all; ++c) all = Beyond(r, i, x[c], y[c]);
        if (all) return true;
    }
    return false;
}

bool AnyCornerBeyond(const ViewRect& r, const BoundingBox& b)
{
    const double x[4] = {double(b.left), double(b.right), double(b.right), double(b.left)};
    const double y[4] = {double(b.top), double(b.top), double(b.bottom), double(b.bottom)};
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 4; ++c) {
            if (Beyond(r, i, x[c], y[c])) return true;
        }
    }
    return false;
}

bool BoxOutsideExtremes(const ViewRect& r, const BoundingBox& b)
{
    return b.right < r.left || b.left > r.right || b.bottom < r.top || b.top > r.bottom;
}

bool BoxOutsideView(const ViewRect& r, const BoundingBox& b)
{
    return BoxOutsideExtremes(r, b) || (r.rotated && BoxBeyondSomeEdge(r, b));
}

bool PointOutsideView(const ViewRect& r, float x, float y)
{
    if (x < float(r.left) || x > float(r.right) || y < float(r.top) || y > float(r.bottom)) return true;
    if (!r.rotated) return false;
    for (int i = 0; i < 4; ++i) {
        if (Beyond(r, i, x, y)) return true;
    }
    return false;
}

// (px, py, 0, 1) through m, divided by w when w is usable.
void MapClipPoint(const Matrix& m, double px, double py, double* x, double* y)
{
    const float* e = m.m;
    double ox = px * e[0] + py * e[4] + e[12];
    double oy = px * e[1] + py * e[5] + e[13];
    const double w = px * e[3] + py * e[7] + e[15];
    if (w != 0.0 && std::isfinite(w)) {
        ox /= w;
        oy /= w;
    }
    *x = ox;
    *y = oy;
}

ViewRect CameraRect(int32_t cameraId)
{
    ViewRect r;
    CCamera* camera = cameraId >= 0 ? g_CameraManager.GetCamera(cameraId) : nullptr;
    if (!camera) return r; // empty, at 0
    if (camera->IsDirty()) camera->Rebuild();
    const Matrix& inverse = camera->GetInvViewProjMat();
    const double clipX[4] = {-1.0, 1.0, 1.0, -1.0};
    const double clipY[4] = {1.0, 1.0, -1.0, -1.0};
    double x[4], y[4];
    for (int i = 0; i < 4; ++i) MapClipPoint(inverse, clipX[i], clipY[i], &x[i], &y[i]);
    SetCorners(&r, x, y);
    return r;
}

ViewRect LegacyRect(const RoomView& view)
{
    ViewRect r;
    if (view.angle <= kRotatedAngle) {
        // Nearest integer (ties to even, as the rounding mode is the default);
        // NaN and values beyond int32 give its most negative value.
        r.left = Real_TruncateToInt32(std::nearbyint(double(view.xview)));
        r.top = Real_TruncateToInt32(std::nearbyint(double(view.yview)));
        r.right = Real_TruncateToInt32(std::nearbyint(double(view.xview + view.wview)));
        r.bottom = Real_TruncateToInt32(std::nearbyint(double(view.yview + view.hview)));
        return r;
    }
    const double cx = double(view.xview) + double(view.wview) / 2.0;
    const double cy = double(view.yview) + double(view.hview) / 2.0;
    const double radians = double(view.angle) * kMinusRadiansPerDegree;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double hw = double(view.wview) / 2.0;
    const double hh = double(view.hview) / 2.0;
    const double dx[4] = {-hw, hw, hw, -hw};
    const double dy[4] = {-hh, -hh, hh, hh};
    double x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = cx + dx[i] * c - dy[i] * s;
        y[i] = cy + dx[i] * s + dy[i] * c;
    }
    SetCorners(&r, x, y);
    return r;
}

void OutsideRoom(const CRoom& room)
{
    const int32_t width = room.width;
    const int32_t height = room.height;
    WalkPhase(EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM, [&](CInstance* instance) {
        bool inside;
        if (HasShape(instance)) {
            const BoundingBox& b = FreshBox(instance);
            inside = b.right >= 0 && b.left <= width && b.bottom >= 0 && b.top <= height;
        } else {
            inside = instance->x >= 0.0f && instance->x <= float(width) && instance->y >= 0.0f &&
                     instance->y <= float(height);
        }
        if (inside) {
            instance->instanceFlags &= ~INSTFLAG_OUTSIDE_ROOM;
        } else if (!(instance->instanceFlags & INSTFLAG_OUTSIDE_ROOM)) {
            RunOther(instance, EVENT_OTHER_OUTSIDE_ROOM);
            instance->instanceFlags |= INSTFLAG_OUTSIDE_ROOM;
        }
    });
}

void IntersectBoundary(const CRoom& room)
{
    const int32_t width = room.width;
    const int32_t height = room.height;
    WalkPhase(EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY, [&](CInstance* instance) {
        bool crossing;
        if (HasShape(instance)) {
            const BoundingBox& b = FreshBox(instance);
            crossing = b.left < 0 || b.right > width || b.top < 0 || b.bottom > height;
        } else {
            crossing = instance->x < 0.0f || instance->x > float(width) || instance->y < 0.0f ||
                       instance->y > float(height);
        }
        if (crossing) RunOther(instance, EVENT_OTHER_INTERSECT_BOUNDARY);
    });
}

void ViewEvents(int32_t n, const ViewRect& r)
{
    WalkPhase(EVENT_OTHER, EVENT_OTHER_OUTSIDE_VIEW0 + n, [&](CInstance* instance) {
        const bool outside = HasShape(instance) ? BoxOutsideView(r, FreshBox(instance))
                                                : PointOutsideView(r, instance->x, instance->y);
        if (outside) RunOther(instance, EVENT_OTHER_OUTSIDE_VIEW0 + n);
    });
    WalkPhase(EVENT_OTHER, EVENT_OTHER_BOUNDARY_VIEW0 + n, [&](CInstance* instance) {
        if (!HasShape(instance)) return;
        const BoundingBox& b = FreshBox(instance);
        if (BoxOutsideView(r, b)) return;
        const bool touching = r.rotated ? AnyCornerBeyond(r, b)
                                        : b.right >= r.right || b.left <= r.left || b.bottom >= r.bottom ||
                                              b.top <= r.top;
        if (touching) RunOther(instance, EVENT_OTHER_BOUNDARY_VIEW0 + n);
    });
}

// ---- Timelines ------------------------------------------------------------------

// Runs moments first, first + step, ... up to, not including, end.
void RunMoments(CInstance* instance, int32_t timeline, int32_t first, int32_t end, int32_t step)
{
    for (int32_t i = first; step > 0 ? i < end : i > end; i += step) {
        if (i < 0) break;
        Timeline_PerformMoment(instance, instance, timeline, i);
    }
}

void AdvanceTimeline(CInstance* instance, PathTimelineState* block, const CTimeLine& timeline)
{
    const int32_t index = block->timelineIndex;
    const float p = block->timelinePosition;
    const float s = block->timelineSpeed;
    const float q = block->timelinePrevious;
    // Bounds are taken before any moment runs: a moment may edit the timeline.
    const int32_t lastTime = timeline.GetTime(timeline.GetCount() - 1);
    if (s == 0.0f) {
        RunMoments(instance, index, timeline.FindNext(q), timeline.FindNext(p), 1);
    } else if (s > 0.0f) {
        RunMoments(instance, index, timeline.FindNext(p), timeline.FindNext(p + s), 1);
    } else {
        RunMoments(instance, index, timeline.FindPrev(p), timeline.FindNext(p + s), -1);
    }
    // A moment that moved the position wins over the advance.
    if (block->timelinePosition == p) block->timelinePosition = p + s;
    block->timelinePrevious = p;
    if (instance->instanceFlags & INSTFLAG_TIMELINE_LOOP) {
        if (s >= 0.0f) {
            if (block->timelinePosition > float(lastTime)) block->timelinePosition = 0.0f;
        } else if (block->timelinePosition < 0.0f) {
            block->timelinePosition = float(lastTime);
        }
    }
}

// ---- HTTP -----------------------------------------------------------------------

uint64_t g_PumpCount = 0;

// A finished request's end, also when an event's exception unwinds the pump.
struct RequestDelete {
    void operator()(HTTP_REQ_CONTEXT* request) const { Http_DeleteRequest(request); }
};

// async_load for one event: -1 before and after, and the map made for the
// event destroyed on every way out.
class AsyncLoadScope {
public:
    AsyncLoadScope() { Slot() = -1; }
    ~AsyncLoadScope()
    {
        if (Slot() >= 0) DS_DestroyMap(Slot());
        Slot() = -1;
    }
    AsyncLoadScope(const AsyncLoadScope&) = delete;
    AsyncLoadScope& operator=(const AsyncLoadScope&) = delete;
    static int32_t& Slot() { return g_AsyncLoadMap; }
};

} // namespace

// ---- Handlers -----------------------------------------------------------------------

void HandleStep(int32_t subtype)
{
    PhaseProfile profile(kProfileIdStep);
    Perform_Event(EVENT_STEP, subtype);
}

void HandleAlarm()
{
    PhaseProfile profile(kProfileIdAlarm);
    const uint64_t mark = g_EventPhaseCounter++;
    for (int32_t alarm = 0; alarm < INSTANCE_ALARM_COUNT; ++alarm) {
        WalkRow(EVENT_ALARM, alarm, mark, [&](CInstance* instance) {
            int32_t& counter = instance->alarms[alarm];
            if (counter < 0) return;
            --counter;
            if (counter == 0) PerformEvent(instance, instance, EVENT_ALARM, alarm);
        });
    }
}

void HandleTimeline()
{
    CRoom* room = g_RunRoom;
    if (!room) return;
    const uint64_t mark = g_EventPhaseCounter++;
    CInstance* next = nullptr;
    for (CInstance* instance = room->activeInstances.head; instance; instance = next) {
        next = instance->roomNext;
        if (!Live(instance, mark) || !(instance->instanceFlags & INSTFLAG_TIMELINE_RUNNING)) continue;
        PathTimelineState* block = instance->pathTimeline;
        if (!block || block->timelineIndex < 0) continue;
        const CTimeLine* timeline = TimeLine_Get(block->timelineIndex);
        if (!timeline || timeline->GetCount() == 0) continue;
        AdvanceTimeline(instance, block, *timeline);
    }
}

void HandleOther()
{
    PhaseProfile profile(kProfileIdOther);
    const CRoom* room = g_RunRoom;
    if (!room) return;
    OutsideRoom(*room);
    IntersectBoundary(*room);
    if (!room->viewsEnabled) return;
    for (int32_t n = 0; n < kViewCount; ++n) {
        // An event may switch views off or move them: read the room each time.
        const RoomView& view = room->views[n];
        if (!view.visible) continue;
        const ViewRect rect = Game_Version2Flag ? CameraRect(view.camera) : LegacyRect(view);
        ViewEvents(n, rect);
    }
}

void Async_DispatchEvent(int32_t kind)
{
    const bool dispatched = (kind >= 60 && kind <= 64) || (kind >= 66 && kind <= 75);
    if (!dispatched) return;
    if (g_RunRoom) SequenceManager_BroadcastEvent(g_RunRoom, EVENT_OTHER, kind);
    WalkPhase(EVENT_OTHER, kind, [&](CInstance* instance) {
        PerformEventRun(instance, instance, instance->objectIndex, EVENT_OTHER, kind);
    });
}

void HandleAsyncEvents()
{
    PlatformServices_RunScriptCallbacks();
    // An answered modeless dialog becomes a finished request, delivered below.
    Dialog_Pump();
    Http_ReapThreads();
    std::lock_guard<Mutex> http(Http_GetMutex());
    DS_LockGuard ds;
    // A finished request restarts the walk from the head; the stamp keeps
    // the requests served before it from a second event in the same pump.
    const uint64_t pump = ++g_PumpCount;
    HTTP_REQ_CONTEXT* request = Http_FirstRequest();
    while (request) {
        HTTP_REQ_CONTEXT* next = request->next;
        if (!request->active || request->pumpStamp == pump) {
            request = next;
            continue;
        }
        request->pumpStamp = pump;
        if (request->perStep) request->perStep(request);
        if (request->status == HTTP_STATUS_RECEIVING && request->completion) {
            AsyncLoadScope load;
            Async_DispatchEvent(Async_HttpProgress(request, &AsyncLoadScope::Slot()));
        } else if (request->status == HTTP_STATUS_DONE) {
            Http_Unlink(request);
            std::unique_ptr<HTTP_REQ_CONTEXT, RequestDelete> finished(request);
            {
                AsyncLoadScope load;
                const int32_t kind = request->completion ? request->completion(request, &AsyncLoadScope::Slot()) : 0;
                if (kind >= 60) Async_DispatchEvent(kind);
            }
            finished.reset();
            next = Http_FirstRequest();
        }
        request = next;
    }
}
