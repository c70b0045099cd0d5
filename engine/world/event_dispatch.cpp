#include "engine/world/event_dispatch.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/world/timeline.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/core/event_context.h"
#include "engine/core/script.h"
#include "engine/world/instance.h"
#include "engine/data/gen8.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"

uint64_t g_EventPhaseCounter = 0;

namespace {

constexpr const char* kRecursionFailure =
    "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting";

// Header feature word bit 57 asks for the collision pair list.
constexpr uint64_t kFeatureCollisionPairs = uint64_t(1) << 57;

struct EventRow {
    std::vector<int32_t> objects; // capacity survives rebuilds
};

EventRow g_Rows[EVENT_LIST_TYPES][EVENT_LIST_SUBTYPES];
std::vector<CollisionPair> g_CollisionPairs;
int32_t g_NestingDepth = 0;

// The built rows: type and last subtype (inclusive).
constexpr std::pair<int32_t, int32_t> kBuiltRows[] = {
    {EVENT_CREATE, 0},    {EVENT_DESTROY, 0},    {EVENT_ALARM, 12},      {EVENT_STEP, 16},
    {EVENT_KEYBOARD, 128}, {EVENT_MOUSE, 128},    {EVENT_OTHER, 128},     {EVENT_DRAW, 77},
    {EVENT_KEYPRESS, 128}, {EVENT_KEYRELEASE, 128}, {EVENT_GESTURE, 128}, {EVENT_PRE_CREATE, 0},
};

bool RoomChangePending()
{
    return g_RoomPending != ROOM_PENDING_NONE;
}

// Event values and nesting depth of the enclosing event, restored on every
// exit of the inner one.
class EventScope {
public:
    EventScope() : m_type(event_type), m_object(event_object), m_number(event_number) { ++g_NestingDepth; }
    ~EventScope()
    {
        --g_NestingDepth;
        event_type = m_type;
        event_object = m_object;
        event_number = m_number;
    }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

private:
    int32_t m_type;
    int32_t m_object;
    int32_t m_number;
};

} // namespace

// ---- Lists ------------------------------------------------------------------------

void Object_BuildEventList(int32_t type, int32_t lastSubtype)
{
    if (type < 0 || type >= EVENT_LIST_TYPES) return;
    lastSubtype = std::min(lastSubtype, EVENT_LIST_SUBTYPES - 1);
    const int32_t count = Object_GetCount();
    for (int32_t subtype = 0; subtype <= lastSubtype; ++subtype) {
        std::vector<int32_t>& row = g_Rows[type][subtype].objects;
        row.clear();
        for (int32_t index = 0; index < count; ++index) {
            if (Object_HasEvent(Object_GetDef(index), type, subtype)) row.push_back(index);
        }
    }
}

void Object_BuildEventLists()
{
    for (const auto& [type, last] : kBuiltRows) Object_BuildEventList(type, last);
    for (EventRow& row : g_Rows[EVENT_COLLISION]) row.objects.clear();
    Object_BuildCollisionPairs();
}

void Object_BuildCollisionPairs()
{
    g_CollisionPairs.clear();
    const int32_t count = Object_GetCount();
    bool pairMode = (g_GameHeader.functionUseFlags & kFeatureCollisionPairs) != 0;
    for (int32_t i = 0; i < count && !pairMode; ++i) {
        const CObjectDef* def = Object_GetDef(i);
        pairMode = def && def->usesPhysics;
    }

    std::set<std::pair<int32_t, int32_t>> listed;
    for (int32_t i = 0; i < count; ++i) {
        CObjectDef* def = Object_GetDef(i);
        if (!def) continue;
        // The other objects in ascending order, as a pair-by-pair scan meets them.
        std::vector<int32_t> others;
        for (int32_t e = 0; e < def->events.capacity; ++e) {
            const ObjectEventMap::Entry& entry = def->events.entries[e];
            if (entry.hash > 0 && Event_KeyType(entry.key) == EVENT_COLLISION) {
                others.push_back(Event_KeySubtype(entry.key));
            }
        }
        std::sort(others.begin(), others.end());
        for (int32_t j : others) {
            CObjectDef* other = j >= 0 && j < count ? Object_GetDef(j) : nullptr;
            if (!other) continue;
            def->flags |= OBJDEF_COLLISION;
            other->flags |= OBJDEF_COLLISION;
            if (!pairMode) continue;
            const int32_t lower = std::min(i, j);
            const int32_t higher = std::max(i, j);
            if (!listed.insert({lower, higher}).second) continue;
            g_CollisionPairs.push_back({lower, higher, Object_GetDef(lower), Object_GetDef(higher), 1});
        }
    }
}

