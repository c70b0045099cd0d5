// The script properties of sequences, tracks, keyframes, keys, playing
// instances and evaluation nodes: one accessor per property on each class's
// shared prototype. Plain properties refuse an index; array properties are
// read as fresh arrays and written whole, every entry checked before
// anything changes; out-of-range modes are reported on the debug console
// and leave the field as it was.
#include "engine/sequence/sequence_properties.h"

#include <cmath>
#include <iterator>

#include "engine/core/console.h"
#include "engine/sequence/anim_curve.h"
#include "engine/sequence/parameter_track.h"
#include "engine/sequence/property_support.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/sequence_table.h"
#include "engine/sequence/track_evaluation.h"

using namespace sequence_property;

namespace {

#define ROUTINE(name) SEQUENCE_PROPERTY(name)

template <typename T>
T* As(QXObjectBase* self)
{
    return static_cast<T*>(self);
}

void ReadBool(RValue* result, bool value, int64_t index)
{
    ReadNumber(result, value ? 1.0 : 0.0, index);
}

// A plain write's value, null after refusing an index.
const RValue* Written(RValue** args)
{
    return RefuseIndex(WriteIndex(args)) ? nullptr : &WrittenValue(args);
}

void ReadObjectOr(RValue* result, QXObjectBase* object, int64_t index)
{
    if (RefuseIndex(index)) return;
    if (object) {
        SetObject(result, object);
    } else {
        RValue_SetReal(result, -1.0);
    }
}

// A fresh array of reals, or element index of them.
void ReadReals(RValue* result, const float* values, int32_t count, int64_t index, const char* readError)
{
    if (index != ARRAY_INDEX_NONE) {
        if (index < 0 || index >= count) {
            Error_Raise(readError, int32_t(index));
            return;
        }
        RValue_SetReal(result, values[index]);
        return;
    }
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, count);
    for (int32_t i = 0; i < count; ++i) RValue_SetReal(Array_GetElement(array, i), values[i]);
    RValue_Release(result);
    result->pArray = array;
    result->kind = VALUE_ARRAY;
    result->flags = 0;
}

// The numbers of a whole array of exactly count numbers; false otherwise.
bool TakeReals(const RValue& value, int32_t count, double* out)
{
    if (value.Kind() != VALUE_ARRAY || !value.pArray || value.pArray->length != count || !value.pArray->items)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const RValue& item = value.pArray->items[i];
        if (item.Kind() != VALUE_REAL && item.Kind() != VALUE_INT32 && item.Kind() != VALUE_INT64) return false;
        out[i] = RValue_ToReal(item);
    }
    return true;
}

// A fresh array of a list's objects (following next), or member index.
template <typename T>
void ReadLinked(RValue* result, T* first, int64_t index)
{
    std::vector<T*> members;
    for (T* m = first; m; m = m->next) members.push_back(m);
    if (index != ARRAY_INDEX_NONE && (index < 0 || index >= int64_t(members.size()))) {
        Error_Raise("trying to access index %d from an array with %d elements", int32_t(index),
                    int32_t(members.size()));
        return;
    }
    ReadObjectList(result, members, index);
}

// ---- Sequence --------------------------------------------------------------------------

#define SEQUENCE_NUMBER(getter, setter, field, store)                                    \
    ROUTINE(getter)                                                                      \
    {                                                                                    \
        ReadNumber(result, As<CSequence>(self)->field, ReadIndex(argc, args));           \
        return result;                                                                   \
    }                                                                                    \
    ROUTINE(setter)                                                                      \
    {                                                                                    \
        (void)argc;                                                                      \
        const RValue* value = Written(args);                                             \
        if (!value) return result;                                                       \
        CSequence* s = As<CSequence>(self);                                              \
        store;                                                                           \
        s->MarkChanged();                                                                \
        return result;                                                                   \
    }

// A mode in 0..last, else the out-of-bounds line and no change.
void SetMode(int32_t* field, const RValue& value, int32_t last, const char* what)
{
    const double v = RValue_ToReal(value);
    if (!(v >= 0.0 && v <= double(last))) {
        g_ErrorConsole.Output("Trying to set %s to out-of-bounds value %f\n", what, v);
        return;
    }
    *field = RValue_ToInt32(value);
}

SEQUENCE_NUMBER(SequenceGetLoopmode, SequenceSetLoopmode, loopmode,
                SetMode(&s->loopmode, *value, 2, "loopmode property of sequence"))
SEQUENCE_NUMBER(SequenceGetSpeed, SequenceSetSpeed, playbackSpeed, s->playbackSpeed = float(RValue_ToReal(*value)))
SEQUENCE_NUMBER(SequenceGetSpeedType, SequenceSetSpeedType, playbackSpeedType,
                SetMode(&s->playbackSpeedType, *value, 1, "playbackSpeedType property of sequence"))
SEQUENCE_NUMBER(SequenceGetLength, SequenceSetLength, length,
                s->length = std::max(0.0f, float(RValue_ToReal(*value))))
SEQUENCE_NUMBER(SequenceGetXOrigin, SequenceSetXOrigin, xorigin, s->xorigin = float(RValue_ToReal(*value)))
SEQUENCE_NUMBER(SequenceGetYOrigin, SequenceSetYOrigin, yorigin, s->yorigin = float(RValue_ToReal(*value)))
SEQUENCE_NUMBER(SequenceGetVolume, SequenceSetVolume, volume, {
    const float v = float(RValue_ToReal(*value));
    s->volume = v > 0.0f ? v : 0.0f;
})
#undef SEQUENCE_NUMBER

ROUTINE(SequenceGetName)
{
    ReadText(result, As<CSequence>(self)->name, ReadIndex(argc, args));
    return result;
}

ROUTINE(SequenceSetName)
{
    (void)argc;
    if (const RValue* value = Written(args)) WriteText(&As<CSequence>(self)->name, *value);
    return result;
}

