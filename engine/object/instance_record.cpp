// The saved-game record of an instance: its built-in fields in a fixed
// order, then its properties, through the buffer's typed reads and writes.
#include <array>

#include "engine/core/conversions.h"
#include "engine/core/value_buffer.h"
#include "engine/object/gc.h"
#include "engine/object/instance.h"

namespace {

RValue Number(double value)
{
    RValue v;
    v.val = value;
    v.kind = VALUE_REAL;
    return v;
}

void WriteS32(IBuffer* buffer, int32_t value)
{
    buffer->Write(eBuffer_S32, Number(value));
}

void WriteU32(IBuffer* buffer, uint32_t value)
{
    buffer->Write(eBuffer_U32, Number(value));
}

void WriteF32(IBuffer* buffer, float value)
{
    buffer->Write(eBuffer_F32, Number(value));
}

double ReadNumber(IBuffer* buffer, int32_t type)
{
    RValue v;
    buffer->Read(type, &v);
    return RValue_ToReal(v);
}

int32_t ReadS32(IBuffer* buffer)
{
    return Real_TruncateToInt32(ReadNumber(buffer, eBuffer_S32));
}

uint32_t ReadU32(IBuffer* buffer)
{
    return uint32_t(Real_TruncateToInt64(ReadNumber(buffer, eBuffer_U32)));
}

float ReadF32(IBuffer* buffer)
{
    return float(ReadNumber(buffer, eBuffer_F32));
}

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
    WriteS32(buffer, id);
    WriteU32(buffer, instanceFlags);
    WriteS32(buffer, objectIndex);
    WriteS32(buffer, spriteIndex);
    for (float value : {imageIndex, imageSpeed, imageXScale, imageYScale, imageAngle, imageAlpha}) {
        WriteF32(buffer, value);
    }
    WriteU32(buffer, imageBlend);
    WriteS32(buffer, maskIndex);
    WriteF32(buffer, depth);
    for (float* field : MotionFields(this)) WriteF32(buffer, *field);
    for (int32_t edge : {bbox.left, bbox.right, bbox.top, bbox.bottom}) WriteS32(buffer, edge);
    WriteS32(buffer, (instanceFlags & INSTFLAG_PERSISTENT) ? 1 : 0);
    for (int32_t alarm : alarms) WriteS32(buffer, alarm);

    if (const PathTimelineState* p = pathTimeline) {
        WriteS32(buffer, 1);
        WriteS32(buffer, p->pathIndex);
        for (float value : {p->pathPosition, p->pathPositionPrevious, p->pathSpeed, p->pathScale, p->pathOrientation}) {
            WriteF32(buffer, value);
        }
        WriteS32(buffer, p->pathEndAction);
        WriteF32(buffer, p->pathAnchorX);
        WriteF32(buffer, p->pathAnchorY);
        WriteS32(buffer, p->timelineIndex);
        for (float value : {p->timelinePrevious, p->timelinePosition, p->timelineSpeed}) WriteF32(buffer, value);
    } else {
        WriteS32(buffer, 0);
    }
    WriteS32(buffer, layerId);

    WriteS32(buffer, propertyMap ? propertyMap->count : 0);
    if (propertyMap) {
        int index = 0;
        while (PropertyMap::Entry* entry = propertyMap->NextEntry(index, nullptr)) {
            WriteS32(buffer, entry->key);
            RValue_WriteToBuffer(*entry->value, buffer);
        }
    }
}

void CInstance::ReadFromBuffer(IBuffer* buffer, bool addToObjectLists)
{
    id = ReadS32(buffer);
    const uint32_t storedFlags = ReadU32(buffer);
    // A deactivated instance stays out of its object's lists.
    BindObject(ReadS32(buffer), (storedFlags & INSTFLAG_DEACTIVATED) ? false : addToObjectLists);
    SetSpriteIndex(ReadS32(buffer));
    lastImageCount = -1.0f;
    for (float* field : {&imageIndex, &imageSpeed, &imageXScale, &imageYScale, &imageAngle, &imageAlpha}) {
        *field = ReadF32(buffer);
    }
    imageBlend = ReadU32(buffer);
    maskIndex = ReadS32(buffer);
    depth = ReadF32(buffer);
    for (float* field : MotionFields(this)) *field = ReadF32(buffer);
    for (int32_t* edge : {&bbox.left, &bbox.right, &bbox.top, &bbox.bottom}) *edge = ReadS32(buffer);

    // The stored word replaces what the binding derived from the object,
    // except the on-layer bit, which belongs to the reading room.
    instanceFlags = (storedFlags & ~INSTFLAG_ON_LAYER) | (instanceFlags & INSTFLAG_ON_LAYER);
    if (ReadS32(buffer) != 0) {
        instanceFlags |= INSTFLAG_PERSISTENT;
    } else {
        instanceFlags &= ~INSTFLAG_PERSISTENT;
    }
    for (int32_t& alarm : alarms) alarm = ReadS32(buffer);

    if (ReadS32(buffer) != 0) {
        PathTimelineState* p = GetPathTimeline();
        p->pathIndex = ReadS32(buffer);
        p->pathPosition = Clamp01(ReadF32(buffer));
        p->pathPositionPrevious = Clamp01(ReadF32(buffer));
        p->pathSpeed = ReadF32(buffer);
        p->pathScale = ReadF32(buffer);
        p->pathOrientation = ReadF32(buffer);
        p->pathEndAction = ReadS32(buffer);
        p->pathAnchorX = ReadF32(buffer);
        p->pathAnchorY = ReadF32(buffer);
        p->timelineIndex = ReadS32(buffer);
        p->timelinePrevious = ReadF32(buffer);
        p->timelinePosition = ReadF32(buffer);
        p->timelineSpeed = ReadF32(buffer);
    }
    layerId = ReadS32(buffer);

    const int32_t count = ReadS32(buffer);
    // Stores name this instance as the container of arrays read back.
    GCContextScope context(this);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t variableId = ReadS32(buffer);
        RValue value;
        RValue_ReadFromBuffer(&value, buffer);
        *GetSlot(variableId) = value;
    }
}
