// Game instances: CInstance is a live game object in a room, a collected
// object (kind 1) whose user variables are properties of its property map,
// plus the built-in fields that built-in variables, event dispatch, motion,
// drawing and collision read and write directly. Setters keep derived state
// consistent eagerly (speed and direction against hspeed and vspeed, the
// plain-transform bit); the bounding box is recomputed lazily, flagged by
// INSTFLAG_BBOX_DIRTY. An instance owns its path and timeline block and its
// skeleton; it is listed in, but does not own, its object's lists, the
// room's depth list and the collision tree. Main thread only: instances are
// never freed on the collector thread, because freeing one leaves those lists.
#pragma once

#include <cstdint>

#include "engine/assets/bounding_box.h"
#include "engine/core/chash.h"
#include "engine/object/object_base.h"
#include "engine/world/object_def.h"

class CCode;
class CPhysicsFixture;
class CPhysicsObject;
class CSkeletonInstance;
class IBuffer;
struct CRoom;

// instanceFlags bits.
constexpr uint32_t INSTFLAG_DESTROYED = 0x1; // marked for removal
constexpr uint32_t INSTFLAG_DEACTIVATED = 0x2;
constexpr uint32_t INSTFLAG_CREATED = 0x4; // Create event has run
constexpr uint32_t INSTFLAG_BBOX_DIRTY = 0x8;
constexpr uint32_t INSTFLAG_VISIBLE = 0x10;
constexpr uint32_t INSTFLAG_SOLID = 0x20;
constexpr uint32_t INSTFLAG_PERSISTENT = 0x40;
constexpr uint32_t INSTFLAG_DESTROYING = 0x80; // Destroy and Clean Up events running
constexpr uint32_t INSTFLAG_SKIP_ROOM_CREATE = 0x100;
constexpr uint32_t INSTFLAG_PRECISE = 0x200; // mask needs precise testing
constexpr uint32_t INSTFLAG_ON_LAYER = 0x400;
constexpr uint32_t INSTFLAG_TIMELINE_RUNNING = 0x800;
constexpr uint32_t INSTFLAG_TIMELINE_LOOP = 0x1000;
constexpr uint32_t INSTFLAG_PLAIN_TRANSFORM = 0x4000; // scales 1, angle 0, blend white, alpha 1
constexpr uint32_t INSTFLAG_IN_TREE = 0x8000;
constexpr uint32_t INSTFLAG_SEQUENCE = 0x30000; // created and controlled by a sequence
constexpr uint32_t INSTFLAG_OBJECT_CHANGED = 0x40000;
// Taken out of its objects' instance lists by the deletion pass of the step
// (Object_RemoveInstances): freeing it need not search them again.
constexpr uint32_t INSTFLAG_LEFT_OBJECT_LISTS = 0x100000;

constexpr int32_t INSTANCE_ALARM_COUNT = 12;

// The path and timeline block, made on first use.
struct PathTimelineState {
    int32_t pathIndex;
    float pathPosition; // 0 to 1
    float pathPositionPrevious; // 0 to 1
    float pathSpeed;
    float pathScale;
    float pathOrientation; // degrees
    int32_t pathEndAction; // 0 stop, 1 restart, 2 continue, 3 reverse
    float pathAnchorX;
    float pathAnchorY;
    int32_t timelineIndex;
    float timelinePrevious; // kept by the timeline processing
    float timelinePosition;
    float timelineSpeed;

    void Reset();
};

// Intrusive link of the collision tree's lists and the collector's instance
// list; empty when it points at itself.
struct InstanceLink {
    InstanceLink* next;
    InstanceLink* prev;
    void* list;

    void MakeEmpty()
    {
        next = this;
        prev = this;
        list = nullptr;
    }
};

class CInstance : public QXObjectBase {
public:
    // Registered and stamped. objectIndex -1 becomes 0 with no definition.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectLists);
    // Leaves the pending lists, the collision lists and its object's lists.
    ~CInstance() override;

    // Object binding. BindObject moves the instance to the object's lists at
    // once; SetObjectIndex (instance_change) defers that to UpdateObjectLists.
    void BindObject(int32_t objectIndex, bool addToObjectLists);
    void SetObjectIndex(int32_t objectIndex);
    void UpdateObjectLists();
    // Any body first goes (DestroyPhysicsObject); a new one is made in
    // room's world when the object uses physics.
    void RecreatePhysicsBody(CRoom* room);
    // The body goes through the running room's world; the pointer is
    // cleared whether or not a world was there to destroy it.
    void DestroyPhysicsObject();
    void RemoveFromRoomLists();

    // Setters the built-in variables call; see the header paragraph.
    void SetPosition(float newX, float newY);
    void SetHSpeed(float value);
    void SetVSpeed(float value);
    void SetSpeed(float value);
    // Wraps into [0, 360).
    void SetDirection(float value);
    void SetImageAngle(float value);
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void SetFrame(float value);
    void SetSpriteIndex(int32_t value);
    void SetMaskIndex(int32_t value);
    // Alarms 0..11; other indices are ignored on set and read as -1.
    void SetAlarm(int32_t index, int32_t value);
    int32_t GetAlarm(int32_t index) const;
    void SetDeactivated(bool deactivated);
    float GetImageNumber();
    float GetImageIndex();
    // Made on first use for skeleton sprites; null otherwise.
    CSkeletonInstance* GetSkeleton();
    void UpdatePlainTransform();
    PathTimelineState* GetPathTimeline();