// Tracks written whole: a sequence's list takes them from the first entry
// to the last at its head (reading back reverses them); a track's from the
// last to the first (reading back keeps the order).
bool TakeTracks(RValue** args, std::vector<CSequenceBaseTrack*>* tracks)
{
    return TakeObjectList(args, OBJECT_KIND_SEQUENCE_TRACK, "tracks",
                          "Entry %d in array passed to tracks property is not a track", tracks);
}

ROUTINE(SequenceGetTracks)
{
    ReadLinked(result, As<CSequence>(self)->tracks, ReadIndex(argc, args));
    return result;
}

ROUTINE(SequenceSetTracks)
{
    (void)argc;
    std::vector<CSequenceBaseTrack*> fresh;
    if (!TakeTracks(args, &fresh)) return result;
    CSequence* s = As<CSequence>(self);
    s->tracks = s->lastTrack = nullptr;
    for (CSequenceBaseTrack* track : fresh) s->AddTrackAtHead(track);
    s->MarkChanged();
    return result;
}

// Keyframe arrays: every entry a keyframe, the store's list becomes them.
void ReadKeyframes(RValue* result, IKeyframeStore* store, int64_t index, bool indexable)
{
    if (!store) {
        if (!RefuseIndex(indexable ? ARRAY_INDEX_NONE : index)) RValue_SetReal(result, -1.0);
        return;
    }
    if (!indexable && RefuseIndex(index)) return;
    if (index != ARRAY_INDEX_NONE && (index < 0 || index >= store->GetKeyframeCount())) {
        Error_Raise("trying to access index %d from an array with %d elements", int32_t(index),
                    store->GetKeyframeCount());
        return;
    }
    ReadObjectList(result, store->keyframes, index);
}

void WriteKeyframes(IKeyframeStore* store, RValue** args, const char* property, const char* corrupted)
{
    if (WriteIndex(args) != ARRAY_INDEX_NONE) {
        Error_Raise("Can't currently set an individual element of the %s property", property);
        return;
    }
    const RValue& value = WrittenValue(args);
    if (value.Kind() != VALUE_ARRAY || !value.pArray) return;
    if (!store) {
        Error_Raise("%s", corrupted);
        return;
    }
    const RefDynamicArrayOfRValue* array = value.pArray;
    std::vector<Keyframe*> fresh;
    for (int32_t i = 0; i < array->length; ++i) {
        const RValue& item = array->items ? array->items[i] : g_UndefinedValue;
        if (item.Kind() != VALUE_OBJECT || !item.pObj || item.pObj->kind != OBJECT_KIND_KEYFRAME) {
            Error_Raise("%s", "Invalid value found in keyframe array passed to keyframes property");
            return;
        }
        fresh.push_back(static_cast<Keyframe*>(item.pObj));
    }
    store->keyframes = std::move(fresh);
    for (Keyframe* keyframe : store->keyframes) GC_WriteBarrier(store, keyframe);
    store->MarkChanged();
}

ROUTINE(SequenceGetMessages)
{
    ReadKeyframes(result, As<CSequence>(self)->messageEventKeyframes, ReadIndex(argc, args), false);
    return result;
}
ROUTINE(SequenceSetMessages)
{
    (void)argc;
    WriteKeyframes(As<CSequence>(self)->messageEventKeyframes, args, "messageEventKeyframes",
                   "Sequence data is corrupted");
    return result;
}
ROUTINE(SequenceGetMoments)
{
    ReadKeyframes(result, As<CSequence>(self)->momentKeyframes, ReadIndex(argc, args), false);
    return result;
}
ROUTINE(SequenceSetMoments)
{
    (void)argc;
    WriteKeyframes(As<CSequence>(self)->momentKeyframes, args, "momentKeyframes", "Sequence data is corrupted");
    return result;
}

// ---- Tracks --------------------------------------------------------------------------------

ROUTINE(TrackGetType)
{
    ReadNumber(result, As<CSequenceBaseTrack>(self)->type, ReadIndex(argc, args));
    return result;
}
ROUTINE(TrackGetName)
{
    ReadText(result, As<CSequenceBaseTrack>(self)->name, ReadIndex(argc, args));
    return result;
}
ROUTINE(TrackSetName)
{
    (void)argc;
    const RValue* value = Written(args);
    if (!value) return result;
    CSequenceBaseTrack* track = As<CSequenceBaseTrack>(self);
    WriteText(&track->name, *value);
    track->ResolveBuiltinName();
    return result;
}
ROUTINE(TrackGetSubType)
{
    ReadNumber(result, As<CSequenceBaseTrack>(self)->subType, ReadIndex(argc, args));
    return result;
}
ROUTINE(TrackGetTraits)
{
    if (RefuseIndex(ReadIndex(argc, args))) return result;
    RValue_Release(result);
    result->v32 = As<CSequenceBaseTrack>(self)->traits;
    result->kind = VALUE_INT32;
    result->flags = 0;
    return result;
}
ROUTINE(TrackSetTraits)
{
    (void)argc;
    if (const RValue* value = Written(args)) As<CSequenceBaseTrack>(self)->traits = RValue_ToInt32(*value);
    return result;
}
ROUTINE(TrackGetTracks)
{
    ReadLinked(result, As<CSequenceBaseTrack>(self)->tracks, ReadIndex(argc, args));
    return result;
}
ROUTINE(TrackSetTracks)
{
    (void)argc;
    std::vector<CSequenceBaseTrack*> fresh;
    if (!TakeTracks(args, &fresh)) return result;
    CSequenceBaseTrack* track = As<CSequenceBaseTrack>(self);
    track->tracks = track->lastTrack = nullptr;
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) track->AddSubTrackAtHead(*it);
    track->MarkChanged();
    return result;
}

