// Object definitions: CObjectDef is the template every instance of a game
// object follows (name, sprite, mask, depth, flags, parent, physics shape,
// event map, own and recursive instance lists). Definitions live in one
// registry keyed by object index until Object_Delete or Object_FreeAll. A
// CEvent is made once by the object that defines it and shared with every
// descendant that inherits it; all events belong to one pool freed only by
// Object_FreeAll, so an inherited pointer never dangles. After a successful
// load no parent chain has a cycle. Main thread only.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "engine/core/chash.h"
#include "engine/core/hash_map.h"

class CCode;
class CInstance;
class ChunkReader;
class QXObjectBase;

// Event types (the high word of an event key); the subtype is the low word.
constexpr int32_t EVENT_CREATE = 0;
constexpr int32_t EVENT_DESTROY = 1;
constexpr int32_t EVENT_ALARM = 2;
constexpr int32_t EVENT_STEP = 3;
constexpr int32_t EVENT_COLLISION = 4; // subtype: the other object's index
constexpr int32_t EVENT_KEYBOARD = 5;
constexpr int32_t EVENT_MOUSE = 6;
constexpr int32_t EVENT_OTHER = 7;
constexpr int32_t EVENT_DRAW = 8;
constexpr int32_t EVENT_KEYPRESS = 9;
constexpr int32_t EVENT_KEYRELEASE = 10;
constexpr int32_t EVENT_TRIGGER = 11;
constexpr int32_t EVENT_CLEAN_UP = 12;
constexpr int32_t EVENT_GESTURE = 13;
constexpr int32_t EVENT_PRE_CREATE = 14;
constexpr int32_t EVENT_TYPE_COUNT = 15;

// Object definition flags.
constexpr uint32_t OBJDEF_SOLID = 0x1;
constexpr uint32_t OBJDEF_VISIBLE = 0x2;
constexpr uint32_t OBJDEF_PERSISTENT = 0x4;
constexpr uint32_t OBJDEF_COLLISION = 0x8;           // takes part in collision events
constexpr uint32_t OBJDEF_FRESH = 0x10;              // set on every new definition
constexpr uint32_t OBJDEF_ANCESTOR_COLLISION = 0x20; // an ancestor takes part
constexpr uint32_t OBJDEF_COLLISION_SPREAD = 0x40;   // collision events spread to descendants
// An object with either bit keeps its instances in the collision tree.
constexpr uint32_t OBJDEF_TREE_FLAGS = OBJDEF_COLLISION | OBJDEF_ANCESTOR_COLLISION;

// Object indices a parent index may name.
constexpr int32_t OBJECT_INDEX_LIMIT = 100000;

// 64-bit event key: type in the high word, subtype zero-extended below.
constexpr uint64_t Event_Key(int32_t type, int32_t subtype)
{
    return (uint64_t(uint32_t(type)) << 32) | uint32_t(subtype);
}
constexpr int32_t Event_KeyType(uint64_t key) { return int32_t(uint32_t(key >> 32)); }
constexpr int32_t Event_KeySubtype(uint64_t key) { return int32_t(uint32_t(key)); }

// High 32 bits of key x 0x9E3779B97F4A7C55 (mod 2^64), plus 1. The map masks
// the hash to 31 bits and reads 0 as an empty slot, so a key whose masked
// hash would be 0 hashes to 1 instead of vanishing.
struct EventKeyTraits {
    static uint32_t Hash(uint64_t key)
    {
        const uint32_t h = uint32_t((key * 0x9E3779B97F4A7C55ull) >> 32) + 1u;
        return (h & 0x7FFFFFFFu) != 0 ? h : 1u;
    }
    static bool Equals(uint64_t a, uint64_t b) { return a == b; }
};

// One defined event: its code entry (owned) and the object that defined it.
class CEvent {
public:
    CEvent() = default;
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Reads the action list at the reader: int32 count, then the offsets of
    // the action records; of the first record only the int32 code index at
    // byte 32 is read. No action leaves the event without code. A code index
    // outside the code entries faults the reader (false).
    bool Load(ChunkReader& actions);
    // Runs the code with argument_relative cleared (restored afterwards, also
    // when a script exception passes); answers the code runner's success.
    bool Execute(QXObjectBase* self, QXObjectBase* other);

    CCode* code = nullptr;
    int32_t owner = -1;
};

