// The script properties of "AnimationCurve", "AnimationCurveChannel" and
// "CurvePoint": accessors on each class's shared prototype. Every write
// bumps the written object's change stamp, so the samples built from it are
// rebuilt on their next use; arrays are taken whole and checked element by
// element before anything changes.
#include <algorithm>
#include <iterator>

#include "engine/core/array.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/object/gc.h"
#include "engine/sequence/anim_curve.h"

namespace {

// The index the property routines get: a read passes it as argument 0, a
// write as argument 1; ARRAY_INDEX_NONE when none was given.
int64_t ReadIndex(int argc, RValue** args)
{
    return argc > 0 && args && args[0] ? args[0]->v64 : ARRAY_INDEX_NONE;
}
int64_t WriteIndex(RValue** args)
{
    return args && args[1] ? args[1]->v64 : ARRAY_INDEX_NONE;
}
const RValue& WrittenValue(RValue** args)
{
    return args && args[0] ? *args[0] : g_UndefinedValue;
}

bool RefuseIndex(int64_t index)
{
    if (index == ARRAY_INDEX_NONE) return false;
    Error_Raise("trying to index a property which is not an array");
    return true;
}

void SetObject(RValue* result, QXObjectBase* object)
{
    RValue_Release(result);
    result->pObj = object;
    result->kind = VALUE_OBJECT;
    result->flags = 0;
}

// A new array of the objects, or element index of them.
template <typename T>
void ReadObjectList(RValue* result, const std::vector<T*>& objects, int64_t index)
{
    const int32_t count = int32_t(objects.size());
    if (index != ARRAY_INDEX_NONE) {
        if (index < 0 || index >= count) {
            Error_Raise("Trying to access entry %d in an array with %d elements", int32_t(index), count);
            return;
        }
        SetObject(result, objects[size_t(index)]);
        return;
    }
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, count);
    for (int32_t i = 0; i < count; ++i) {
        RValue* item = Array_GetElement(array, i);
        item->pObj = objects[size_t(i)];
        item->kind = VALUE_OBJECT;
        item->flags = 0;
        GC_WriteBarrier(array, objects[size_t(i)]);
    }
    RValue_Release(result);
    result->pArray = array;
    result->kind = VALUE_ARRAY;
    result->flags = 0;
}

// The objects of a whole array written to a list property, every element
// checked to be of kind; false (nothing read) for a value that is not an
// array. Raises for an index, an array without storage or a wrong element.
template <typename T>
bool TakeObjectList(RValue** args, int32_t kind, const char* property, const char* entryError,
                    std::vector<T*>* out)
{
    if (WriteIndex(args) != ARRAY_INDEX_NONE) {
        Error_Raise("Can't currently set an individual element of the %s property", property);
        return false;
    }
    const RValue& value = WrittenValue(args);
    if (value.Kind() != VALUE_ARRAY || !value.pArray) return false;
    RefDynamicArrayOfRValue* array = value.pArray;
    if (array->length > 0 && !array->items) {
        Error_Raise("Invalid array passed to %s property", property);
        return false;
    }
    for (int32_t i = 0; i < array->length; ++i) {
        const RValue& item = array->items[i];
        if (item.Kind() != VALUE_OBJECT || !item.pObj || item.pObj->kind != kind) {
            Error_Raise(entryError, i);
            return false;
        }
    }
    for (int32_t i = 0; i < array->length; ++i) out->push_back(static_cast<T*>(array->items[i].pObj));
    return true;
}

// Replaces list with fresh; with the collector off, the old members that
// are not in fresh are deleted (their owner was list's holder).
template <typename T>
void ReplaceList(QXObjectBase* holder, std::vector<T*>* list, std::vector<T*> fresh)
{
    if (!Sequence_CollectorInUse()) {
        for (T* old : *list) {
            if (std::find(fresh.begin(), fresh.end(), old) == fresh.end()) delete old;
        }
    }
    *list = std::move(fresh);
    for (T* member : *list) GC_WriteBarrier(holder, member);
}

void ReadText(RValue* result, const SequenceText& text, int64_t index)
{
    if (RefuseIndex(index)) return;
    RValue_SetString(result, text.Get());
}

void WriteText(SequenceText* text, const RValue& value)
{
    if (const char* plain = RValue_GetString(value)) {
        text->Set(plain);
        return;
    }
    TextWriterScope scope(64);
    RValue_ToString(&scope.writer, value);
    text->Set(scope.writer.start);
}

void ReadNumber(RValue* result, double number, int64_t index)
{
    if (RefuseIndex(index)) return;
    RValue_SetReal(result, number);
}

#define ROUTINE(name) RValue* name(QXObjectBase* self, QXObjectBase*, RValue* result, int argc, RValue** args)

// ---- AnimationCurve ----------------------------------------------------------------

CAnimCurve* Curve(QXObjectBase* self)
{
    return static_cast<CAnimCurve*>(self);
}

// A curve's writes refresh its stamp first, so the bump lands above
// anything its channels changed.
void BumpCurve(CAnimCurve* curve)
{
    curve->HasChangedSince(curve->changeStamp);
    curve->MarkChanged();
}

ROUTINE(CurveGetName)
{
    (void)argc;
    ReadText(result, Curve(self)->name, ReadIndex(argc, args));
    return result;
}

ROUTINE(CurveSetName)
{
    (void)argc;
    if (RefuseIndex(WriteIndex(args))) return result;
    WriteText(&Curve(self)->name, WrittenValue(args));
    BumpCurve(Curve(self));
    return result;
}