// visible / enabled: true unless the track carries the tag; a write adds or
// removes it.
void SetTagFlag(CSequenceBaseTrack* track, int32_t kind, bool on)
{
    if (on == !track->HasTag(kind)) return;
    if (on) {
        if (TrackTag* const* tag = track->tags->Find(kind)) delete *tag;
        track->tags->Remove(kind);
    } else {
        track->AddTag(kind == TRACK_TAG_INVISIBLE ? static_cast<TrackTag*>(new TagInvisible())
                                                  : static_cast<TrackTag*>(new TagDisable()));
    }
    track->MarkChanged();
}
ROUTINE(TrackGetVisible)
{
    ReadBool(result, As<CSequenceBaseTrack>(self)->IsVisible(), ReadIndex(argc, args));
    return result;
}
ROUTINE(TrackSetVisible)
{
    (void)argc;
    if (const RValue* value = Written(args)) SetTagFlag(As<CSequenceBaseTrack>(self), TRACK_TAG_INVISIBLE, RValue_ToBool(*value));
    return result;
}
ROUTINE(TrackGetEnabled)
{
    ReadBool(result, As<CSequenceBaseTrack>(self)->IsEnabled(), ReadIndex(argc, args));
    return result;
}
ROUTINE(TrackSetEnabled)
{
    (void)argc;
    if (const RValue* value = Written(args)) SetTagFlag(As<CSequenceBaseTrack>(self), TRACK_TAG_DISABLE, RValue_ToBool(*value));
    return result;
}
ROUTINE(TrackGetLinked)
{
    ReadBool(result, As<CSequenceBaseTrack>(self)->GetLinkedTrack() != nullptr, ReadIndex(argc, args));
    return result;
}
ROUTINE(TrackGetLinkedTrack)
{
    ReadObjectOr(result, As<CSequenceBaseTrack>(self)->GetLinkedTrack(), ReadIndex(argc, args));
    return result;
}
ROUTINE(TrackGetKeyframes)
{
    ReadKeyframes(result, As<CSequenceBaseTrack>(self)->GetLinkedKeyframeStore(), ReadIndex(argc, args), true);
    return result;
}
ROUTINE(TrackSetKeyframes)
{
    (void)argc;
    WriteKeyframes(As<CSequenceBaseTrack>(self)->GetLinkedKeyframeStore(), args, "keyframes",
                   "Track data is corrupted");
    return result;
}
ROUTINE(TrackGetInterpolation)
{
    ReadNumber(result, As<CSequenceParameterTrack>(self)->interpolation, ReadIndex(argc, args));
    return result;
}
ROUTINE(TrackSetInterpolation)
{
    (void)argc;
    if (const RValue* value = Written(args)) {
        SetMode(&As<CSequenceParameterTrack>(self)->interpolation, *value, 1, "interpolation property of track");
        As<CSequenceParameterTrack>(self)->MarkChanged();
    }
    return result;
}

// mask / subject: a track of the right type, else the row's error.
void SetClipPart(CSequenceClipMaskTrack* clip, CSequenceBaseTrack** part, RValue** args, int32_t type,
                 const char* error)
{
    const RValue* value = Written(args);
    if (!value) return;
    if (value->Kind() != VALUE_OBJECT || !value->pObj || value->pObj->kind != OBJECT_KIND_SEQUENCE_TRACK ||
        static_cast<CSequenceBaseTrack*>(value->pObj)->type != type) {
        Error_Raise("%s", error);
        return;
    }
    *part = static_cast<CSequenceBaseTrack*>(value->pObj);
    GC_WriteBarrier(clip, *part);
}
ROUTINE(ClipGetMask)
{
    ReadObjectOr(result, As<CSequenceClipMaskTrack>(self)->mask, ReadIndex(argc, args));
    return result;
}
ROUTINE(ClipSetMask)
{
    (void)argc;
    auto* clip = As<CSequenceClipMaskTrack>(self);
    SetClipPart(clip, &clip->mask, args, TRACK_TYPE_CLIP_MASK_MASK, "Attempting to set mask track to an invalid value");
    return result;
}
ROUTINE(ClipGetSubject)
{
    ReadObjectOr(result, As<CSequenceClipMaskTrack>(self)->subject, ReadIndex(argc, args));
    return result;
}
ROUTINE(ClipSetSubject)
{
    (void)argc;
    auto* clip = As<CSequenceClipMaskTrack>(self);
    SetClipPart(clip, &clip->subject, args, TRACK_TYPE_CLIP_MASK_SUBJECT,
                "Attempting to set subject track to an invalid value");
    return result;
}

// ---- Keyframes -----------------------------------------------------------------------------

#define KEYFRAME_FIELD(getter, setter, field, read, convert)                             \
    ROUTINE(getter)                                                                      \
    {                                                                                    \
        read(result, As<Keyframe>(self)->field, ReadIndex(argc, args));                  \
        return result;                                                                   \
    }                                                                                    \
    ROUTINE(setter)                                                                      \
    {                                                                                    \
        (void)argc;                                                                      \
        if (const RValue* value = Written(args)) {                                       \
            As<Keyframe>(self)->field = convert(*value);                                 \
            As<Keyframe>(self)->MarkChanged();                                           \
        }                                                                                \
        return result;                                                                   \
    }
float ToFloat(const RValue& v)
{
    return float(RValue_ToReal(v));
}
KEYFRAME_FIELD(KeyframeGetFrame, KeyframeSetFrame, frame, ReadNumber, ToFloat)
KEYFRAME_FIELD(KeyframeGetLength, KeyframeSetLength, length, ReadNumber, ToFloat)
KEYFRAME_FIELD(KeyframeGetStretch, KeyframeSetStretch, stretch, ReadBool, RValue_ToBool)
KEYFRAME_FIELD(KeyframeGetDisabled, KeyframeSetDisabled, disabled, ReadBool, RValue_ToBool)
#undef KEYFRAME_FIELD

