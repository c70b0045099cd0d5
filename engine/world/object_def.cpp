#include "engine/world/object_def.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/core/code.h"
#include "engine/core/console.h"
#include "engine/core/engine_services.h"
#include "engine/core/timing.h"
#include "engine/world/instance.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/code_binding.h"
#include "engine/data/game_file.h"
#include "engine/world/object_def_internal.h"

bool g_ArgumentRelative = false;

namespace {

// Every CEvent ever made, freed only by Object_FreeAll: descendants share
// their ancestors' events, so no single definition may free one.
std::vector<std::unique_ptr<CEvent>>& EventPool()
{
    static std::vector<std::unique_ptr<CEvent>> pool;
    return pool;
}

int32_t g_InternalObject = -1;

constexpr size_t kCollectedEventsStart = 256;

CHash<CObjectDef>& ObjectTable()
{
    static CHash<CObjectDef> table(512);
    return table;
}

int32_t g_ObjectCount = 0;

void Erase(std::vector<CInstance*>* list, CInstance* instance)
{
    list->erase(std::remove(list->begin(), list->end(), instance), list->end());
}

// Calls f for def and each ancestor. The walk is bounded by the table's size
// so that a parent cycle in bad data cannot loop forever.
template <typename F>
void ForEachAncestor(CObjectDef* def, F f)
{
    for (int32_t steps = ObjectTable().count; def && steps >= 0; --steps) {
        f(def);
        def = def->parentIndex >= 0 ? Object_GetDef(def->parentIndex) : nullptr;
    }
}

} // namespace

// ---- Registry core ------------------------------------------------------------

CObjectDef* Object_GetDef(int32_t index)
{
    return ObjectTable().Find(index);
}

bool Object_Exists(int32_t index)
{
    return Object_GetDef(index) != nullptr;
}

void Object_SetDef(int32_t index, CObjectDef* def)
{
    ObjectTable().Remove(index);
    if (!def) return;
    ObjectTable().Insert(index, def);
    if (index >= g_ObjectCount) g_ObjectCount = index + 1;
}

CHash<CObjectDef>& Object_GetTable()
{
    return ObjectTable();
}

int32_t Object_GetCount()
{
    return g_ObjectCount;
}

void Object_SetCount(int32_t count)
{
    g_ObjectCount = count;
}

void Object_AddInstance(CObjectDef* def, CInstance* instance)
{
    if (!def) return;
    def->instances.push_back(instance);
    ForEachAncestor(def, [instance](CObjectDef* d) { d->recursiveInstances.push_back(instance); });
}

void Object_RemoveInstance(CObjectDef* def, CInstance* instance)
{
    if (!def) return;
    Erase(&def->instances, instance);
    ForEachAncestor(def, [instance](CObjectDef* d) { Erase(&d->recursiveInstances, instance); });
}

void Object_RemoveInstances(std::span<CInstance* const> leaving)
{
    if (leaving.empty()) return;
    std::vector<CObjectDef*> lists;
    auto note = [&lists](CObjectDef* def) {
        ForEachAncestor(def, [&lists](CObjectDef* d) {
            if (std::find(lists.begin(), lists.end(), d) == lists.end()) lists.push_back(d);
        });
    };
    for (CInstance* instance : leaving) {
        if (instance->objectDef) note(instance->objectDef);
        if (instance->previousObjectDef) note(instance->previousObjectDef);
        instance->instanceFlags |= INSTFLAG_LEFT_OBJECT_LISTS;
    }
    std::vector<CInstance*> sorted(leaving.begin(), leaving.end());
    std::sort(sorted.begin(), sorted.end());
    auto leaves = [&sorted](CInstance* i) { return std::binary_search(sorted.begin(), sorted.end(), i); };
    for (CObjectDef* def : lists) {
        def->instances.erase(std::remove_if(def->instances.begin(), def->instances.end(), leaves),
                             def->instances.end());
        def->recursiveInstances.erase(
            std::remove_if(def->recursiveInstances.begin(), def->recursiveInstances.end(), leaves),
            def->recursiveInstances.end());
    }
}