// Open-addressing map that copies by re-inserting (a definition is copied
// only by tests that register value definitions).
template <typename K, typename V, typename Traits = CHashMapTraits<K>>
class CopyableHashMap : public CHashMap<K, V, Traits> {
    using Base = CHashMap<K, V, Traits>;

public:
    explicit CopyableHashMap(int32_t initialCapacity) : Base(initialCapacity) {}
    CopyableHashMap(const CopyableHashMap& other) : Base(other.capacity) { CopyEntries(other); }
    CopyableHashMap& operator=(const CopyableHashMap& other)
    {
        if (this == &other) return *this;
        MemoryManager::Free(this->entries);
        this->capacity = other.capacity;
        this->Init();
        CopyEntries(other);
        return *this;
    }

private:
    void CopyEntries(const CopyableHashMap& other)
    {
        for (int32_t i = 0; i < other.capacity; ++i) {
            if (other.entries[i].hash > 0) this->Insert(other.entries[i].key, other.entries[i].value);
        }
    }
};

struct CObjectDef;
using ObjectEventMap = CopyableHashMap<uint64_t, CEvent*, EventKeyTraits>;
using ObjectChildMap = CopyableHashMap<int32_t, CObjectDef*>;

struct PhysicsPoint {
    float x;
    float y;
};

struct CObjectDef {
    CObjectDef() = default;
    CObjectDef(const CObjectDef& other) { *this = other; }
    CObjectDef& operator=(const CObjectDef& other)
    {
        if (this == &other) return *this;
        const bool ownedName = other.name && other.name == other.m_ownedName;
        SetName(nullptr);
        name = other.name;
        if (ownedName) SetName(other.name);
        parentIndex = other.parentIndex;
        flags = other.flags;
        spriteIndex = other.spriteIndex;
        maskIndex = other.maskIndex;
        depth = other.depth;
        usesPhysics = other.usesPhysics;
        instances = other.instances;
        recursiveInstances = other.recursiveInstances;
        physicsShapeKind = other.physicsShapeKind;
        physicsShapePoints = other.physicsShapePoints;
        physicsGroup = other.physicsGroup;
        physicsDensity = other.physicsDensity;
        physicsRestitution = other.physicsRestitution;
        physicsLinearDamping = other.physicsLinearDamping;
        physicsAngularDamping = other.physicsAngularDamping;
        physicsFriction = other.physicsFriction;
        physicsSensor = other.physicsSensor;
        physicsStartAwake = other.physicsStartAwake;
        physicsKinematic = other.physicsKinematic;
        objectIndex = other.objectIndex;
        parent = other.parent;
        children = other.children;
        events = other.events;
        heapOwned = false;
        return *this;
    }
    ~CObjectDef() { std::free(m_ownedName); }

    // Keeps a copy of text (null: no name).
    void SetName(const char* text)
    {
        std::free(m_ownedName);
        m_ownedName = text ? strdup(text) : nullptr;
        name = m_ownedName;
    }

    // Flags visible and fresh, sprite and mask -1, depth 0, no parent, no
    // name, no events, no instances; the physics defaults of the loader.
    void Reset(int32_t index);

    // Inserts every event of each ancestor (nearest first) whose key the
    // definition lacks, sharing the ancestor's CEvent.
    void InheritEvents();
    // Spreads collision events with an object to collision events with each
    // of its descendants (parents first; once per definition).
    void InheritCollisionEvents();
    // Inserts event under (collision, c) for every descendant c of other that
    // lacks the key.
    void AddEventForDescendants(CEvent* event, CObjectDef* other);
    // Removes every event whose owner is another object.
    void RemoveInheritedEvents();
    // Unless the definition has OBJDEF_COLLISION or OBJDEF_ANCESTOR_COLLISION,
    // sets OBJDEF_ANCESTOR_COLLISION on it and on every descendant.
    void MarkCollisionDescendants();

    const char* name = nullptr;
    int32_t parentIndex = -1; // -1: no parent
    uint32_t flags = 0;
    int32_t spriteIndex = -1;
    int32_t maskIndex = -1; // -1: the sprite is the mask
    int32_t depth = 0;
    bool usesPhysics = false;
    std::vector<CInstance*> instances; // its own instances, in arrival order
    std::vector<CInstance*> recursiveInstances; // its own and its descendants'
    // Physics properties, read when an instance's body is made.
    int32_t physicsShapeKind = 0; // 0 circle (point 0 centre, point 1 on the rim), 1 and 2 polygon
    std::vector<PhysicsPoint> physicsShapePoints;
    int32_t physicsGroup = 0;
    float physicsDensity = 0.0f;
    float physicsRestitution = 0.0f;
    float physicsLinearDamping = 0.0f;
    float physicsAngularDamping = 0.0f;
    float physicsFriction = 0.0f;
    bool physicsSensor = false;
    bool physicsStartAwake = true;
    bool physicsKinematic = false;