ROUTINE(KeyframeGetChannels)
{
    const Keyframe* keyframe = As<Keyframe>(self);
    const int64_t index = ReadIndex(argc, args);
    std::vector<std::pair<int32_t, CTrackKeyBase*>> keys;
    int slot = 0;
    int32_t channel = 0;
    while (auto* entry = keyframe->channels->NextEntry(slot, &channel)) keys.emplace_back(channel, entry->value);
    if (index != ARRAY_INDEX_NONE) {
        // An indexed read follows the map's own order.
        if (index < 0 || index >= int64_t(keys.size())) {
            Error_Raise("trying to access index %d from an array with %d elements", int32_t(index), int32_t(keys.size()));
            return result;
        }
        SetObject(result, keys[size_t(index)].second);
        return result;
    }
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CTrackKeyBase*> sorted;
    for (const auto& [c, key] : keys) sorted.push_back(key);
    ReadObjectList(result, sorted, ARRAY_INDEX_NONE);
    return result;
}

ROUTINE(KeyframeSetChannels)
{
    (void)argc;
    std::vector<CTrackKeyBase*> fresh;
    if (!TakeObjectList(args, OBJECT_KIND_TRACK_KEY, "channels",
                        "Entry %d in array passed to channels property is not an keyframe channel", &fresh))
        return result;
    Keyframe* keyframe = As<Keyframe>(self);
    int slot = 0;
    int32_t channel = 0;
    std::vector<CTrackKeyBase*> old;
    while (auto* entry = keyframe->channels->TakeNextEntry(slot, &channel)) old.push_back(entry->value);
    if (!Sequence_CollectorInUse()) {
        for (CTrackKeyBase* key : old) {
            if (std::find(fresh.begin(), fresh.end(), key) == fresh.end()) delete key;
        }
    }
    for (CTrackKeyBase* key : fresh) {
        keyframe->channels->Insert(key->channel, key);
        GC_WriteBarrier(keyframe, key);
    }
    keyframe->MarkChanged();
    return result;
}

// ---- Keys --------------------------------------------------------------------------------------

template <typename Key, typename Field>
void KeyNumberRead(QXObjectBase* self, RValue* result, int argc, RValue** args, Field Key::*field)
{
    ReadNumber(result, double(As<Key>(self)->*field), ReadIndex(argc, args));
}

#define KEY_INT(getter, setter, Key, field)                                              \
    ROUTINE(getter)                                                                      \
    {                                                                                    \
        KeyNumberRead<Key>(self, result, argc, args, &Key::field);                       \
        return result;                                                                   \
    }                                                                                    \
    ROUTINE(setter)                                                                      \
    {                                                                                    \
        (void)argc;                                                                      \
        if (const RValue* value = Written(args)) {                                       \
            As<Key>(self)->field = RValue_ToInt32(*value);                               \
            As<Key>(self)->MarkChanged();                                                \
        }                                                                                \
        return result;                                                                   \
    }
KEY_INT(KeyGetChannel, KeySetChannel, CTrackKeyBase, channel)
KEY_INT(GraphicGetSprite, GraphicSetSprite, CGraphicTrackKey, spriteIndex)
KEY_INT(AudioGetSound, AudioSetSound, CAudioTrackKey, soundIndex)
KEY_INT(AudioGetEmitter, AudioSetEmitter, CAudioTrackKey, emitterIndex)
KEY_INT(AudioGetMode, AudioSetMode, CAudioTrackKey, playbackMode)
KEY_INT(FramesGetImage, FramesSetImage, CSpriteFramesTrackKey, imageIndex)
KEY_INT(InstanceGetObject, InstanceSetObject, CInstanceTrackKey, objectIndex)
#undef KEY_INT

ROUTINE(BoolGetValue)
{
    ReadBool(result, As<CBoolTrackKey>(self)->value != 0, ReadIndex(argc, args));
    return result;
}
ROUTINE(BoolSetValue)
{
    (void)argc;
    if (const RValue* value = Written(args)) As<CBoolTrackKey>(self)->value = RValue_ToBool(*value) ? 1 : 0;
    return result;
}
ROUTINE(StringGetValue)
{
    ReadText(result, As<CStringTrackKey>(self)->value, ReadIndex(argc, args));
    return result;
}
ROUTINE(StringSetValue)
{
    (void)argc;
    if (const RValue* value = Written(args)) WriteText(&As<CStringTrackKey>(self)->value, *value);
    return result;
}

ROUTINE(MessageGetEvents)
{
    const auto* key = As<CMessageEventKey>(self);
    const int64_t index = ReadIndex(argc, args);
    if (index != ARRAY_INDEX_NONE) {
        if (index < 0 || index >= key->EventCount()) {
            Error_Raise("Trying to access entry %d in an array with %d elements", int32_t(index), key->EventCount());
            return result;
        }
        RValue_SetString(result, key->events[size_t(index)].Get());
        return result;
    }
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, key->EventCount());
    for (int32_t i = 0; i < key->EventCount(); ++i)
        RValue_SetString(Array_GetElement(array, i), key->events[size_t(i)].Get());
    RValue_Release(result);
    result->pArray = array;
    result->kind = VALUE_ARRAY;
    result->flags = 0;
    return result;
}

ROUTINE(MessageSetEvents)
{
    (void)argc;
    if (WriteIndex(args) != ARRAY_INDEX_NONE) {
        Error_Raise("%s", "Can't currently set an individual element of the events property");
        return result;
    }
    const RValue& value = WrittenValue(args);
    if (value.Kind() != VALUE_ARRAY || !value.pArray) return result;
    const RefDynamicArrayOfRValue* array = value.pArray;
    if (array->length > 0 && !array->items) {
        Error_Raise("%s", "Invalid array passed to events property");
        return result;
    }
    std::vector<SequenceText> texts;
    for (int32_t i = 0; i < array->length; ++i) {
        const char* text = RValue_GetString(array->items[i]);
        if (array->items[i].Kind() != VALUE_STRING || !text) {
            Error_Raise("Entry %d in array passed to events property is not a string", i);
            return result;
        }
        texts.emplace_back(text);
    }
    As<CMessageEventKey>(self)->events = std::move(texts);
    return result;
}