// ---- CEvent ------------------------------------------------------------------

CEvent::~CEvent()
{
    delete code;
}

bool CEvent::Load(ChunkReader& actions)
{
    const int32_t count = actions.ReadI32();
    if (actions.Failed()) return false;
    if (count <= 0) return true;
    ChunkReader action = actions.At(actions.ReadU32());
    // The engine reads nothing of the action record before the code index.
    action.Skip(32);
    const int32_t codeIndex = action.ReadI32();
    if (action.Failed()) return false;
    if (codeIndex < 0 || codeIndex >= Code_GetEntryCount()) {
        action.Fail("code index outside the code entries");
        return false;
    }
    delete code;
    code = new CCode(codeIndex, false);
    return true;
}

bool CEvent::Execute(QXObjectBase* self, QXObjectBase* other)
{
    struct RelativeScope {
        bool saved = g_ArgumentRelative;
        RelativeScope() { g_ArgumentRelative = false; }
        ~RelativeScope() { g_ArgumentRelative = saved; }
    } relative;
    RValue result;
    return Code_Execute(self, other, code, &result, 0);
}

CEvent* Event_Create(int32_t owner)
{
    EventPool().push_back(std::make_unique<CEvent>());
    CEvent* event = EventPool().back().get();
    event->owner = owner;
    return event;
}

// ---- CObjectDef ----------------------------------------------------------------

void CObjectDef::Reset(int32_t index)
{
    const bool owned = heapOwned;
    *this = CObjectDef();
    heapOwned = owned;
    objectIndex = index;
    flags = OBJDEF_VISIBLE | OBJDEF_FRESH;
    physicsFriction = 0.2f;
    physicsStartAwake = true;
}

void CObjectDef::InheritEvents()
{
    int32_t steps = Object_GetCount();
    for (const CObjectDef* ancestor = parent; ancestor && steps-- >= 0; ancestor = ancestor->parent) {
        for (int32_t i = 0; i < ancestor->events.capacity; ++i) {
            const ObjectEventMap::Entry& e = ancestor->events.entries[i];
            // Nearest ancestor first: a key already present stays.
            if (e.hash > 0 && !events.Find(e.key)) events.Insert(e.key, e.value);
        }
    }
}

void CObjectDef::AddEventForDescendants(CEvent* event, CObjectDef* other)
{
    for (int32_t i = 0; i < other->children.capacity; ++i) {
        const ObjectChildMap::Entry& c = other->children.entries[i];
        if (c.hash <= 0 || !c.value) continue;
        const uint64_t key = Event_Key(EVENT_COLLISION, c.key);
        if (!events.Find(key)) events.Insert(key, event);
        AddEventForDescendants(event, c.value);
    }
}

void CObjectDef::InheritCollisionEvents()
{
    if (flags & OBJDEF_COLLISION_SPREAD) return;
    if (parent && !(parent->flags & OBJDEF_COLLISION_SPREAD)) parent->InheritCollisionEvents();

    struct Collected {
        CEvent* event;
        CObjectDef* other;
    };
    std::vector<Collected> collected;
    collected.reserve(kCollectedEventsStart);
    for (int32_t i = 0; i < events.capacity; ++i) {
        const ObjectEventMap::Entry& e = events.entries[i];
        if (e.hash <= 0 || Event_KeyType(e.key) != EVENT_COLLISION) continue;
        CObjectDef* other = Object_GetDef(Event_KeySubtype(e.key));
        if (other && other->children.count > 0) collected.push_back({e.value, other});
    }
    for (const Collected& c : collected) AddEventForDescendants(c.event, c.other);

    if (parent) {
        for (int32_t i = 0; i < parent->events.capacity; ++i) {
            const ObjectEventMap::Entry& e = parent->events.entries[i];
            if (e.hash <= 0 || Event_KeyType(e.key) != EVENT_COLLISION) continue;
            if (Object_Exists(Event_KeySubtype(e.key)) && !events.Find(e.key)) events.Insert(e.key, e.value);
        }
    }
    flags |= OBJDEF_COLLISION_SPREAD;
}

