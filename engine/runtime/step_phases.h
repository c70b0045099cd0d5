// The step's event-phase handlers: Step events, alarms, timelines, the
// "other" events about the room and the views, and the asynchronous pump
// with its dispatch. Every handler but the timeline one walks a per-event
// object list and each object's own instances, after one mark of the
// creation-stamp counter: instances made, destroyed or deactivated while the
// phase runs are not served by it. Timelines walk the room's active list;
// they come from the timeline table (engine/world/timeline.h). The
// asynchronous pump runs the platform's callbacks, then walks the HTTP
// request records (engine/net/http_requests.h) holding "HttpMutex" for the
// whole walk. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/world/timeline.h"
#include "engine/core/profiler.h"
#include "engine/net/http_requests.h"

// The profiler's engine marker (kind 6) around a handler; nothing while the
// profiler is inactive.
class PhaseProfile : public ProfilerScope {
public:
    static constexpr int32_t kKindEngine = 6;
    explicit PhaseProfile(int32_t id) : ProfilerScope(kKindEngine, id) {}
};

// ---- Handlers -------------------------------------------------------------------

// Step events (3, subtype): 1 begin, 0 normal, 2 end.
void HandleStep(int32_t subtype);
// Alarm events (2, 0..11). An alarm counts down only in instances whose
// object has its event; it fires when it reaches exactly 0 and is -1 after.
void HandleAlarm();
// Advances every running timeline of the room's active list by its speed
// and runs the moments passed.
void HandleTimeline();
// Outside Room (7, 0), Intersect Boundary (7, 1), Outside View n (7, 40 + n)
// and Boundary View n (7, 50 + n); nothing without a running room.
void HandleOther();
// The platform's queued callbacks, then the HTTP request records: progress
// events (62) for receiving requests, completion events for finished ones.
void HandleAsyncEvents();
// The asynchronous event (7, kind) for the room's sequences, then for every
// instance of the objects with the event. Kinds 60..64 and 66..75 only.
// Script exceptions pass through; no room-change gate.
void Async_DispatchEvent(int32_t kind);

// Instance flag: outside the room when the Outside Room phase last saw it.
constexpr uint32_t INSTFLAG_OUTSIDE_ROOM = 0x2000;

constexpr int32_t EVENT_OTHER_OUTSIDE_ROOM = 0;
constexpr int32_t EVENT_OTHER_INTERSECT_BOUNDARY = 1;
constexpr int32_t EVENT_OTHER_OUTSIDE_VIEW0 = 40;
constexpr int32_t EVENT_OTHER_BOUNDARY_VIEW0 = 50;