ROUTINE(SequenceKeyGetSequence)
{
    const int64_t index = ReadIndex(argc, args);
    ReadObjectOr(result, g_SequenceManager.GetSequence(As<CSequenceTrackKey>(self)->sequence), index);
    return result;
}

ROUTINE(SequenceKeySetSequence)
{
    (void)argc;
    const RValue* value = Written(args);
    if (!value) return result;
    int32_t index = -1;
    if (value->Kind() == VALUE_OBJECT && value->pObj && value->pObj->kind == OBJECT_KIND_SEQUENCE) {
        index = static_cast<CSequence*>(value->pObj)->index;
    } else if (value->Kind() != VALUE_OBJECT) {
        index = RValue_ToInt32(*value);
    }
    if (!g_SequenceManager.GetSequence(index)) {
        Error_Raise("%s", "Invalid sequence passed to sequence property of keyframe channel");
        return result;
    }
    As<CSequenceTrackKey>(self)->sequence = index;
    GC_WriteBarrier(self, g_SequenceManager.GetSequence(index));
    As<CSequenceTrackKey>(self)->MarkChanged();
    return result;
}

// Writing a value detaches any curve.
void DetachCurve(CCurvedTrackKey* key)
{
    key->curveIndex = -1;
    key->hasEmbeddedCurve = false;
    if (key->curve && !Sequence_CollectorInUse()) delete key->curve;
    key->curve = nullptr;
    key->MarkChanged();
}

ROUTINE(RealGetValue)
{
    ReadNumber(result, As<CRealTrackKey>(self)->value, ReadIndex(argc, args));
    return result;
}
ROUTINE(RealSetValue)
{
    (void)argc;
    const RValue* value = Written(args);
    if (!value) return result;
    As<CRealTrackKey>(self)->value = float(RValue_ToReal(*value));
    DetachCurve(As<CRealTrackKey>(self));
    return result;
}

ROUTINE(CurvedGetCurve)
{
    ReadObjectOr(result, As<CCurvedTrackKey>(self)->ResolveCurve(), ReadIndex(argc, args));
    return result;
}

ROUTINE(CurvedSetCurve)
{
    (void)argc;
    const RValue* value = Written(args);
    if (!value) return result;
    auto* key = As<CCurvedTrackKey>(self);
    if (value->Kind() == VALUE_OBJECT && value->pObj && value->pObj->kind == OBJECT_KIND_ANIM_CURVE) {
        auto* curve = static_cast<CAnimCurve*>(value->pObj);
        if (curve->index == -1 || !AnimCurve_IsInTable(curve)) {
            if (key->curve != curve) DetachCurve(key);
            key->SetEmbeddedCurve(curve);
            key->curveIndex = -1;
        } else {
            DetachCurve(key);
            key->curveIndex = curve->index;
        }
        key->MarkChanged();
        return result;
    }
    if (key->curveIndex != -1 && AnimCurve_Get(key->curveIndex)) return result;
    Error_Raise("%s", "Invalid curve passed to curve property of keyframe channel");
    return result;
}

// colour: [alpha, red, green, blue] of the packed word, each over 255.
ROUTINE(ColourGetColour)
{
    const uint32_t colour = As<CColorTrackKey>(self)->colour;
    const float values[4] = {ColourComponent(colour, 0), ColourComponent(colour, 1), ColourComponent(colour, 2),
                             ColourComponent(colour, 3)};
    ReadReals(result, values, 4, ReadIndex(argc, args), "trying to access index %d from an array with 4 elements");
    return result;
}

ROUTINE(ColourSetColour)
{
    (void)argc;
    const RValue* value = Written(args);
    if (!value) return result;
    auto* key = As<CColorTrackKey>(self);
    if (value->Kind() == VALUE_ARRAY) {
        double argb[4];
        if (!TakeReals(*value, 4, argb)) {
            Error_Raise("%s", "Invalid array passed to color property");
            return result;
        }
        key->colour = (ColourByte(argb[0] * 255.0) << 24) | ColourByte(argb[1] * 255.0) |
                      (ColourByte(argb[2] * 255.0) << 8) | (ColourByte(argb[3] * 255.0) << 16);
    } else {
        key->colour = uint32_t(Real_TruncateToInt64(RValue_ToReal(*value)));
    }
    DetachCurve(key);
    return result;
}

// ---- Sequence instances ------------------------------------------------------------------

ROUTINE(InstanceGetSequence)
{
    const int64_t index = ReadIndex(argc, args);
    if (RefuseIndex(index)) return result;
    const auto* instance = As<CSequenceInstance>(self);
    if (CSequence* sequence = g_SequenceManager.GetSequence(instance->sequence)) {
        SetObject(result, sequence);
    } else {
        RValue_SetReal(result, instance->sequence);
    }
    return result;
}

ROUTINE(InstanceSetSequence)
{
    (void)argc;
    const RValue* value = Written(args);
    if (!value) return result;
    int32_t index = -1;
    if (value->Kind() == VALUE_OBJECT) {
        if (!value->pObj) {
            g_ErrorConsole.Output("sequence property - invalid sequence specified\n");
            return result;
        }
        if (value->pObj->kind != OBJECT_KIND_SEQUENCE) {
            g_ErrorConsole.Output("sequence property - specified object is not a sequence\n");
            return result;
        }
        index = static_cast<CSequence*>(value->pObj)->index;
    } else {
        index = RValue_ToInt32(*value);
        if (!g_SequenceManager.GetSequence(index)) {
            g_ErrorConsole.Output("sequence property - specified sequence does not exist\n");
            return result;
        }
    }
    As<CSequenceInstance>(self)->sequence = index;
    g_ErrorConsole.Output("setting sequence ID %d!!!\n", index);
    return result;
}