void CObjectDef::RemoveInheritedEvents()
{
    std::vector<uint64_t> inherited;
    for (int32_t i = 0; i < events.capacity; ++i) {
        const ObjectEventMap::Entry& e = events.entries[i];
        if (e.hash > 0 && e.value && e.value->owner != objectIndex) inherited.push_back(e.key);
    }
    for (uint64_t key : inherited) events.Remove(key);
}

void CObjectDef::MarkCollisionDescendants()
{
    if (flags & (OBJDEF_COLLISION | OBJDEF_ANCESTOR_COLLISION)) return;
    flags |= OBJDEF_ANCESTOR_COLLISION;
    for (int32_t i = 0; i < children.capacity; ++i) {
        const ObjectChildMap::Entry& c = children.entries[i];
        if (c.hash > 0 && c.value) c.value->MarkCollisionDescendants();
    }
}

// ---- Registry ----------------------------------------------------------------

CObjectDef* Object_NewDefinition(int32_t index)
{
    auto* def = new CObjectDef();
    def->heapOwned = true;
    def->Reset(index);
    Object_SetDef(index, def);
    return def;
}

void Object_InitTable()
{
    Object_FreeAll();
}

namespace {

// Clears every parent pointer and children map.
void UnlinkAll()
{
    Object_ForEach([](int32_t, CObjectDef* def) {
        def->parent = nullptr;
        def->children = ObjectChildMap(4);
    });
}

// Some definition whose parent chain returns to an object, or -1. A chain
// longer than the registry has definitions must repeat one.
int32_t FindParentCycle()
{
    const int32_t limit = Object_GetTable().count;
    int32_t found = -1;
    Object_ForEach([&](int32_t index, CObjectDef* def) {
        if (found >= 0) return;
        int32_t steps = 0;
        for (const CObjectDef* p = def->parent; p; p = p->parent) {
            if (p == def || ++steps > limit) {
                found = index;
                return;
            }
        }
    });
    return found;
}

} // namespace

bool Object_LinkParents(int32_t* cycleObject)
{
    UnlinkAll();
    Object_ForEach([](int32_t index, CObjectDef* def) {
        if (def->parentIndex < 0 || def->parentIndex >= OBJECT_INDEX_LIMIT) return;
        CObjectDef* parent = Object_GetDef(def->parentIndex);
        if (!parent) return;
        def->parent = parent;
        parent->children.Insert(index, def);
    });
    const int32_t cycle = FindParentCycle();
    if (cycle >= 0) {
        UnlinkAll();
        if (cycleObject) *cycleObject = cycle;
        return false;
    }

    const int64_t start = Timing_Time();
    Object_ForEach([](int32_t, CObjectDef* def) { def->InheritEvents(); });
    Object_ForEach([](int32_t, CObjectDef* def) { def->InheritCollisionEvents(); });
    g_ErrorConsole.Output("Collision Event time(microsecs)=%ld\n", long(Timing_Time() - start));
    return true;
}

bool Object_Prepare()
{
    g_OutputConsole.Output("Preparing %d objects:\n", Object_GetCount());
    return true;
}

void Object_Install()
{
    Chunk_RegisterStage(ChunkStage::Reset, Object_InitTable);
    Chunk_RegisterHandler("OBJT", ChunkPass::Process, Object_LoadChunk);
}

int32_t Object_FindByName(const char* name)
{
    if (!name) return -1;
    int32_t found = -1;
    Object_ForEach([&](int32_t index, CObjectDef* def) {
        if (found < 0 && def->name && std::strcmp(def->name, name) == 0) found = index;
    });
    return found;
}