    // Motion: values within 0.0001 of an integer snap to it.
    void ComputeSpeedDirection();
    void ComputeVelocity();

    // Recomputes bbox from the mask (or sprite), origin, scales and angle;
    // clears INSTFLAG_BBOX_DIRTY; updateTree moves the tree entry.
    void ComputeBoundingBox(bool updateTree);

    // Collision tests (instance_collision.h): each refreshes the box first
    // and narrows by the mask sprite's shape; a marked instance never
    // collides. Collision refreshes boxes only when updateBoxes is set.
    bool CollisionPoint(float px, float py, bool precise);
    bool CollisionRectangle(float x1, float y1, float x2, float y2, bool precise);
    bool CollisionEllipse(float x1, float y1, float x2, float y2, bool precise);
    bool CollisionLine(float x1, float y1, float x2, float y2, bool precise);
    bool Collision(CInstance* other, bool precise, bool updateBoxes);
    // a has a skeleton that serves as its mask.
    static bool CollisionSkeleton(CInstance* a, CInstance* b, bool precise);

    // Path state; each setter makes the path and timeline block when missing.
    void SetPathIndex(int32_t value);
    void SetPathPosition(float value); // clamped to [0, 1]
    void SetPathPreviousPosition(float value); // clamped to [0, 1]
    void SetPathSpeed(float value);
    void SetPathScale(float value);
    void SetPathOrientation(float value);
    void SetPathEndAction(int32_t value);
    void SetPathAnchorX(float value);
    void SetPathAnchorY(float value);
    // path_start; a negative path ends the path.
    void StartPath(int32_t path, float speed, float scale, float orientation, bool relative, int32_t endAction);

    // Makes the body from the object's physics shape through the room's
    // world; true when the instance got one.
    bool CreatePhysicsBody(CRoom* room);
    // The fixture of that body: the object's shape scaled by metresPerPixel
    // and the image scales, its properties, and the body's pixel offset.
    // False when the shape has no points (reported on the console) or its
    // circle data is corrupt (raised); the object must use physics.
    bool BuildPhysicsFixture(float metresPerPixel, CPhysicsFixture* fixture, float* offsetX,
                             float* offsetY) const;

    // instance_copy: the callers restore their own id afterwards.
    void Copy(CInstance* source, bool addToObjectLists);

    // The saved-game record.
    void WriteToBuffer(IBuffer* buffer);
    void ReadFromBuffer(IBuffer* buffer, bool addToObjectLists);

    // Collector overrides. Both freeing forms delete the instance; neither
    // may run on the collector thread.
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(bool deferred) override;
    void FreeDeferred(bool deferred, GC_DeferredList* list) override;
    void PreFree() override;

    uint64_t creationStamp;
    CObjectDef* objectDef;
    CPhysicsObject* physicsObject;
    CSkeletonInstance* skeleton;
    QXObjectBase* sequenceInstance;
    uint32_t instanceFlags;
    int32_t id;
    int32_t objectIndex;
    int32_t spriteIndex;
    float sequencePosition;
    float lastSequencePosition;
    float sequenceDirection;
    float imageIndex;
    float imageSpeed;
    float imageXScale;
    float imageYScale;
    float imageAngle; // degrees
    float imageAlpha;
    uint32_t imageBlend;
    float x;
    float y;
    float xstart;
    float ystart;
    float xprevious;
    float yprevious;
    float direction; // degrees in [0, 360)
    float speed;
    float friction;
    float gravityDirection; // degrees
    float gravity;
    float hspeed;
    float vspeed;
    BoundingBox bbox;
    int32_t alarms[INSTANCE_ALARM_COUNT];
    PathTimelineState* pathTimeline;
    CCode* creationCode;
    CCode* preCreateCode;
    CObjectDef* previousObjectDef; // before an object change in this step
    int32_t layerId;
    int32_t maskIndex; // -1: the sprite is the mask
    CInstance* roomNext;
    CInstance* roomPrev;
    InstanceLink treeLink;
    InstanceLink dirtyLink;
    InstanceLink collectorLink;
    float depth;
    float sortedDepth; // depth with which it sits in the room's list
    float lastImageCount; // frame count when imageIndex was last rescaled
    int32_t collisionStamp;
    // Mouse enter and leave (engine/runtime/input_events.h): bit 0 the mouse
    // is inside, bit 1 outside, bits 2 and 3 set when bit 0 or 1 changed in
    // this step. A new instance starts with all clear.
    uint16_t mouseOver;

private:
    // Leaves the pending lists, physics, the collision lists and the
    // object's lists, deletes the skeleton and clears weak references.
    void Detach();
    // The object's solid, visible and persistent bits, as binding sets them.
    void ApplyObjectFlags();
    void MarkBoxDirty();
};

// hspeed and vspeed follow friction and gravity; the frame's motion step.
void Motion_ApplyFrictionGravity(CInstance* instance);
// motion_add.
void Motion_AddVector(CInstance* instance, float direction, float length);

// The instance-id map (512 buckets): every instance in a room by its id.
CHash<CInstance>& Instance_GetIdMap();
extern int32_t g_InstanceLiveCount;
// Null for a negative id or an id with no instance.
CInstance* Instance_FindById(int32_t id);
// object when it is an instance; null for any other object and for null.
inline CInstance* Instance_FromObject(QXObjectBase* object)
{
    return object && object->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(object) : nullptr;
}
// Shutdown: deletes every instance of the id map and empties it.
void Instance_FreeAll();

// The prototype all instances share (class "[[Instance]]"), made on first use.
QXObjectBase* Instance_GetPrototype();
