// Stand-ins for the services around game instances: object definitions and
// their instance lists, sprites, skeletons, the collision tree, physics, the
// running room, the step's pending lists, the profiler and the data-file
// values that instances read. Each is the least working form the instance
// code needs, kept small so that the world, room, sprite, physics and run
// subsystems can replace it. Tables and lists hold records they do not own.
// A null hook means its service does not exist yet: the call does nothing.
// Main thread only; everything here is plain global data.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/instance_list.h"

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;

// Object definition flags.
constexpr uint32_t OBJDEF_SOLID = 0x1;
constexpr uint32_t OBJDEF_VISIBLE = 0x2;
constexpr uint32_t OBJDEF_PERSISTENT = 0x4;
// An object with either bit keeps its instances in the collision tree.
constexpr uint32_t OBJDEF_TREE_FLAGS = 0x28;

// The fields of an object definition that instances read.
struct CObjectDef {
    const char* name = nullptr;
    int32_t parentIndex = -1; // -1: no parent
    uint32_t flags = 0;
    int32_t spriteIndex = -1;
    int32_t maskIndex = -1; // -1: the sprite is the mask
    int32_t depth = 0;
    bool usesPhysics = false;
    std::vector<CInstance*> instances; // its own instances
    std::vector<CInstance*> recursiveInstances; // its own and its descendants'
};

// The object-definition table, by object index. Null when none.
CObjectDef* Object_GetDef(int32_t index);
bool Object_Exists(int32_t index);
// Puts def (not owned) under index, replacing any earlier one; null removes.
void Object_SetDef(int32_t index, CObjectDef* def);
// Enters the instance in the object's own list and in the recursive lists of
// the object and every ancestor; Object_RemoveInstance takes it out again.
void Object_AddInstance(CObjectDef* def, CInstance* instance);
void Object_RemoveInstance(CObjectDef* def, CInstance* instance);

constexpr int32_t SPRITE_COLLISION_PRECISE = 1;
constexpr int32_t SPRITE_KIND_SKELETON = 2;

struct CSkeletonData {
    int32_t durationFrames = 0; // frames of the animation on track 0
};

// One key of a sprite sequence's frames track: the sequence time at which
// the frame starts and how long it lasts.
struct SpriteFrameKey {
    float start;
    float length;
};

// The fields of a sprite that instances read. Bounding box and origin in
// pixels, right and bottom inclusive.
struct CSprite {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameCount = 0;
    int32_t bboxLeft = 0;
    int32_t bboxTop = 0;
    int32_t bboxRight = 0;
    int32_t bboxBottom = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t collisionKind = 0; // 0 box, 1 precise, 2 rotated rectangle
    int32_t spriteKind = 0; // 2 skeleton
    const CSkeletonData* skeletonData = nullptr;
    // Keys of the sprite's frames track; none when it has no sequence.
    const SpriteFrameKey* frameKeys = nullptr;
    int32_t frameKeyCount = 0;
};

// The sprite table, by sprite index. Null when the slot is empty.
CSprite* Sprite_Get(int32_t index);
bool Sprite_Exists(int32_t index);
// Puts sprite (not owned) under index; null empties the slot.
void Sprite_Set(int32_t index, CSprite* sprite);

// An instance's skeletal animation state.
class CSkeletonInstance {
public:
    explicit CSkeletonInstance(const CSkeletonData* data);
    void Copy(const CSkeletonInstance* source);
    int32_t GetDurationFrames(int32_t track) const;

    const CSkeletonData* data;
    float frame = 0.0f;
};

// value wrapped into [0, count); count > 0.
float Float_PositiveMod(float value, float count);

// An instance's bounding box, right and bottom inclusive.
struct BoundingBox {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The collision tree's entry points. Enqueue answers nonzero when the
// instance was listed for a tree update.
int32_t Collision_Enqueue(CInstance* instance);
void Collision_Remove(CInstance* instance);
void Collision_UpdateInstance(CInstance* instance, const BoundingBox& previous);
// Set when the collision tree keeps every instance.
extern bool g_CollisionTrackAll;

// The running room: its depth-ordered active list and physics world.
struct CRoom {
    InstanceList activeInstances;
    CPhysicsWorld* physicsWorld = nullptr;
};
extern CRoom* g_RunRoom; // null when no room runs

// The step's pending lists and the two flags that report changed instance
// lists; the run loop applies and clears them.
struct InstanceRunLists {
    std::vector<CInstance*> activationChanged;
    std::vector<CInstance*> depthChanged;
    std::vector<CInstance*> objectChanged;
    bool instanceListsChanged = false;
    bool activeListsChanged = false;
};
extern InstanceRunLists g_InstanceRunLists;
// Appends instance unless listed; answers its position.
int32_t List_AddUnique(std::vector<CInstance*>* list, CInstance* instance);
// Takes the instance off the three pending lists.
void Instance_RemoveFromRunLists(CInstance* instance);

// Values the data-file loader keeps.
struct DataFileSettings {
    int32_t format = 2; // header format field; 2 and up keep depth on an object change
    bool optionFlag = false; // header option bit 15: instances get accessor properties
    int32_t instanceVariableCount = 2; // slot count of new instances
};
extern DataFileSettings g_DataFileSettings;

// Copied into each new instance's creation stamp.
extern uint64_t g_EventPhaseCounter;

// Services that other subsystems install.
struct InstanceServices {
    int32_t (*collisionEnqueue)(CInstance* instance) = nullptr;
    void (*collisionRemove)(CInstance* instance) = nullptr;
    void (*collisionUpdate)(CInstance* instance, const BoundingBox& previous) = nullptr;
    // Destroys instance->physicsObject through the room's world.
    void (*destroyPhysicsObject)(CInstance* instance) = nullptr;
    // Gives the instance its body when its object uses physics.
    bool (*createPhysicsBody)(CInstance* instance, CRoom* room) = nullptr;
    // The profiler span around a measured operation; called while set.
    void (*profilerPush)(int32_t kind, int32_t id) = nullptr;
    void (*profilerPop)() = nullptr;
    // Gives a new instance one accessor property per per-instance built-in
    // variable (header option bit 15).
    void (*addBuiltinAccessors)(CInstance* instance) = nullptr;
};
extern InstanceServices g_InstanceServices;
