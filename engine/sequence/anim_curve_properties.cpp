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
#include "engine/sequence/property_support.h"

namespace {

using namespace sequence_property;

#define ROUTINE(name) SEQUENCE_PROPERTY(name)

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
