// The sequence_* and animcurve_* built-ins. Each first sets its result
// (-1 unless said), checks its argument count (a wrong count raises the
// row's message and does nothing further), and does nothing further when
// the sequence, track or curve it names is missing.
#include "engine/world/sequence_builtins.h"

#include <cstring>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/conversions.h"
#include "engine/core/error.h"
#include "engine/core/function_table.h"
#include "engine/core/rvalue.h"
#include "engine/ds/ds_map.h"
#include "engine/object/gc.h"
#include "engine/sequence/anim_curve.h"
#include "engine/sequence/keyframe_store.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/sequence_playback.h"
#include "engine/sequence/sequence_table.h"
#include "engine/world/sequence_manager.h"

namespace {

void SetObject(RValue* result, QXObjectBase* object)
{
    RValue_Release(result);
    result->pObj = object;
    result->kind = VALUE_OBJECT;
    result->flags = 0;
}

void SetNumbers(RValue* result, const std::vector<double>& numbers)
{
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, int64_t(numbers.size()));
    for (size_t i = 0; i < numbers.size(); ++i) RValue_SetReal(Array_GetElement(array, int32_t(i)), numbers[i]);
    RValue_Release(result);
    result->pArray = array;
    result->kind = VALUE_ARRAY;
    result->flags = 0;
}

bool IsStruct(const RValue& value)
{
    return value.Kind() == VALUE_OBJECT;
}

// A struct of the kind, else null (a struct of another kind or null).
QXObjectBase* StructOf(const RValue& value, int32_t kind)
{
    return IsStruct(value) && value.pObj && value.pObj->kind == kind ? value.pObj : nullptr;
}

CSequenceBaseTrack* Track_FromValue(const RValue& value)
{
    if (IsStruct(value)) return static_cast<CSequenceBaseTrack*>(StructOf(value, OBJECT_KIND_SEQUENCE_TRACK));
    return SequenceTrack_FindById(QXGI32(&value, 0));
}

CAnimCurve* Curve_FromValue(const RValue& value)
{
    if (IsStruct(value)) return static_cast<CAnimCurve*>(StructOf(value, OBJECT_KIND_ANIM_CURVE));
    return AnimCurve_Get(QXGI32(&value, 0));
}

// The count check with the row's own message.
bool Count(int32_t argc, int32_t expected, const char* message)
{
    if (argc == expected) return true;
    Error_Raise("%s", message);
    return false;
}

void SetText(RValue* result, const SequenceText& text)
{
    RValue_Release(result);
    RValue_NewString(result, text ? text.Get() : "");
}

// The sequence of a struct, name or index; raises invalid when missing or
// a struct of another kind.
CSequence* SequenceOrRaise(const RValue& value, const char* invalid)
{
    CSequence* sequence = Sequence_FromValue(value);
    if (!sequence) Error_Raise("%s", invalid);
    return sequence;
}

template <typename Read>
void SequenceGetter(RValue* result, int32_t argc, RValue* args, const char* message, Read read)
{
    RValue_SetReal(result, -1.0);
    if (!Count(argc, 1, message)) return;
    if (CSequence* sequence = Sequence_FromValue(args[0])) read(result, sequence);
}

template <typename Write>
void SequenceSetter(RValue* result, int32_t argc, RValue* args, const char* message, Write write)
{
    RValue_SetReal(result, -1.0);
    if (!Count(argc, 2, message)) return;
    if (CSequence* sequence = Sequence_FromValue(args[0])) write(sequence);
}

template <typename Read>
void TrackGetter(RValue* result, int32_t argc, RValue* args, const char* message, double missing, Read read)
{
    RValue_SetReal(result, missing);
    if (!Count(argc, 1, message)) return;
    if (CSequenceBaseTrack* track = Track_FromValue(args[0])) read(result, track);
}

std::vector<double> TrackIds(const CSequenceBaseTrack* first)
{
    std::vector<double> ids;
    for (const CSequenceBaseTrack* track = first; track; track = track->next) ids.push_back(track->trackId);
    return ids;
}

// The key class of a keyframe type number (1-7, 13-16); false otherwise.
bool KeyKindOf(int32_t type, SequenceKeyKind* kind)
{
    switch (type) {
    case 1: *kind = SequenceKeyKind::Graphic; return true;
    case 2: *kind = SequenceKeyKind::Audio; return true;
    case 3: *kind = SequenceKeyKind::Real; return true;
    case 4: *kind = SequenceKeyKind::Colour; return true;
    case 5: *kind = SequenceKeyKind::Bool; return true;
    case 6: *kind = SequenceKeyKind::String; return true;
    case 7: *kind = SequenceKeyKind::Sequence; return true;
    case 13: *kind = SequenceKeyKind::SpriteFrames; return true;
    case 14: *kind = SequenceKeyKind::Instance; return true;
    case 15: *kind = SequenceKeyKind::MessageEvent; return true;
    case 16: *kind = SequenceKeyKind::MomentEvent; return true;
    default: return false;
    }
}

