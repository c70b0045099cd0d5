#include "engine/world/instance.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/system/assert.h"
#include "engine/core/conversions.h"
#include "engine/object/gc.h"
#include "engine/object/gc_generation.h"
#include "engine/object/builtin_class.h"
#include "engine/object/gc_object_container.h"
#include "engine/object/object_table.h"
#include "engine/object/property_cell.h"
#include "engine/object/property_hooks.h"
#include "engine/object/script_ref.h"
#include "engine/object/struct_text.h"
#include "engine/assets/sprite_table.h"
#include "engine/assets/skeleton.h"
#include "engine/sequence/keyframe_store.h"
#include "engine/sequence/sprite_sequence.h"
#include "engine/world/room.h"
#include "engine/world/instance_run_lists.h"
#include "engine/world/collision_tree.h"
#include "engine/data/gen8.h"
#include "engine/world/event_dispatch.h"
#include "engine/world/instance_accessors.h"

int32_t g_InstanceLiveCount = 0;

namespace {

constexpr float kPi = 3.1415927f;
// Values this close to an integer snap to it, so repeated trigonometry
// does not drift.
constexpr float kSnapDistance = 0.0001f;

// Static initialisation runs on the main thread.
const std::thread::id g_mainThread = std::this_thread::get_id();

float SnapToInteger(float value)
{
    const float nearest = std::round(value);
    return std::fabs(value - nearest) < kSnapDistance ? nearest : value;
}

float Radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// Releases every property cell and deletes the map.
void DropPropertyMap(QXObjectBase* object)
{
    if (!object->propertyMap) return;
    int index = 0;
    while (PropertyMap::Entry* entry = object->propertyMap->NextEntry(index, nullptr)) {
        RValue_Release(entry->value);
        PropertyCell_Recycle(entry->value);
    }
    delete object->propertyMap;
    object->propertyMap = nullptr;
}

} // namespace

void PathTimelineState::Reset()
{
    pathIndex = -1;
    pathPosition = 0.0f;
    pathPositionPrevious = 0.0f;
    pathSpeed = 0.0f;
    pathScale = 0.0f;
    pathOrientation = 0.0f;
    pathEndAction = 0;
    pathAnchorX = 0.0f;
    pathAnchorY = 0.0f;
    timelineIndex = -1;
    timelinePrevious = 0.0f;
    timelinePosition = 0.0f;
    timelineSpeed = 1.0f;
}

QXObjectBase* Instance_GetPrototype()
{
    static QXObjectBase* prototype = nullptr;
    if (!prototype) {
        prototype = QXObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PLAIN, false);
        prototype->className = "[[Instance]]";
        prototype->getOwnPropertyHook = JS_StdGetOwnProperty;
        Object_AddNativeMethod(prototype, "toString", Struct_DefaultToString, TOSTRING_ATTRIBUTES);
        GC_AddRoot(prototype);
        SharedObject_Remember(&prototype);
    }
    return prototype;
}

CInstance::CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectLists)
    : QXObjectBase(g_DataFileSettings.instanceVariableCount, VALUE_UNSET),
      creationStamp(g_EventPhaseCounter),
      objectDef(nullptr),
      physicsObject(nullptr),
      skeleton(nullptr),
      sequenceInstance(nullptr),
      instanceFlags(0),
      id(id),
      objectIndex(0),
      spriteIndex(-1),
      sequencePosition(0.0f),
      lastSequencePosition(0.0f),
      sequenceDirection(1.0f),
      imageIndex(0.0f),
      imageSpeed(1.0f),
      imageXScale(1.0f),
      imageYScale(1.0f),
      imageAngle(0.0f),
      imageAlpha(1.0f),
      imageBlend(0xFFFFFF),
      x(x),
      y(y),
      xstart(x),
      ystart(y),
      xprevious(x),
      yprevious(y),
      direction(0.0f),
      speed(0.0f),
      friction(0.0f),
      gravityDirection(270.0f),
      gravity(0.0f),
      hspeed(0.0f),
      vspeed(0.0f),
      bbox{0, 0, 0, 0},
      alarms{},
      pathTimeline(nullptr),
      creationCode(nullptr),
      preCreateCode(nullptr),
      previousObjectDef(nullptr),
      layerId(-1),
      maskIndex(-1),
      roomNext(nullptr),
      roomPrev(nullptr),
      depth(0.0f),
      sortedDepth(0.0f),
      lastImageCount(-1.0f),
      collisionStamp(-1),
      mouseOver(0)
{
    treeLink.MakeEmpty();
    dirtyLink.MakeEmpty();
    collectorLink.MakeEmpty();
    for (int32_t& alarm : alarms) alarm = -1;
    BindObject(objectIndex, addToObjectLists);

    tableSlot = GC_RegisterObject(this);
    GC_StampGeneration(this);
    if (g_DataFileSettings.optionFlag) Instance_AddBuiltinAccessors(this);
    kind = OBJECT_KIND_INSTANCE;
    prototype = Instance_GetPrototype();
    GC_WriteBarrier(this, prototype);
}

