// The saved-game record of an instance: its built-in fields in a fixed
// order, then its properties, through the buffer's typed reads and writes.
#include <array>

#include "engine/core/conversions.h"
#include "engine/core/value_buffer.h"
#include "engine/object/gc.h"
#include "engine/world/instance.h"

namespace {

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// The motion and position fields, in record order.
std::array<float*, 13> MotionFields(CInstance* instance)
{
    return {&instance->x,        &instance->y,         &instance->xstart,    &instance->ystart,
            &instance->xprevious, &instance->yprevious, &instance->direction, &instance->speed,
            &instance->friction, &instance->gravityDirection, &instance->gravity, &instance->hspeed,
            &instance->vspeed};
}

// Keeps an object on the GC context stack for a scope, a raised error included.
struct GCContextScope {
    explicit GCContextScope(QXObjectBase* container) { GCContext_Push(container); }
    ~GCContextScope() { GCContext_Pop(); }
    GCContextScope(const GCContextScope&) = delete;
    GCContextScope& operator=(const GCContextScope&) = delete;
};

} // namespace

void CInstance::WriteToBuffer(IBuffer* buffer)
{
    if (instanceFlags & INSTFLAG_BBOX_DIRTY) ComputeBoundingBox(true);
    Buffer_WriteS32(buffer, id);
    Buffer_WriteU32(buffer, instanceFlags);
    Buffer_WriteS32(buffer, objectIndex);
    Buffer_WriteS32(buffer, spriteIndex);
    for (float value : {imageIndex, imageSpeed, imageXScale, imageYScale, imageAngle, imageAlpha}) {
        Buffer_WriteF32(buffer, value);
    }
    Buffer_WriteU32(buffer, imageBlend);
    Buffer_WriteS32(buffer, maskIndex);
    Buffer_WriteF32(buffer, depth);
    for (float* field : MotionFields(this)) Buffer_WriteF32(buffer, *field);
    for (int32_t edge : {bbox.left, bbox.right, bbox.top, bbox.bottom}) Buffer_WriteS32(buffer, edge);
    Buffer_WriteS32(buffer, (instanceFlags & INSTFLAG_PERSISTENT) ? 1 : 0);
    for (int32_t alarm : alarms) Buffer_WriteS32(buffer, alarm);

    if (const PathTimelineState* p = pathTimeline) {
        Buffer_WriteS32(buffer, 1);
        Buffer_WriteS32(buffer, p->pathIndex);
        for (float value : {p->pathPosition, p->pathPositionPrevious, p->pathSpeed, p->pathScale, p->pathOrientation}) {
            Buffer_WriteF32(buffer, value);
        }
        Buffer_WriteS32(buffer, p->pathEndAction);
        Buffer_WriteF32(buffer, p->pathAnchorX);
        Buffer_WriteF32(buffer, p->pathAnchorY);
        Buffer_WriteS32(buffer, p->timelineIndex);
        for (float value : {p->timelinePrevious, p->timelinePosition, p->timelineSpeed}) Buffer_WriteF32(buffer, value);
    } else {
        Buffer_WriteS32(buffer, 0);
    }
    Buffer_WriteS32(buffer, layerId);

    Buffer_WriteS32(buffer, propertyMap ? propertyMap->count : 0);
    if (propertyMap) {
        int index = 0;
        while (PropertyMap::Entry* entry = propertyMap->NextEntry(index, nullptr)) {
            Buffer_WriteS32(buffer, entry->key);
            RValue_WriteToBuffer(*entry->value, buffer);
        }
    }
}

void CInstance::ReadFromBuffer(IBuffer* buffer, bool addToObjectLists)
{
    id = Buffer_ReadS32(buffer);
    const uint32_t storedFlags = Buffer_ReadU32(buffer);
    // A deactivated instance stays out of its object's lists.
    BindObject(Buffer_ReadS32(buffer), (storedFlags & INSTFLAG_DEACTIVATED) ? false : addToObjectLists);
    SetSpriteIndex(Buffer_ReadS32(buffer));
    lastImageCount = -1.0f;
    for (float* field : {&imageIndex, &imageSpeed, &imageXScale, &imageYScale, &imageAngle, &imageAlpha}) {
        *field = Buffer_ReadF32(buffer);
    }
    imageBlend = Buffer_ReadU32(buffer);
    maskIndex = Buffer_ReadS32(buffer);
    depth = Buffer_ReadF32(buffer);
    for (float* field : MotionFields(this)) *field = Buffer_ReadF32(buffer);
    for (int32_t* edge : {&bbox.left, &bbox.right, &bbox.top, &bbox.bottom}) *edge = Buffer_ReadS32(buffer);

    // The stored word replaces what the binding derived from the object,
    // except the on-layer bit, which belongs to the reading room.
    instanceFlags = (storedFlags & ~INSTFLAG_ON_LAYER) | (instanceFlags & INSTFLAG_ON_LAYER);
    if (Buffer_ReadS32(buffer) != 0) {
        instanceFlags |= INSTFLAG_PERSISTENT;
    } else {
        instanceFlags &= ~INSTFLAG_PERSISTENT;
    }
    for (int32_t& alarm : alarms) alarm = Buffer_ReadS32(buffer);

    if (Buffer_ReadS32(buffer) != 0) {
        PathTimelineState* p = GetPathTimeline();
        p->pathIndex = Buffer_ReadS32(buffer);
        p->pathPosition = Clamp01(Buffer_ReadF32(buffer));
        p->pathPositionPrevious = Clamp01(Buffer_ReadF32(buffer));
        p->pathSpeed = Buffer_ReadF32(buffer);
        p->pathScale = Buffer_ReadF32(buffer);
        p->pathOrientation = Buffer_ReadF32(buffer);
        p->pathEndAction = Buffer_ReadS32(buffer);
        p->pathAnchorX = Buffer_ReadF32(buffer);
        p->pathAnchorY = Buffer_ReadF32(buffer);
        p->timelineIndex = Buffer_ReadS32(buffer);
        p->timelinePrevious = Buffer_ReadF32(buffer);
        p->timelinePosition = Buffer_ReadF32(buffer);
        p->timelineSpeed = Buffer_ReadF32(buffer);
    }
    layerId = Buffer_ReadS32(buffer);

    const int32_t count = Buffer_ReadS32(buffer);
    // Stores name this instance as the container of arrays read back.
    GCContextScope context(this);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t variableId = Buffer_ReadS32(buffer);
        RValue value;
        RValue_ReadFromBuffer(&value, buffer);
        *GetSlot(variableId) = value;
    }
}
