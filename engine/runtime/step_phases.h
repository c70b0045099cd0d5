// The step's event-phase handlers: Step events, alarms, timelines, the
// "other" events about the room and the views, and the asynchronous pump
// with its dispatch. Every handler but the timeline one walks a per-event
// object list and each object's own instances, after one mark of the
// creation-stamp counter: instances made, destroyed or deactivated while the
// phase runs are not served by it. Timelines walk the room's active list.
// Timelines come from the timeline table (engine/assets/timeline.h); the
// HTTP request list is a least stand-in here (a list the HTTP workers append
// to); the platform and sequence services come in through g_AsyncHooks. Main thread
// only, except the request list: HTTP workers change a request's status and
// byte counts holding "HttpMutex", which the pump holds for its whole walk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/timeline.h"
#include "engine/core/profiler.h"

class Mutex;
struct CRoom;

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
// The platform's queued callbacks, then the HTTP request list: progress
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
constexpr int32_t EVENT_OTHER_ASYNC_HTTP = 62;

struct AsyncHooks {
    // The platform layer's queued script callbacks.
    void (*runScriptCallbacks)() = nullptr;
    // Closes finished HTTP worker threads (Http_ReapThreads).
    void (*reapHttpThreads)() = nullptr;
    // CSequenceManager::BroadcastEvent for the room's sequence instances.
    void (*sequenceBroadcast)(CRoom* room, int32_t type, int32_t subtype) = nullptr;
};
extern AsyncHooks g_AsyncHooks;

// ---- HTTP request list (stand-in) ------------------------------------------------

constexpr int32_t HTTP_STATUS_RECEIVING = 3;
constexpr int32_t HTTP_STATUS_DONE = 7;

// One request. Owned by the list from Http_AddRequest on; the pump unlinks a
// finished one, runs its clean-up callback and deletes it.
struct HTTP_REQ_CONTEXT {
    HTTP_REQ_CONTEXT* next = nullptr;
    int32_t id = 0;
    int32_t status = 0; // changed by its worker under "HttpMutex"
    bool active = true;
    std::string url;
    int64_t contentLength = -1; // expected size, -1 unknown
    int64_t received = 0;       // bytes so far
    void* userData = nullptr;
    // Runs on every pump while present.
    void (*perStep)(HTTP_REQ_CONTEXT* request) = nullptr;
    // Fills a result map (its id stored in *resultMap, left -1 for none) and
    // answers the event kind (60 or more is dispatched).
    int32_t (*completion)(HTTP_REQ_CONTEXT* request, int32_t* resultMap) = nullptr;
    void (*cleanup)(HTTP_REQ_CONTEXT* request) = nullptr;
    uint64_t pumpStamp = 0; // the pump that served it last
};

// "HttpMutex", made on first use.
Mutex& Http_GetMutex();
// Appends request (taking ownership), holding "HttpMutex".
void Http_AddRequest(HTTP_REQ_CONTEXT* request);
// Deletes every request (clean-up callbacks run), holding "HttpMutex".
void Http_FreeAll();
int32_t Http_RequestCount();
// The progress map of a request still receiving: {"id", "status" 1, "url",
// "contentLength", "sizeDownloaded"}; its id goes to *resultMap. Answers 62.
int32_t Async_HttpProgress(HTTP_REQ_CONTEXT* request, int32_t* resultMap);