CInstance::~CInstance()
{
    Detach();
    delete pathTimeline;
    pathTimeline = nullptr;
    sequenceInstance = nullptr;
    if (tableSlot >= 0) {
        // Only while the slot still names this instance: a freed slot may
        // already belong to another object.
        ObjectTable* table = GC_GetObjectTable();
        if (tableSlot < table->capacity && table->entries[tableSlot] == this) GC_ReleaseSlot(tableSlot);
        tableSlot = -1;
    }
    Collision_Remove(this);
}

void CInstance::Detach()
{
    Instance_RemoveFromRunLists(this);
    DestroyPhysicsObject();
    Collision_Remove(this);
    // An instance whose object changed this step is still in the previous
    // object's lists.
    if (!(instanceFlags & INSTFLAG_LEFT_OBJECT_LISTS)) {
        Object_RemoveInstance(previousObjectDef, this);
        Object_RemoveInstance(objectDef, this);
    }
    delete skeleton;
    skeleton = nullptr;
    QXObjectBase::PreFree();
}

void CInstance::MarkBoxDirty()
{
    instanceFlags |= INSTFLAG_BBOX_DIRTY;
    Collision_Enqueue(this);
}

void CInstance::ApplyObjectFlags()
{
    const uint32_t objectFlags = objectDef->flags;
    if (objectFlags & OBJDEF_SOLID) {
        instanceFlags |= INSTFLAG_SOLID | INSTFLAG_BBOX_DIRTY;
        Collision_Enqueue(this);
    } else {
        instanceFlags &= ~INSTFLAG_SOLID;
        if (!g_CollisionTrackAll && !(objectFlags & OBJDEF_TREE_FLAGS)) Collision_Remove(this);
    }
    if (objectFlags & OBJDEF_VISIBLE) {
        instanceFlags |= INSTFLAG_VISIBLE;
    } else {
        instanceFlags &= ~INSTFLAG_VISIBLE;
    }
    if (objectFlags & OBJDEF_PERSISTENT) {
        instanceFlags |= INSTFLAG_PERSISTENT;
    } else {
        instanceFlags &= ~INSTFLAG_PERSISTENT;
    }
}

void CInstance::BindObject(int32_t index, bool addToObjectLists)
{
    Object_RemoveInstance(objectDef, this);
    objectIndex = index == -1 ? 0 : index;
    // -1 has no definition: the blank instance that engine code runs
    // scripts with.
    objectDef = Object_GetDef(index);
    if (!objectDef) return;
    if (addToObjectLists) Object_AddInstance(objectDef, this);
    maskIndex = objectDef->maskIndex;
    depth = float(objectDef->depth);
    ApplyObjectFlags();
    SetSpriteIndex(objectDef->spriteIndex);
    MarkBoxDirty();
}

void CInstance::SetObjectIndex(int32_t index)
{
    List_AddUnique(&g_InstanceRunLists.objectChanged, this);
    instanceFlags |= INSTFLAG_OBJECT_CHANGED;
    if (!previousObjectDef) previousObjectDef = objectDef;
    objectIndex = index;
    objectDef = Object_GetDef(index);
    if (!objectDef) return;
    maskIndex = objectDef->maskIndex;
    // Newer data files keep the instance's depth across a change.
    const bool oldFormat = g_DataFileSettings.format < 2;
    if (oldFormat) depth = float(objectDef->depth);
    ApplyObjectFlags();
    SetSpriteIndex(objectDef->spriteIndex);
    if (oldFormat) List_AddUnique(&g_InstanceRunLists.depthChanged, this);
    DestroyPhysicsObject();
    if (objectDef->usesPhysics) CreatePhysicsBody(g_RunRoom);
    MarkBoxDirty();
}