#define INSTANCE_READ(getter, expression)                                                \
    ROUTINE(getter)                                                                      \
    {                                                                                    \
        const auto* instance = As<CSequenceInstance>(self);                              \
        ReadNumber(result, double(expression), ReadIndex(argc, args));                   \
        return result;                                                                   \
    }
INSTANCE_READ(InstanceGetHead, instance->headPosition)
INSTANCE_READ(InstanceGetDirection, instance->headDirection)
INSTANCE_READ(InstanceGetSpeedScale, instance->speedScale)
INSTANCE_READ(InstanceGetVolume, instance->volume)
INSTANCE_READ(InstanceGetPaused, instance->paused ? 1 : 0)
INSTANCE_READ(InstanceGetFinished, instance->finished ? 1 : 0)
INSTANCE_READ(InstanceGetElement, instance->elementID)
#undef INSTANCE_READ

ROUTINE(InstanceSetHead)
{
    (void)argc;
    const RValue* value = Written(args);
    if (!value) return result;
    auto* instance = As<CSequenceInstance>(self);
    float head = std::max(0.0f, float(RValue_ToReal(*value)));
    if (const CSequence* sequence = g_SequenceManager.GetSequence(instance->sequence))
        head = std::min(head, sequence->length);
    instance->headPosition = instance->previousHeadPosition = head;
    return result;
}
ROUTINE(InstanceSetDirection)
{
    (void)argc;
    const RValue* value = Written(args);
    if (!value) return result;
    const double d = RValue_ToReal(*value);
    if (d > 0.0) As<CSequenceInstance>(self)->headDirection = 1.0f;
    if (d < 0.0) As<CSequenceInstance>(self)->headDirection = -1.0f;
    return result;
}
ROUTINE(InstanceSetSpeedScale)
{
    (void)argc;
    if (const RValue* value = Written(args)) As<CSequenceInstance>(self)->speedScale = float(RValue_ToReal(*value));
    return result;
}
ROUTINE(InstanceSetVolume)
{
    (void)argc;
    if (const RValue* value = Written(args)) {
        const float v = float(RValue_ToReal(*value));
        As<CSequenceInstance>(self)->volume = v > 0.0f ? v : 0.0f;
    }
    return result;
}
ROUTINE(InstanceGetActiveTracks)
{
    ReadLinked(result, As<CSequenceInstance>(self)->activeTracks, ReadIndex(argc, args));
    return result;
}

// ---- Evaluation nodes ------------------------------------------------------------------

void RebuildNode(TrackEvalNode* node)
{
    TrackEvalNode_BuildLocalMatrix(&node->matrix, node->posx, node->posy, node->scalex, node->scaley, node->rotation,
                                   node->xorigin, node->yorigin);
}

#define NODE_FLOAT(getter, setter, field, after)                                         \
    ROUTINE(getter)                                                                      \
    {                                                                                    \
        ReadNumber(result, As<TrackEvalNode>(self)->field, ReadIndex(argc, args));       \
        return result;                                                                   \
    }                                                                                    \
    ROUTINE(setter)                                                                      \
    {                                                                                    \
        (void)argc;                                                                      \
        const RValue* value = Written(args);                                             \
        if (!value) return result;                                                       \
        TrackEvalNode* node = As<TrackEvalNode>(self);                                   \
        node->field = float(RValue_ToReal(*value));                                      \
        after;                                                                           \
        return result;                                                                   \
    }
NODE_FLOAT(NodeGetPosX, NodeSetPosX, posx, RebuildNode(node))
NODE_FLOAT(NodeGetPosY, NodeSetPosY, posy, RebuildNode(node))
NODE_FLOAT(NodeGetRotation, NodeSetRotation, rotation, RebuildNode(node))
NODE_FLOAT(NodeGetScaleX, NodeSetScaleX, scalex, RebuildNode(node))
NODE_FLOAT(NodeGetScaleY, NodeSetScaleY, scaley, RebuildNode(node))
NODE_FLOAT(NodeGetXOrigin, NodeSetXOrigin, xorigin, {
    node->flags |= EVAL_NODE_XORIGIN_GIVEN;
    RebuildNode(node);
})
NODE_FLOAT(NodeGetYOrigin, NodeSetYOrigin, yorigin, {
    node->flags |= EVAL_NODE_YORIGIN_GIVEN;
    RebuildNode(node);
})
NODE_FLOAT(NodeGetGain, NodeSetGain, gain, (void)0)
NODE_FLOAT(NodeGetPitch, NodeSetPitch, pitch, (void)0)
NODE_FLOAT(NodeGetFalloff, NodeSetFalloff, falloff, (void)0)
NODE_FLOAT(NodeGetWidth, NodeSetWidth, width, node->flags |= EVAL_NODE_WIDTH_GIVEN)
NODE_FLOAT(NodeGetHeight, NodeSetHeight, height, node->flags |= EVAL_NODE_HEIGHT_GIVEN)
NODE_FLOAT(NodeGetImageIndex, NodeSetImageIndex, imageindex, node->flags |= EVAL_NODE_IMAGE_INDEX_GIVEN)
NODE_FLOAT(NodeGetImageSpeed, NodeSetImageSpeed, imagespeed, node->flags |= EVAL_NODE_IMAGE_SPEED_GIVEN)
#undef NODE_FLOAT

ROUTINE(NodeGetMatrix)
{
    ReadReals(result, As<TrackEvalNode>(self)->matrix.m, 16, ReadIndex(argc, args),
              "trying to access index %d from an array with 16 elements");
    return result;
}

ROUTINE(NodeSetMatrix)
{
    (void)argc;
    TrackEvalNode* node = As<TrackEvalNode>(self);
    const int64_t index = WriteIndex(args);
    const RValue& value = WrittenValue(args);
    if (index != ARRAY_INDEX_NONE) {
        if (index < 0 || index > 15) {
            Error_Raise("Trying to access index %d from an array with 16 elements", int32_t(index));
            return result;
        }
        node->matrix.m[index] = float(RValue_ToReal(value));
        return result;
    }
    double m[16];
    if (!TakeReals(value, 16, m)) {
        Error_Raise("%s", "Invalid array passed to matrix property");
        return result;
    }
    for (int i = 0; i < 16; ++i) node->matrix.m[i] = float(m[i]);
    node->valuesSet |= 0x8C100;
    return result;
}