ROUTINE(CurveGetChannels)
{
    ReadObjectList(result, Curve(self)->channels, ReadIndex(argc, args));
    return result;
}

ROUTINE(CurveSetChannels)
{
    (void)argc;
    std::vector<CAnimCurveChannel*> fresh;
    if (!TakeObjectList(args, OBJECT_KIND_ANIM_CURVE_CHANNEL, "channels",
                        "Entry %d in array passed to channels property is not an animation curve channel", &fresh)) {
        return result;
    }
    CAnimCurve* curve = Curve(self);
    ReplaceList(curve, &curve->channels, std::move(fresh));
    BumpCurve(curve);
    return result;
}

// ---- AnimationCurveChannel -----------------------------------------------------------

CAnimCurveChannel* Channel(QXObjectBase* self)
{
    return static_cast<CAnimCurveChannel*>(self);
}

ROUTINE(ChannelGetName)
{
    ReadText(result, Channel(self)->name, ReadIndex(argc, args));
    return result;
}

ROUTINE(ChannelSetName)
{
    (void)argc;
    if (RefuseIndex(WriteIndex(args))) return result;
    CAnimCurveChannel* channel = Channel(self);
    WriteText(&channel->name, WrittenValue(args));
    if (channel->NeedsRebuild()) channel->Rebuild();
    channel->MarkChanged();
    return result;
}

ROUTINE(ChannelGetType)
{
    ReadNumber(result, Channel(self)->type, ReadIndex(argc, args));
    return result;
}

// The type and iteration count are not range-checked: sampling treats
// any type but smooth and bezier as linear and caps the iterations.
ROUTINE(ChannelSetType)
{
    (void)argc;
    if (RefuseIndex(WriteIndex(args))) return result;
    CAnimCurveChannel* channel = Channel(self);
    channel->type = RValue_ToInt32(WrittenValue(args));
    channel->Invalidate();
    channel->MarkChanged();
    return result;
}

ROUTINE(ChannelGetIterations)
{
    ReadNumber(result, Channel(self)->iterations, ReadIndex(argc, args));
    return result;
}

ROUTINE(ChannelSetIterations)
{
    (void)argc;
    if (RefuseIndex(WriteIndex(args))) return result;
    CAnimCurveChannel* channel = Channel(self);
    channel->iterations = RValue_ToInt32(WrittenValue(args));
    channel->Invalidate();
    channel->MarkChanged();
    return result;
}

ROUTINE(ChannelGetPoints)
{
    ReadObjectList(result, Channel(self)->points, ReadIndex(argc, args));
    return result;
}

ROUTINE(ChannelSetPoints)
{
    (void)argc;
    std::vector<CCurvePoint*> fresh;
    if (!TakeObjectList(args, OBJECT_KIND_CURVE_POINT, "points",
                        "Entry %d in array passed to points property is not a point", &fresh)) {
        return result;
    }
    CAnimCurveChannel* channel = Channel(self);
    ReplaceList(channel, &channel->points, std::move(fresh));
    channel->Invalidate();
    channel->MarkChanged();
    return result;
}

// ---- CurvePoint ----------------------------------------------------------------------

CCurvePoint* Point(QXObjectBase* self)
{
    return static_cast<CCurvePoint*>(self);
}

ROUTINE(PointGetPosX)
{
    ReadNumber(result, Point(self)->posx, ReadIndex(argc, args));
    return result;
}

ROUTINE(PointSetPosX)
{
    (void)argc;
    if (RefuseIndex(WriteIndex(args))) return result;
    Point(self)->posx = float(RValue_ToReal(WrittenValue(args)));
    Point(self)->MarkChanged();
    return result;
}

ROUTINE(PointGetValue)
{
    ReadNumber(result, Point(self)->value, ReadIndex(argc, args));
    return result;
}

ROUTINE(PointSetValue)
{
    (void)argc;
    if (RefuseIndex(WriteIndex(args))) return result;
    Point(self)->value = float(RValue_ToReal(WrittenValue(args)));
    Point(self)->MarkChanged();
    return result;
}

#undef ROUTINE

const ObjectAccessorEntry kCurveAccessors[] = {
    {"name", CurveGetName, CurveSetName},
    {"channels", CurveGetChannels, CurveSetChannels},
};
const ObjectAccessorEntry kChannelAccessors[] = {
    {"name", ChannelGetName, ChannelSetName},
    {"type", ChannelGetType, ChannelSetType},
    {"iterations", ChannelGetIterations, ChannelSetIterations},
    {"points", ChannelGetPoints, ChannelSetPoints},
};
const ObjectAccessorEntry kPointAccessors[] = {
    {"posx", PointGetPosX, PointSetPosX},
    {"value", PointGetValue, PointSetValue},
};

} // namespace

SequenceScriptClass g_AnimCurveClass{"AnimationCurve", "AnimationCurvePrototype", kCurveAccessors,
                                     int32_t(std::size(kCurveAccessors)), nullptr};
SequenceScriptClass g_AnimCurveChannelClass{"AnimationCurveChannel", "AnimationCurveChannelPrototype",
                                            kChannelAccessors, int32_t(std::size(kChannelAccessors)), nullptr};
SequenceScriptClass g_CurvePointClass{"CurvePoint", "CurvePointPrototype", kPointAccessors,
                                     int32_t(std::size(kPointAccessors)), nullptr};