void CInstance::UpdateObjectLists()
{
    if (previousObjectDef) {
        Object_RemoveInstance(previousObjectDef, this);
        previousObjectDef = nullptr;
    }
    Object_AddInstance(objectDef, this);
    if (!(instanceFlags & INSTFLAG_DEACTIVATED) && g_RunRoom) {
        Room_RemoveActiveInstance(&g_RunRoom->activeInstances, this);
        Room_AddActiveInstance(&g_RunRoom->activeInstances, this);
    }
}

void CInstance::RemoveFromRoomLists()
{
    Instance_RemoveFromRunLists(this);
    Collision_Remove(this);
    Object_RemoveInstance(previousObjectDef, this);
    previousObjectDef = nullptr;
    Object_RemoveInstance(objectDef, this);
    objectDef = nullptr;
}

void CInstance::SetPosition(float newX, float newY)
{
    // With a skeleton the box is refreshed even at the same position.
    if (newX == x && newY == y && !skeleton) return;
    x = newX;
    y = newY;
    MarkBoxDirty();
}

void CInstance::SetHSpeed(float value)
{
    if (value == hspeed) return;
    hspeed = value;
    ComputeSpeedDirection();
}

void CInstance::SetVSpeed(float value)
{
    if (value == vspeed) return;
    vspeed = value;
    ComputeSpeedDirection();
}

void CInstance::SetSpeed(float value)
{
    if (value == speed) return;
    speed = value;
    ComputeVelocity();
}