// A colour set (red, green, blue, alpha): whole reads give [a, r, g, b].
void ReadColourSet(RValue* result, const float* rgba, int64_t index)
{
    if (index != ARRAY_INDEX_NONE) {
        ReadReals(result, rgba, 4, index, "trying to access index %d from an array with 4 elements");
        return;
    }
    const float argb[4] = {rgba[3], rgba[0], rgba[1], rgba[2]};
    ReadReals(result, argb, 4, ARRAY_INDEX_NONE, "");
}

void WriteColourSet(TrackEvalNode* node, float* rgba, RValue** args, uint32_t mask, const char* invalid)
{
    const int64_t index = WriteIndex(args);
    const RValue& value = WrittenValue(args);
    if (index != ARRAY_INDEX_NONE) {
        if (index < 0 || index > 3) {
            Error_Raise("Trying to access index %d from an array with 4 elements", int32_t(index));
            return;
        }
        rgba[index] = float(RValue_ToReal(value));
        return;
    }
    if (value.Kind() == VALUE_ARRAY) {
        double argb[4];
        if (!TakeReals(value, 4, argb)) {
            Error_Raise("%s", invalid);
            return;
        }
        rgba[0] = float(argb[1]);
        rgba[1] = float(argb[2]);
        rgba[2] = float(argb[3]);
        rgba[3] = float(argb[0]);
    } else {
        const auto colour = uint32_t(Real_TruncateToInt64(RValue_ToReal(value)));
        for (int c = 0; c < 4; ++c) rgba[c] = float((colour >> (8 * c)) & 0xFFu) / 255.0f;
    }
    node->valuesSet |= mask;
}

ROUTINE(NodeGetMultiply)
{
    ReadColourSet(result, As<TrackEvalNode>(self)->colormultiply, ReadIndex(argc, args));
    return result;
}
ROUTINE(NodeSetMultiply)
{
    (void)argc;
    TrackEvalNode* node = As<TrackEvalNode>(self);
    WriteColourSet(node, node->colormultiply, args, 0x100400, "Invalid array passed to colorMultiply property");
    return result;
}
ROUTINE(NodeGetAdd)
{
    ReadColourSet(result, As<TrackEvalNode>(self)->coloradd, ReadIndex(argc, args));
    return result;
}
ROUTINE(NodeSetAdd)
{
    (void)argc;
    TrackEvalNode* node = As<TrackEvalNode>(self);
    WriteColourSet(node, node->coloradd, args, 0x200, "Invalid array passed to colorAdd property");
    return result;
}

// A node value by its track's type, else the row's default.
double NodeValue(const TrackEvalNode* node, int32_t type, double value, double otherwise)
{
    return node->track && node->track->type == type ? value : otherwise;
}
#define NODE_READ(getter, expression)                                                    \
    ROUTINE(getter)                                                                      \
    {                                                                                    \
        const auto* node = As<TrackEvalNode>(self);                                      \
        ReadNumber(result, expression, ReadIndex(argc, args));                           \
        return result;                                                                   \
    }
NODE_READ(NodeGetSpriteIndex, NodeValue(node, TRACK_TYPE_GRAPHIC, node->value0, -1))
NODE_READ(NodeGetSoundIndex, NodeValue(node, TRACK_TYPE_AUDIO, node->value1, -1))
NODE_READ(NodeGetEmitterIndex, NodeValue(node, TRACK_TYPE_AUDIO, node->value0, -1))
NODE_READ(NodeGetSequenceID, NodeValue(node, TRACK_TYPE_SEQUENCE, node->value1, -1))
NODE_READ(NodeGetInstanceID, NodeValue(node, TRACK_TYPE_INSTANCE, node->value0, -4))
#undef NODE_READ

ROUTINE(NodeGetSequence)
{
    const auto* node = As<TrackEvalNode>(self);
    ReadObjectOr(result, node->track && node->track->type == TRACK_TYPE_SEQUENCE ? node->nestedSequence : nullptr,
                 ReadIndex(argc, args));
    return result;
}
ROUTINE(NodeGetTrack)
{
    ReadObjectOr(result, As<TrackEvalNode>(self)->track, ReadIndex(argc, args));
    return result;
}
ROUTINE(NodeGetParent)
{
    ReadObjectOr(result, As<TrackEvalNode>(self)->parent, ReadIndex(argc, args));
    return result;
}
ROUTINE(NodeGetActiveTracks)
{
    ReadLinked(result, As<TrackEvalNode>(self)->activeTracks, ReadIndex(argc, args));
    return result;
}

#undef ROUTINE

} // namespace

#define TABLE(name, ...)                                 \
    const ObjectAccessorEntry name[] = {__VA_ARGS__};    \
    const int32_t name##Count = int32_t(std::size(name))

TABLE(kSequenceAccessors, {"name", SequenceGetName, SequenceSetName}, {"loopmode", SequenceGetLoopmode, SequenceSetLoopmode},
      {"playbackSpeed", SequenceGetSpeed, SequenceSetSpeed},
      {"playbackSpeedType", SequenceGetSpeedType, SequenceSetSpeedType},
      {"length", SequenceGetLength, SequenceSetLength}, {"xorigin", SequenceGetXOrigin, SequenceSetXOrigin},
      {"yorigin", SequenceGetYOrigin, SequenceSetYOrigin}, {"volume", SequenceGetVolume, SequenceSetVolume},
      {"messageEventKeyframes", SequenceGetMessages, SequenceSetMessages},
      {"momentKeyframes", SequenceGetMoments, SequenceSetMoments}, {"tracks", SequenceGetTracks, SequenceSetTracks});