// A ds_map of the keyframe's fields and its first key's (by track type).
int32_t KeyframeMap(const CSequenceBaseTrack& track, const Keyframe& keyframe)
{
    const double key = keyframe.frame;
    const double length = keyframe.length;
    const double stretch = keyframe.stretch ? 1.0 : 0.0;
    const double disabled = keyframe.disabled ? 1.0 : 0.0;
    const CTrackKeyBase* first = keyframe.GetFirstChannel();
#define COMMON "key", key, nullptr, "length", length, nullptr, "stretch", stretch, nullptr, "disabled", disabled, nullptr
    switch (track.type) {
    case TRACK_TYPE_GRAPHIC: {
        const auto* k = static_cast<const CGraphicTrackKey*>(first);
        return DS_CreateMapFromPairs(5, COMMON, "sprite_index", k ? double(k->spriteIndex) : -1.0, nullptr);
    }
    case TRACK_TYPE_AUDIO: {
        const auto* k = static_cast<const CAudioTrackKey*>(first);
        return DS_CreateMapFromPairs(7, COMMON, "sound_index", k ? double(k->soundIndex) : -1.0, nullptr,
                                     "emitter_index", k ? double(k->emitterIndex) : -1.0, nullptr, "mode",
                                     k ? double(k->playbackMode) : 0.0, nullptr);
    }
    case TRACK_TYPE_REAL: {
        const auto* k = static_cast<const CRealTrackKey*>(first);
        double curve = -1.0;
        if (k && k->curveIndex != -1) {
            const CAnimCurve* found =
                k->hasEmbeddedCurve ? track.FindOwnedCurve(k->curveIndex) : AnimCurve_Get(k->curveIndex);
            if (found) curve = found->index;
        }
        return DS_CreateMapFromPairs(6, COMMON, "value", k ? double(k->value) : 0.0, nullptr, "curve_index", curve,
                                     nullptr);
    }
    case TRACK_TYPE_COLOUR: {
        const auto* k = static_cast<const CColorTrackKey*>(first);
        return DS_CreateMapFromPairs(5, COMMON, "value", k ? double(k->colour) : 0.0, nullptr);
    }
    case TRACK_TYPE_BOOL: {
        const auto* k = static_cast<const CBoolTrackKey*>(first);
        return DS_CreateMapFromPairs(5, COMMON, "value", k && k->value ? 1.0 : 0.0, nullptr);
    }
    case TRACK_TYPE_STRING: {
        const auto* k = static_cast<const CStringTrackKey*>(first);
        return DS_CreateMapFromPairs(5, COMMON, "value", 0.0, k && k->value ? k->value.Get() : "");
    }
    case TRACK_TYPE_SEQUENCE: {
        const auto* k = static_cast<const CSequenceTrackKey*>(first);
        return DS_CreateMapFromPairs(5, COMMON, "sequence_index", k ? double(k->sequence) : -1.0, nullptr);
    }
    case TRACK_TYPE_INSTANCE: {
        const auto* k = static_cast<const CInstanceTrackKey*>(first);
        return DS_CreateMapFromPairs(5, COMMON, "object_index", k ? double(k->objectIndex) : -1.0, nullptr);
    }
    default: return -1;
    }
#undef COMMON
}

} // namespace

#define BUILTIN(name) ENGINE_BUILTIN(name)

BUILTIN(sequence_create)
{
    (void)argc;
    (void)args;
    RValue_SetReal(result, -1.0);
    if (CSequence* sequence = g_SequenceManager.CreateSequence()) SetObject(result, sequence);
}

BUILTIN(sequence_destroy)
{
    RValue_SetReal(result, -1.0);
    if (!Count(argc, 1, "sequence_destroy() - requires a sequence ID or object")) return;
    CSequence* sequence = SequenceOrRaise(args[0], "sequence_destroy() - specified sequence not valid");
    if (!sequence) return;
    if (sequence->loadedFromData) {
        Error_Raise("%s", "sequence_destroy() - can't delete a sequence created in the IDE");
        return;
    }
    g_SequenceManager.DestroySequence(sequence);
}