void Object_FreeEventLists()
{
    for (auto& rows : g_Rows) {
        for (EventRow& row : rows) std::vector<int32_t>().swap(row.objects);
    }
    std::vector<CollisionPair>().swap(g_CollisionPairs);
}

std::span<const int32_t> Object_GetEventList(int32_t type, int32_t subtype)
{
    if (type < 0 || type >= EVENT_LIST_TYPES || subtype < 0 || subtype >= EVENT_LIST_SUBTYPES) return {};
    return g_Rows[type][subtype].objects;
}

const std::vector<CollisionPair>& Object_GetCollisionPairs()
{
    return g_CollisionPairs;
}

// ---- Running -----------------------------------------------------------------------

void PerformEventRun(CInstance* instance, QXObjectBase* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    CEvent* event = Object_GetEvent(Object_GetDef(objectIndex), type, subtype);
    if (!event) return;
    EventScope scope;
    if (g_NestingDepth > EVENT_MAX_NESTING) {
        Error_Raise("%s", kRecursionFailure);
        return;
    }
    event_type = type;
    event_object = event->owner;
    event_number = subtype;
    event->Execute(instance, other);
}

void PerformEventChecked(CInstance* instance, QXObjectBase* other, int32_t objectIndex, int32_t type,
                         int32_t subtype)
{
    if (!g_RunRoom) return;
    if (type == EVENT_CLEAN_UP) {
        if (g_ErrorState.raised) return;
    } else if (RoomChangePending()) {
        const bool persistent = (instance && (instance->instanceFlags & INSTFLAG_PERSISTENT)) || g_RunRoom->persistent;
        if (!persistent) return;
        if (type != EVENT_CREATE && type != EVENT_DESTROY && type != EVENT_ALARM && type != EVENT_OTHER &&
            type != EVENT_PRE_CREATE) {
            return;
        }
    }
    PerformEventRun(instance, other, objectIndex, type, subtype);
}

void PerformEvent(CInstance* instance, QXObjectBase* other, int32_t type, int32_t subtype)
{
    if (!instance) return;
    try {
        PerformEventChecked(instance, other, instance->objectIndex, type, subtype);
    } catch (const QXDKLException& exception) {
        Exception_HandleUnhandled(exception);
    }
}

void PerformEventAll(int32_t type, int32_t subtype)
{
    if (!g_RunRoom || RoomChangePending()) return;
    InstanceList_Walk(&g_RunRoom->activeInstances, [type, subtype](CInstance* instance) {
        if (instance->instanceFlags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED)) return;
        PerformEventChecked(instance, instance, instance->objectIndex, type, subtype);
    });
}

void Perform_Event(int32_t type, int32_t subtype)
{
    Perform_EventFiltered(type, subtype, nullptr, nullptr);
}

void Perform_EventFiltered(int32_t type, int32_t subtype, EventInstanceFilter keep, void* context)
{
    const uint64_t mark = g_EventPhaseCounter++;
    if (type < 0 || type >= EVENT_LIST_TYPES || subtype < 0 || subtype >= EVENT_LIST_SUBTYPES) return;
    // The row is read by position: an object built-in may rebuild it.
    const std::vector<int32_t>& row = g_Rows[type][subtype].objects;
    for (size_t k = 0; k < row.size(); ++k) {
        const CObjectDef* def = Object_GetDef(row[k]);
        if (!def) continue;
        Instance_WalkList(def->instances, [&](CInstance* instance) {
            if (instance->instanceFlags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED)) return;
            if (instance->creationStamp > mark) return;
            if (keep && !keep(instance, context)) return;
            PerformEvent(instance, instance, type, subtype);
        });
    }
}

int32_t Event_GetNestingDepth()
{
    return g_NestingDepth;
}

// ---- Timeline moments --------------------------------------------------------------

void Timeline_PerformMoment(CInstance* instance, QXObjectBase* other, int32_t timeline, int32_t moment)
{
    if (RoomChangePending()) return;
    int32_t time = 0;
    uintptr_t entry = 0;
    if (!TimeLine_FindMoment(timeline, moment, &time, &entry) || entry == 0) return;
    struct Restore {
        int32_t type = event_type;
        int32_t object = event_object;
        int32_t number = event_number;
        ~Restore()
        {
            event_type = type;
            event_object = object;
            event_number = number;
        }
    } restore;
    event_object = timeline;
    event_type = EVENT_TIMELINE;
    event_number = time;
    if (entry & 1) {
        RValue result;
        Script_Execute(int32_t(entry >> 1), instance, other, 0, &result, nullptr);
    } else {
        reinterpret_cast<CEvent*>(entry)->Execute(instance, other);
    }
}