#define TRACK_ROWS                                                                                         \
    {"type", TrackGetType, nullptr}, {"name", TrackGetName, TrackSetName}, {"subType", TrackGetSubType, nullptr}, \
        {"traits", TrackGetTraits, TrackSetTraits}, {"tracks", TrackGetTracks, TrackSetTracks},                \
        {"visible", TrackGetVisible, TrackSetVisible}, {"enabled", TrackGetEnabled, TrackSetEnabled},          \
        {"linked", TrackGetLinked, nullptr}, {"linkedTrack", TrackGetLinkedTrack, nullptr},                    \
        {"keyframes", TrackGetKeyframes, TrackSetKeyframes}
TABLE(kTrackAccessors, TRACK_ROWS);
TABLE(kParameterTrackAccessors, TRACK_ROWS, {"interpolation", TrackGetInterpolation, TrackSetInterpolation});
TABLE(kClipMaskTrackAccessors, TRACK_ROWS, {"mask", ClipGetMask, ClipSetMask},
      {"subject", ClipGetSubject, ClipSetSubject});
#undef TRACK_ROWS

TABLE(kKeyframeAccessors, {"frame", KeyframeGetFrame, KeyframeSetFrame},
      {"length", KeyframeGetLength, KeyframeSetLength}, {"stretch", KeyframeGetStretch, KeyframeSetStretch},
      {"disabled", KeyframeGetDisabled, KeyframeSetDisabled}, {"channels", KeyframeGetChannels, KeyframeSetChannels});

#define CHANNEL_ROW {"channel", KeyGetChannel, KeySetChannel}
TABLE(kKeyAccessors, CHANNEL_ROW);
TABLE(kMessageKeyAccessors, CHANNEL_ROW, {"events", MessageGetEvents, MessageSetEvents});
TABLE(kGraphicKeyAccessors, CHANNEL_ROW, {"spriteIndex", GraphicGetSprite, GraphicSetSprite});
TABLE(kAudioKeyAccessors, CHANNEL_ROW, {"soundIndex", AudioGetSound, AudioSetSound},
      {"emitterIndex", AudioGetEmitter, AudioSetEmitter}, {"playbackMode", AudioGetMode, AudioSetMode});
TABLE(kBoolKeyAccessors, CHANNEL_ROW, {"value", BoolGetValue, BoolSetValue});
TABLE(kStringKeyAccessors, CHANNEL_ROW, {"value", StringGetValue, StringSetValue});
TABLE(kSequenceKeyAccessors, CHANNEL_ROW, {"sequence", SequenceKeyGetSequence, SequenceKeySetSequence});
TABLE(kSpriteFramesKeyAccessors, CHANNEL_ROW, {"imageIndex", FramesGetImage, FramesSetImage});
TABLE(kInstanceKeyAccessors, CHANNEL_ROW, {"objectIndex", InstanceGetObject, InstanceSetObject});
TABLE(kRealKeyAccessors, CHANNEL_ROW, {"value", RealGetValue, RealSetValue}, {"curve", CurvedGetCurve, CurvedSetCurve});
TABLE(kColourKeyAccessors, CHANNEL_ROW, {"colour", ColourGetColour, ColourSetColour},
      {"color", ColourGetColour, ColourSetColour}, {"curve", CurvedGetCurve, CurvedSetCurve});
#undef CHANNEL_ROW

TABLE(kSequenceInstanceAccessors, {"sequence", InstanceGetSequence, InstanceSetSequence},
      {"headPosition", InstanceGetHead, InstanceSetHead}, {"headDirection", InstanceGetDirection, InstanceSetDirection},
      {"speedScale", InstanceGetSpeedScale, InstanceSetSpeedScale}, {"volume", InstanceGetVolume, InstanceSetVolume},
      {"paused", InstanceGetPaused, nullptr}, {"finished", InstanceGetFinished, nullptr},
      {"activeTracks", InstanceGetActiveTracks, nullptr}, {"elementID", InstanceGetElement, nullptr});

TABLE(kEvalNodeAccessors, {"posx", NodeGetPosX, NodeSetPosX}, {"posy", NodeGetPosY, NodeSetPosY},
      {"rotation", NodeGetRotation, NodeSetRotation}, {"scalex", NodeGetScaleX, NodeSetScaleX},
      {"scaley", NodeGetScaleY, NodeSetScaleY}, {"xorigin", NodeGetXOrigin, NodeSetXOrigin},
      {"yorigin", NodeGetYOrigin, NodeSetYOrigin}, {"gain", NodeGetGain, NodeSetGain},
      {"pitch", NodeGetPitch, NodeSetPitch}, {"falloff", NodeGetFalloff, NodeSetFalloff},
      {"width", NodeGetWidth, NodeSetWidth}, {"height", NodeGetHeight, NodeSetHeight},
      {"imageindex", NodeGetImageIndex, NodeSetImageIndex}, {"imagespeed", NodeGetImageSpeed, NodeSetImageSpeed},
      {"matrix", NodeGetMatrix, NodeSetMatrix}, {"colormultiply", NodeGetMultiply, NodeSetMultiply},
      {"colourmultiply", NodeGetMultiply, NodeSetMultiply}, {"coloradd", NodeGetAdd, NodeSetAdd},
      {"colouradd", NodeGetAdd, NodeSetAdd}, {"spriteIndex", NodeGetSpriteIndex, nullptr},
      {"soundIndex", NodeGetSoundIndex, nullptr}, {"emitterIndex", NodeGetEmitterIndex, nullptr},
      {"sequenceID", NodeGetSequenceID, nullptr}, {"sequence", NodeGetSequence, nullptr},
      {"instanceID", NodeGetInstanceID, nullptr}, {"track", NodeGetTrack, nullptr},
      {"parent", NodeGetParent, nullptr}, {"activeTracks", NodeGetActiveTracks, nullptr});

#undef TABLE