BUILTIN(sequence_exists)
{
    RValue_SetReal(result, 0.0);
    if (!Count(argc, 1, "sequence_exists() - requires a sequence ID or struct")) return;
    if (IsStruct(args[0])) {
        const QXObjectBase* object = StructOf(args[0], OBJECT_KIND_SEQUENCE);
        RValue_SetReal(result, object && g_SequenceManager.HasSequence(static_cast<const CSequence*>(object)) ? 1.0 : 0.0);
        return;
    }
    RValue_SetReal(result, g_SequenceManager.GetSequence(QXGI32(args, 0)) ? 1.0 : 0.0);
}

BUILTIN(sequence_get)
{
    RValue_SetReal(result, -1.0);
    if (!Count(argc, 1, "sequence_get() - requires a sequence ID")) return;
    if (CSequence* sequence = SequenceOrRaise(args[0], "sequence_get() - specified sequence not valid"))
        SetObject(result, sequence);
}

BUILTIN(sequence_get_name)
{
    SequenceGetter(result, argc, args, "sequence_get_name() - wrong number of arguments",
                   [](RValue* r, CSequence* s) { SetText(r, s->name); });
}
BUILTIN(sequence_get_length)
{
    SequenceGetter(result, argc, args, "sequence_get_length() - wrong number of arguments",
                   [](RValue* r, CSequence* s) { RValue_SetReal(r, s->length); });
}
BUILTIN(sequence_get_fps)
{
    SequenceGetter(result, argc, args, "sequence_get_fps() - wrong number of arguments",
                   [](RValue* r, CSequence* s) { RValue_SetReal(r, s->playbackSpeed); });
}
BUILTIN(sequence_get_loopmode)
{
    SequenceGetter(result, argc, args, "sequence_get_loopmode() - wrong number of arguments",
                   [](RValue* r, CSequence* s) { RValue_SetReal(r, s->loopmode); });
}
BUILTIN(sequence_name)
{
    SequenceSetter(result, argc, args, "sequence_name() - wrong number of arguments",
                   [args](CSequence* s) { s->name.Set(QXGS(args, 1)); });
}
BUILTIN(sequence_length)
{
    SequenceSetter(result, argc, args, "sequence_length() - wrong number of arguments", [args](CSequence* s) {
        const int32_t length = QXGI32(args, 1);
        s->length = length > 0 ? float(length) : 0.0f;
        s->MarkChanged();
    });
}
BUILTIN(sequence_fps)
{
    SequenceSetter(result, argc, args, "sequence_fps() - wrong number of arguments", [args](CSequence* s) {
        const float fps = QXGF(args, 1);
        s->playbackSpeed = fps > 0.0f ? fps : 0.0f;
    });
}
BUILTIN(sequence_loopmode)
{
    SequenceSetter(result, argc, args, "sequence_loopmode() - wrong number of arguments",
                   [args](CSequence* s) { s->loopmode = QXGI32(args, 1); });
}
BUILTIN(sequence_get_tracks)
{
    SequenceGetter(result, argc, args, "sequence_get_tracks() - wrong number of arguments",
                   [](RValue* r, CSequence* s) { SetNumbers(r, TrackIds(s->tracks)); });
}
BUILTIN(sequence_get_objects)
{
    SequenceGetter(result, argc, args, "sequence_get_objects() - wrong number of arguments", [](RValue* r, CSequence* s) {
        std::vector<double> numbers;
        for (int32_t object : Sequence_GetObjects(s)) numbers.push_back(object);
        SetNumbers(r, numbers);
    });
}

BUILTIN(sequence_instance_override_object)
{
    RValue_SetReal(result, -1.0);
    if (!Count(argc, 3, "sequence_instance_override_object() - wrong number of arguments")) return;
    auto* instance = static_cast<CSequenceInstance*>(StructOf(args[0], OBJECT_KIND_SEQUENCE_INSTANCE));
    CSequence* sequence = instance ? g_SequenceManager.GetSequence(instance->sequence) : nullptr;
    if (!sequence) {
        Error_Raise("%s", "sequence_instance_override_object() - specified sequence instance is not valid");
        return;
    }
    const int32_t object = QXGI32(args, 1);
    const int32_t replacement = QXGI32(args, 2);
    SequenceStack_Push(sequence);
    struct Pop {
        ~Pop() { SequenceStack_Pop(); }
    } pop;
    SequenceInstance_ReplaceObject(instance, object, replacement);
}