CEvent* Object_GetEvent(const CObjectDef* def, int32_t type, int32_t subtype)
{
    if (!def) return nullptr;
    CEvent* const* event = def->events.Find(Event_Key(type, subtype));
    return event ? *event : nullptr;
}

bool Object_HasEvent(const CObjectDef* def, int32_t type, int32_t subtype)
{
    return Object_GetEvent(def, type, subtype) != nullptr;
}

CEvent* Object_GetOwnEvent(const CObjectDef* def, int32_t type, int32_t subtype)
{
    CEvent* event = Object_GetEvent(def, type, subtype);
    return event && event->owner == def->objectIndex ? event : nullptr;
}

int32_t Object_CreateInternal()
{
    const int32_t index = Object_GetCount();
    CObjectDef* def = Object_NewDefinition(index);
    char name[64];
    std::snprintf(name, sizeof name, "__QXInternalObject__%d", index);
    def->SetName(name);
    Object_SetCount(index + 1);
    return index;
}

int32_t Object_GetInternalIndex()
{
    return g_InternalObject;
}

void Object_SetInternalIndex(int32_t index)
{
    g_InternalObject = index;
}

bool Object_Delete(int32_t index)
{
    CObjectDef* def = Object_GetDef(index);
    if (!def) return true;
    // Its instances and children must not keep pointers to a freed definition.
    const std::vector<CInstance*> own = def->instances;
    for (CInstance* instance : own) {
        Object_RemoveInstance(def, instance);
        if (instance->objectDef == def) instance->objectDef = nullptr;
        if (instance->previousObjectDef == def) instance->previousObjectDef = nullptr;
    }
    if (def->parent) def->parent->children.Remove(index);
    for (int32_t i = 0; i < def->children.capacity; ++i) {
        const ObjectChildMap::Entry& c = def->children.entries[i];
        if (c.hash > 0 && c.value && c.value->parent == def) c.value->parent = nullptr;
    }
    Object_SetDef(index, nullptr);
    if (index == g_InternalObject) g_InternalObject = -1;
    if (def->heapOwned) delete def;
    return true;
}

void Object_ResetAll()
{
    Object_ForEach([](int32_t, CObjectDef* def) {
        def->instances.clear();
        def->recursiveInstances.clear();
    });
}

void Object_FreeAll()
{
    CHash<CObjectDef>& table = Object_GetTable();
    std::vector<CObjectDef*> owned;
    Object_ForEach([&](int32_t, CObjectDef* def) {
        if (def->heapOwned) owned.push_back(def);
    });
    table.Clear(CHASH_KEEP);
    for (CObjectDef* def : owned) delete def;
    EventPool().clear();
    Object_SetCount(0);
    g_InternalObject = -1;
}

bool Object_IsChildOf(const CObjectDef* def, int32_t index)
{
    if (!def) return false;
    int32_t steps = Object_GetCount();
    for (int32_t p = def->parentIndex; p >= 0 && steps-- >= 0;) {
        if (p == index) return true;
        const CObjectDef* ancestor = Object_GetDef(p);
        if (!ancestor) return false;
        p = ancestor->parentIndex;
    }
    return false;
}

void Object_MarkAncestorCollision(CObjectDef* def)
{
    if (!def || (def->flags & OBJDEF_TREE_FLAGS)) return;
    int32_t steps = Object_GetCount();
    for (const CObjectDef* a = def->parent; a && steps-- >= 0; a = a->parent) {
        if (a->flags & OBJDEF_TREE_FLAGS) {
            def->flags |= OBJDEF_ANCESTOR_COLLISION;
            return;
        }
    }
}

#ifdef ENGINE_TESTING_HOOKS
int32_t Object_TestEventCount()
{
    return int32_t(EventPool().size());
}
#endif