void CInstance::SetDirection(float value)
{
    float wrapped = std::fmod(value, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // A tiny negative remainder plus 360 rounds to 360 itself.
    if (wrapped >= 360.0f) wrapped = 0.0f;
    direction = wrapped;
    ComputeVelocity();
}

void CInstance::SetImageAngle(float value)
{
    if (value == imageAngle) return;
    imageAngle = value;
    UpdatePlainTransform();
    MarkBoxDirty();
}

void CInstance::SetImageXScale(float value)
{
    if (value == imageXScale) return;
    imageXScale = value;
    UpdatePlainTransform();
    MarkBoxDirty();
}

void CInstance::SetImageYScale(float value)
{
    if (value == imageYScale) return;
    imageYScale = value;
    UpdatePlainTransform();
    MarkBoxDirty();
}

void CInstance::SetFrame(float value)
{
    const CSprite* sprite = Sprite_Get(spriteIndex);
    const IKeyframeStore* keys = sprite ? SpriteSequence_FrameKeys(sprite->sequence.get()) : nullptr;
    if (keys && keys->GetKeyframeCount() > 0) {
        const int32_t count = keys->GetKeyframeCount();
        const float frame = Float_PositiveMod(value, float(count));
        // Rounding of a value just below a multiple of count can land on count.
        const int32_t keyIndex = std::min(int32_t(frame), count - 1);
        const Keyframe& key = *keys->At(keyIndex);
        sequencePosition = key.frame + (frame - float(keyIndex)) * key.length;
    }
    imageIndex = value;
}

void CInstance::SetSpriteIndex(int32_t value)
{
    if (value == spriteIndex) return;
    lastImageCount = -1.0f;
    spriteIndex = value;
    const CSprite* sprite = Sprite_Get(value);
    if (sprite) {
        delete skeleton;
        skeleton = nullptr;
        GetSkeleton();
    }
    const int32_t frameCount = sprite ? sprite->frameCount : 0;
    if (Real_TruncateToInt32(imageIndex) >= frameCount) SetFrame(0.0f);
    MarkBoxDirty();
}

void CInstance::SetMaskIndex(int32_t value)
{
    if (value == maskIndex) return;
    maskIndex = value;
    MarkBoxDirty();
}

void CInstance::SetAlarm(int32_t index, int32_t value)
{
    if (uint32_t(index) >= uint32_t(INSTANCE_ALARM_COUNT)) return;
    alarms[index] = value;
}

int32_t CInstance::GetAlarm(int32_t index) const
{
    if (uint32_t(index) >= uint32_t(INSTANCE_ALARM_COUNT)) return -1;
    return alarms[index];
}

void CInstance::SetDeactivated(bool deactivated)
{
    const bool was = (instanceFlags & INSTFLAG_DEACTIVATED) != 0;
    if (was && !deactivated) Collision_Enqueue(this);
    if (deactivated) {
        instanceFlags |= INSTFLAG_DEACTIVATED;
    } else {
        instanceFlags &= ~INSTFLAG_DEACTIVATED;
    }
    if (was != deactivated) {
        g_InstanceRunLists.instanceListsChanged = true;
        g_InstanceRunLists.activeListsChanged = true;
    }
}

float CInstance::GetImageNumber()
{
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (!sprite) return 0.0f;
    if (sprite->spriteKind == SPRITE_KIND_SKELETON) {
        const CSkeletonInstance* s = GetSkeleton();
        return s ? float(s->GetDurationFrames(0)) : 0.0f;
    }
    return float(sprite->frameCount);
}

float CInstance::GetImageIndex()
{
    if (kind != OBJECT_KIND_INSTANCE) return 0.0f;
    if (!skeleton) return imageIndex;
    // A skeleton's animation may change length: keep the same relative place.
    const float count = GetImageNumber();
    if (count > 0.0f) {
        if (lastImageCount > 0.0f && lastImageCount != count) {
            const float ratio = count / lastImageCount;
            imageIndex *= ratio;
            skeleton->frame *= ratio;
        }
        lastImageCount = count;
    }
    return imageIndex;
}

CSkeletonInstance* CInstance::GetSkeleton()
{
    if (!skeleton) {
        const CSprite* sprite = Sprite_Get(spriteIndex);
        if (sprite && sprite->spriteKind == SPRITE_KIND_SKELETON) skeleton = new CSkeletonInstance(sprite->skeletonData);
    }
    return skeleton;
}

void CInstance::UpdatePlainTransform()
{
    const bool plain = imageXScale == 1.0f && imageYScale == 1.0f && imageAngle == 0.0f && imageBlend == 0xFFFFFF &&
                       imageAlpha == 1.0f;
    if (plain) {
        instanceFlags |= INSTFLAG_PLAIN_TRANSFORM;
    } else {
        instanceFlags &= ~INSTFLAG_PLAIN_TRANSFORM;
    }
}

PathTimelineState* CInstance::GetPathTimeline()
{
    if (!pathTimeline) {
        pathTimeline = new PathTimelineState;
        pathTimeline->Reset();
    }
    return pathTimeline;
}

void CInstance::ComputeSpeedDirection()
{
    if (hspeed == 0.0f) {
        direction = vspeed > 0.0f ? 270.0f : (vspeed < 0.0f ? 90.0f : 0.0f);
    } else {
        // Screen y grows downwards, so directions turn the other way.
        const float d = std::atan2(vspeed, hspeed) * 180.0f / kPi;
        direction = d <= 0.0f ? -d : 360.0f - d;
    }
    direction = std::fmod(SnapToInteger(direction), 360.0f);
    speed = SnapToInteger(std::sqrt(hspeed * hspeed + vspeed * vspeed));
    MarkBoxDirty();
}

void CInstance::ComputeVelocity()
{
    const float radians = Radians(direction);
    hspeed = SnapToInteger(std::cos(radians) * speed);
    vspeed = SnapToInteger(-std::sin(radians) * speed);
    MarkBoxDirty();
}

void Motion_ApplyFrictionGravity(CInstance* instance)
{
    if (instance->friction != 0.0f) {
        const float speed = instance->speed;
        const float slowed = speed > 0.0f ? speed - instance->friction : speed + instance->friction;
        if ((speed > 0.0f && slowed < 0.0f) || (speed < 0.0f && slowed > 0.0f)) {
            instance->speed = 0.0f;
            instance->ComputeVelocity();
        } else if (speed != 0.0f && slowed != speed) {
            instance->speed = slowed;
            instance->ComputeVelocity();
        }
    }
    if (instance->gravity != 0.0f) {
        const float radians = Radians(instance->gravityDirection);
        instance->hspeed += std::cos(radians) * instance->gravity;
        instance->vspeed -= std::sin(radians) * instance->gravity;
        instance->ComputeSpeedDirection();
    }
}

void Motion_AddVector(CInstance* instance, float direction, float length)
{
    const float radians = Radians(direction);
    instance->hspeed += std::cos(radians) * length;
    instance->vspeed -= std::sin(radians) * length;
    instance->ComputeSpeedDirection();
}

void CInstance::Copy(CInstance* source, bool addToObjectLists)
{
    if (source == this) return;
    Object_RemoveInstance(objectDef, this);
    objectDef = nullptr;
    lastImageCount = -1.0f;
    id = source->id;

    spriteIndex = source->spriteIndex;
    sequencePosition = source->sequencePosition;
    lastSequencePosition = source->lastSequencePosition;
    sequenceDirection = source->sequenceDirection;
    imageIndex = source->imageIndex;
    imageSpeed = source->imageSpeed;
    imageXScale = source->imageXScale;
    imageYScale = source->imageYScale;
    imageAngle = source->imageAngle;
    imageAlpha = source->imageAlpha;
    imageBlend = source->imageBlend;
    maskIndex = source->maskIndex;
    depth = source->depth;

    x = source->x;
    y = source->y;
    xstart = source->xstart;
    ystart = source->ystart;
    xprevious = source->xprevious;
    yprevious = source->yprevious;
    direction = source->direction;
    speed = source->speed;
    friction = source->friction;
    gravityDirection = source->gravityDirection;
    gravity = source->gravity;
    hspeed = source->hspeed;
    vspeed = source->vspeed;

    if (source->instanceFlags & INSTFLAG_BBOX_DIRTY) {
        MarkBoxDirty();
    } else {
        instanceFlags &= ~INSTFLAG_BBOX_DIRTY;
    }
    bbox = source->bbox;
    objectIndex = source->objectIndex;
    objectDef = source->objectDef;
    if (addToObjectLists) Object_AddInstance(objectDef, this);
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i) alarms[i] = source->alarms[i];

    if (source->propertyMap) {
        // CopyProperties replaces a map without releasing it.
        DropPropertyMap(this);
        GCContext_Push(this);
        CopyProperties(source);
        GCContext_Pop();
    }
    instanceFlags = source->instanceFlags;

    if (const PathTimelineState* from = source->pathTimeline) {
        // The path's anchor is not copied.
        PathTimelineState* to = GetPathTimeline();
        to->pathIndex = from->pathIndex;
        to->pathPosition = Clamp01(from->pathPosition);
        to->pathSpeed = from->pathSpeed;
        to->pathScale = from->pathScale;
        to->pathOrientation = from->pathOrientation;
        to->pathEndAction = from->pathEndAction;
        to->pathPositionPrevious = from->pathPositionPrevious;
        to->timelineIndex = from->timelineIndex;
        to->timelinePrevious = from->timelinePrevious;
        to->timelinePosition = from->timelinePosition;
        to->timelineSpeed = from->timelineSpeed;
    }
    creationCode = source->creationCode;
    preCreateCode = source->preCreateCode;
    if (source->skeleton) {
        delete skeleton;
        skeleton = new CSkeletonInstance(source->skeleton->data);
        skeleton->Copy(source->skeleton);
    }
    layerId = source->layerId;
}

bool CInstance::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    GC_Remember(sequenceInstance, false);
    return true;
}

void CInstance::Free(bool deferred)
{
    Clear(deferred, nullptr);
    delete this;
}

void CInstance::FreeDeferred(bool deferred, GC_DeferredList* list)
{
    // The destructor leaves the room's lists and the collision tree.
    ENGINE_ASSERT(std::this_thread::get_id() == g_mainThread);
    Clear(deferred, list);
    delete this;
}

void CInstance::PreFree()
{
    Detach();
}

CHash<CInstance>& Instance_GetIdMap()
{
    static CHash<CInstance> map(512);
    return map;
}

CInstance* Instance_FindById(int32_t id)
{
    if (id < 0) return nullptr;
    return Instance_GetIdMap().Find(id);
}

void Instance_FreeAll()
{
    CHash<CInstance>& map = Instance_GetIdMap();
    for (int32_t b = 0; b <= map.mask; ++b) {
        while (CHash<CInstance>::Node* node = map.buckets[b].head) {
            CInstance* instance = node->value;
            // The bucket's head is the first node with its key.
            map.Remove(node->key);
            delete instance;
            --g_InstanceLiveCount;
        }
    }
    map.Clear(CHASH_DELETE);
}