BUILTIN(sequence_track_new)
{
    RValue_SetReal(result, -1.0);
    if (!Count(argc, 1, "sequencetrack_new() - requires a type parameter")) return;
    const int32_t type = QXGI32(args, 0);
    CSequenceBaseTrack* track = type == 12 ? nullptr : SequenceTrack_New(type);
    if (!track) {
        Error_Raise("%s", "Unsupported track type");
        return;
    }
    SetObject(result, track);
}

BUILTIN(sequence_keyframe_new)
{
    RValue_SetReal(result, -1.0);
    if (!Count(argc, 1, "sequencekeyframe_new() - requires a type parameter")) return;
    SequenceKeyKind kind;
    if (!KeyKindOf(QXGI32(args, 0), &kind)) {
        Error_Raise("%s", "Unsupported keyframe type");
        return;
    }
    SetObject(result, new Keyframe(kind));
}

BUILTIN(sequence_keyframedata_new)
{
    RValue_SetReal(result, -1.0);
    if (!Count(argc, 1, "sequencekeyframedata_new() - requires a type parameter")) return;
    SequenceKeyKind kind;
    if (!KeyKindOf(QXGI32(args, 0), &kind)) {
        Error_Raise("%s", "Unsupported keyframe type");
        return;
    }
    SetObject(result, TrackKey_New(kind));
}

BUILTIN(sequence_track_get_name)
{
    TrackGetter(result, argc, args, "sequence_track_get_name() - wrong number of arguments", -1.0,
                [](RValue* r, CSequenceBaseTrack* t) { SetText(r, t->name); });
}
BUILTIN(sequence_track_get_type)
{
    TrackGetter(result, argc, args, "sequence_track_get_type() - wrong number of arguments", -1.0,
                [](RValue* r, CSequenceBaseTrack* t) { RValue_SetReal(r, t->type); });
}
BUILTIN(sequence_track_get_numkeyframes)
{
    TrackGetter(result, argc, args, "sequence_track_get_numkeyframes() - wrong number of arguments", 0.0,
                [](RValue* r, CSequenceBaseTrack* t) { RValue_SetReal(r, t->GetKeyframeCount()); });
}
BUILTIN(sequence_track_get_tracks)
{
    TrackGetter(result, argc, args, "sequence_track_get_tracks() - wrong number of arguments", 0.0,
                [](RValue* r, CSequenceBaseTrack* t) { SetNumbers(r, TrackIds(t->tracks)); });
}
BUILTIN(sequence_track_get_animcurves)
{
    TrackGetter(result, argc, args, "sequence_track_get_animcurves() - wrong number of arguments", -1.0,
                [](RValue* r, CSequenceBaseTrack* t) {
                    std::vector<double> indices;
                    for (const CAnimCurve* curve : t->ownedResources) indices.push_back(curve ? curve->index : -1);
                    SetNumbers(r, indices);
                });
}

BUILTIN(sequence_track_get_keyframe)
{
    RValue_SetReal(result, -1.0);
    if (!Count(argc, 2, "sequence_track_get_keyframe() - wrong number of arguments")) return;
    CSequenceBaseTrack* track = Track_FromValue(args[0]);
    const int32_t index = QXGI32(args, 1);
    if (!track || index < 0 || index >= track->GetKeyframeCount()) return;
    IKeyframeStore* store = track->GetLinkedKeyframeStore();
    const Keyframe* keyframe = store && index < store->GetKeyframeCount() ? store->At(index) : nullptr;
    if (!keyframe) return;
    const int32_t map = KeyframeMap(*track, *keyframe);
    if (map >= 0) RValue_SetReal(result, map);
}

BUILTIN(animcurve_create)
{
    (void)argc;
    (void)args;
    RValue_SetReal(result, -1.0);
    if (CAnimCurve* curve = AnimCurve_Create()) SetObject(result, curve);
}

namespace {

// The curve of a struct (kind 11) or index; raises invalid when missing.
CAnimCurve* CurveOrRaise(const RValue& value, const char* invalid)
{
    CAnimCurve* curve = Curve_FromValue(value);
    if (!curve) Error_Raise("%s", invalid);
    return curve;
}

} // namespace

BUILTIN(animcurve_destroy)
{
    RValue_SetReal(result, -1.0);
    if (!Count(argc, 1, "animcurve_destroy() - requires a curve ID or object")) return;
    CAnimCurve* curve = CurveOrRaise(args[0], "animcurve_destroy() - specified curve not valid");
    if (!curve) return;
    if (curve->loadedFromData) {
        Error_Raise("%s", "animcurve_destroy() - can't delete a curve created in the IDE");
        return;
    }
    AnimCurve_Remove(curve);
}