    int32_t objectIndex = -1;
    CObjectDef* parent = nullptr; // set by parent linking
    ObjectChildMap children{4};   // child index -> child
    ObjectEventMap events{8};     // event key -> event, own and inherited
    bool heapOwned = false;       // made by the registry; Object_FreeAll deletes it

private:
    char* m_ownedName = nullptr;
};

// ---- Registry core ------------------------------------------------------------

// The definition table (512 buckets), by object index. Null when none.
CObjectDef* Object_GetDef(int32_t index);
inline CObjectDef* Object_Get(int32_t index) { return Object_GetDef(index); }
bool Object_Exists(int32_t index);
// Puts def (not owned unless heapOwned) under index, replacing any earlier
// one; null removes. A definition at or past the object count raises it.
void Object_SetDef(int32_t index, CObjectDef* def);
// The table itself, for walks in registry order (bucket by bucket).
CHash<CObjectDef>& Object_GetTable();
// One past the highest object index in use (the OBJT entry count plus the
// internal object after a load).
int32_t Object_GetCount();
void Object_SetCount(int32_t count);
// Enters the instance in the object's own list and in the recursive lists of
// the object and every ancestor; Object_RemoveInstance takes it out again
// (the first match of each list). Both walk parent indices, bounded by the
// table's size, so a cycle in unchecked data cannot hang them.
void Object_AddInstance(CObjectDef* def, CInstance* instance);
void Object_RemoveInstance(CObjectDef* def, CInstance* instance);
// Takes every instance of leaving out of the instance lists of its object,
// its previous object and their ancestors, one pass over each list.
void Object_RemoveInstances(std::span<CInstance* const> leaving);

// ---- Registry, loading and lookups (world library) ----------------------------

// Frees what an earlier load left and empties the registry; count 0.
void Object_InitTable();
// The OBJT reader (see objt_chunk.cpp): every definition, then parent linking
// and event inheritance, then the internal object. Bad data faults the
// chunk, and so does a parent cycle ("Creating a cycle in the parent
// relation."); the pass then refuses the file.
void Object_LoadChunk(ChunkReader& chunk);
// Parent pointers and children maps, then inheritance of events and of
// collision events ("Collision Event time(microsecs)=%ld\n" on the error
// console). False, with nothing inherited, when a parent chain has a cycle;
// *cycleObject then names an object on it.
bool Object_LinkParents(int32_t* cycleObject);
// Start-up step: "Preparing %d objects:\n" on the output console.
bool Object_Prepare();
// Registers the reader (second pass) and the Reset stage.
void Object_Install();

// The first definition in registry order named exactly name; -1 when none.
int32_t Object_FindByName(const char* name);
// The event (own or inherited) or null; null def gives null.
CEvent* Object_GetEvent(const CObjectDef* def, int32_t type, int32_t subtype);
bool Object_HasEvent(const CObjectDef* def, int32_t type, int32_t subtype);
// The event only when def itself defined it.
CEvent* Object_GetOwnEvent(const CObjectDef* def, int32_t type, int32_t subtype);
// A new definition with no events named "__QXInternalObject__<index>" at the
// current count, which grows by one; answers its index.
int32_t Object_CreateInternal();
// The internal object made by the last load; -1 before.
int32_t Object_GetInternalIndex();
// Removes and frees one registry-made definition (a registered value
// definition is only removed); its children lose their parent pointer.
// Always true.
bool Object_Delete(int32_t index);
// Empties every definition's own and recursive instance lists.
void Object_ResetAll();
// Frees every registry-made definition and every event; empties the registry.
void Object_FreeAll();
// True when index is def's parent, grandparent or further ancestor (walks
// parent indices through the registry, bounded by the object count).
bool Object_IsChildOf(const CObjectDef* def, int32_t index);
// Sets OBJDEF_ANCESTOR_COLLISION on def (null allowed) when it has neither
// tree flag but an ancestor has one, so its new instances join the collision
// tree. The walk is bounded by the object count.
void Object_MarkAncestorCollision(CObjectDef* def);

// Set while argument_relative is on; CEvent::Execute clears it for the run.
extern bool g_ArgumentRelative;

#ifdef ENGINE_TESTING_HOOKS
// Number of events in the pool.
int32_t Object_TestEventCount();
#endif
