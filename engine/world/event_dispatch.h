// Event dispatch: the per-event object lists (which objects have an event,
// rebuilt from the registry at game start and by the object built-ins), the
// run of one event of one instance (PerformEvent, its gate and runner) and
// the phase walk of every step phase. A running event sets event_type,
// event_number and event_object (the object that defined it); those and the
// nesting depth (at most 32) are restored on every exit, exceptions included.
// A phase marks the creation-stamp counter first, so instances created while
// it runs wait for its next run. Lists hold indices only. Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

class CInstance;
struct CObjectDef;
class QXObjectBase;

// Nesting limit of PerformEventRun.
constexpr int32_t EVENT_MAX_NESTING = 32;
constexpr int32_t EVENT_LIST_TYPES = 15;
constexpr int32_t EVENT_LIST_SUBTYPES = 256;

// ---- Per-event object lists -----------------------------------------------------

// Rebuilds the rows Create (0, 0), Destroy (1, 0), Alarm (2, 0..12), Step
// (3, 0..16), Keyboard, Mouse and Other (0..128), Draw (8, 0..77), Key Press,
// Key Release and Gesture (0..128) and Pre-Create (14, 0); empties the
// Collision rows; then the collision pairs and flags.
void Object_BuildEventLists();
// Rebuilds rows (type, 0..lastSubtype): every object index below the object
// count whose definition has the event (own or inherited), ascending.
void Object_BuildEventList(int32_t type, int32_t lastSubtype);
// Flag mode sets OBJDEF_COLLISION on both objects of every collision event;
// pair mode (a definition uses physics, or header feature bit 57) also lists
// each unordered pair once.
void Object_BuildCollisionPairs();
void Object_FreeEventLists();
// The row's object indices; empty outside the table.
std::span<const int32_t> Object_GetEventList(int32_t type, int32_t subtype);

struct CollisionPair {
    int32_t lower;
    int32_t higher;
    CObjectDef* first;  // definition of the lower index
    CObjectDef* second; // definition of the higher index
    int32_t flag;       // 1
};
const std::vector<CollisionPair>& Object_GetCollisionPairs();

// ---- Running events ---------------------------------------------------------------

// Walks list by position, running body on each element. An element that
// the body removed, or that moved, is found again by pointer, so the walk
// neither repeats nor skips an instance when the list changes under it.
template <typename Body>
void Instance_WalkList(const std::vector<CInstance*>& list, Body body)
{
    for (size_t i = 0; i < list.size();) {
        CInstance* instance = list[i];
        body(instance);
        if (i < list.size() && list[i] == instance) {
            ++i;
            continue;
        }
        auto it = std::find(list.begin(), list.end(), instance);
        if (it != list.end()) i = size_t(it - list.begin()) + 1;
    }
}

// The public entry: PerformEventChecked under the instance's own object; a
// script exception that leaves it goes to Exception_HandleUnhandled, which
// ends the process. A null instance does nothing.
void PerformEvent(CInstance* instance, QXObjectBase* other, int32_t type, int32_t subtype);
// The gate: nothing without a room; Clean Up refused while a silenced error
// is pending; while a room change is pending only a persistent instance or
// a persistent room passes, and only Create, Destroy, Alarm, Other and
// Pre-Create. Exceptions propagate.
void PerformEventChecked(CInstance* instance, QXObjectBase* other, int32_t objectIndex, int32_t type,
                         int32_t subtype);
// Finds the event of the object and runs it with the three event values set.
// Nesting beyond 32 raises "PerformEvent recursion depth failure - check for
// infinite loops, check objects for parenting" (silenced: the event does not
// run). Exceptions propagate.
void PerformEventRun(CInstance* instance, QXObjectBase* other, int32_t objectIndex, int32_t type,
                     int32_t subtype);
// PerformEventChecked for every active instance of the room that is neither
// destroyed nor deactivated, in list order, each as its own other; nothing
// while a room change is pending or without a room.
void PerformEventAll(int32_t type, int32_t subtype);
// The creation-stamp counter: each new instance copies it into its
// creation stamp; a phase takes the current value as its mark and moves the
// counter on, so instances created during the phase are newer than the mark.
extern uint64_t g_EventPhaseCounter;

// The phase walk: marks the creation-stamp counter, then for each object of
// row (type, subtype) runs PerformEvent on each of the object's own
// instances that is neither destroyed, deactivated nor newer than the mark.
void Perform_Event(int32_t type, int32_t subtype);
// The same walk, running the event only on instances for which keep answers
// true (asked just before each would run); a null keep keeps every one.
using EventInstanceFilter = bool (*)(CInstance* instance, void* context);
void Perform_EventFiltered(int32_t type, int32_t subtype, EventInstanceFilter keep, void* context);

// Events running now (0 outside events).
int32_t Event_GetNestingDepth();

// ---- Timeline moments ----------------------------------------------------------

// Moments come from the timeline table (TimeLine_FindMoment). An entry with
// bit 0 set holds a script index shifted left by one; otherwise it is a
// CEvent pointer (null: the moment holds nothing).
// Runs one moment with event_type 100000, event_object the timeline and
// event_number the moment's time; refused while a room change is pending.
void Timeline_PerformMoment(CInstance* instance, QXObjectBase* other, int32_t timeline, int32_t moment);