BUILTIN(animcurve_exists)
{
    RValue_SetReal(result, 0.0);
    if (!Count(argc, 1, "animcurve_exists() - requires an animcurve ID or struct")) return;
    if (IsStruct(args[0])) {
        const auto* curve = static_cast<const CAnimCurve*>(StructOf(args[0], OBJECT_KIND_ANIM_CURVE));
        RValue_SetReal(result, curve && AnimCurve_IsInTable(curve) ? 1.0 : 0.0);
        return;
    }
    RValue_SetReal(result, AnimCurve_Exists(QXGI32(args, 0)) ? 1.0 : 0.0);
}

BUILTIN(animcurve_get)
{
    RValue_SetReal(result, -1.0);
    if (!Count(argc, 1, "animcurve_get() - requires a curve ID")) return;
    if (CAnimCurve* curve = CurveOrRaise(args[0], "animcurve_get() - specified curve not valid")) SetObject(result, curve);
}

namespace {

// The first channel named name, its position through at; null when none.
CAnimCurveChannel* ChannelNamed(const CAnimCurve& curve, const char* name, int32_t* at)
{
    for (int32_t i = 0; i < curve.ChannelCount(); ++i) {
        CAnimCurveChannel* channel = curve.channels[size_t(i)];
        if (channel && channel->name && std::strcmp(channel->name.Get(), name) == 0) {
            *at = i;
            return channel;
        }
    }
    return nullptr;
}

} // namespace

BUILTIN(animcurve_get_channel)
{
    RValue_SetReal(result, -1.0);
    if (!Count(argc, 2, "animcurve_get_channel() - wrong number of arguments")) return;
    if (IsStruct(args[0]) && !StructOf(args[0], OBJECT_KIND_ANIM_CURVE)) {
        Error_Raise("%s", "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)");
        return;
    }
    CAnimCurve* curve = Curve_FromValue(args[0]);
    if (!curve) return;
    if (args[1].Kind() == VALUE_STRING) {
        int32_t at = -1;
        if (CAnimCurveChannel* channel = ChannelNamed(*curve, RValue_GetString(args[1]) ? RValue_GetString(args[1]) : "", &at))
            SetObject(result, channel);
        return;
    }
    const int32_t index = QXGI32(args, 1);
    if (index < 0 || index >= curve->ChannelCount()) {
        Error_Raise("%s", "animcurve_get_channel() - specified channel index out of range");
        return;
    }
    CAnimCurveChannel* channel = curve->channels[size_t(index)];
    if (!channel) {
        Error_Raise("%s", "animcurve_get_channel() - specified channel is invalid");
        return;
    }
    SetObject(result, channel);
}

BUILTIN(animcurve_get_channel_index)
{
    RValue_SetReal(result, -1.0);
    if (!Count(argc, 2, "animcurve_get_channel_index() - wrong number of arguments")) return;
    CAnimCurve* curve = CurveOrRaise(args[0], "animcurve_get_channel_index() - specified curve not valid");
    if (!curve) return;
    if (args[1].Kind() != VALUE_STRING) {
        Error_Raise("%s", "animcurve_get_channel_index() - requires a channel name");
        return;
    }
    int32_t at = -1;
    const char* name = RValue_GetString(args[1]);
    ChannelNamed(*curve, name ? name : "", &at);
    RValue_SetReal(result, at);
}

BUILTIN(animcurve_channel_evaluate)
{
    RValue_SetReal(result, 0.0);
    if (!Count(argc, 2, "animcurvechannel_evaluate() - wrong number of arguments")) return;
    auto* channel = static_cast<CAnimCurveChannel*>(StructOf(args[0], OBJECT_KIND_ANIM_CURVE_CHANNEL));
    if (channel) RValue_SetReal(result, channel->Evaluate(QXGF(args, 1)));
}

BUILTIN(animcurve_channel_new)
{
    (void)argc;
    (void)args;
    SetObject(result, new CAnimCurveChannel());
}

BUILTIN(animcurve_point_new)
{
    (void)argc;
    (void)args;
    SetObject(result, new CCurvePoint());
}

#undef BUILTIN

CSequence* Sequence_FromValue(const RValue& value)
{
    if (IsStruct(value)) return static_cast<CSequence*>(StructOf(value, OBJECT_KIND_SEQUENCE));
    if (value.Kind() == VALUE_STRING) return g_SequenceManager.FindSequence(RValue_GetString(value));
    return g_SequenceManager.GetSequence(QXGI32(&value, 0));
}
