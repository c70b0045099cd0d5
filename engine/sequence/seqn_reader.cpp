// The sequence record reader (SEQN and sprite records) and the preparation
// of the loaded sequences. Every list's count is checked against what
// remains of the window at the smallest size one of its entries takes, so
// a bad count faults the chunk before anything is allocated for it.
#include <cstring>
#include <iterator>

#include "engine/core/function_table.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/game_file.h"
#include "engine/object/array_builtins.h"
#include "engine/object/gc.h"
#include "engine/sequence/anim_curve.h"
#include "engine/sequence/parameter_track.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/sequence_loader.h"
#include "engine/sequence/sequence_table.h"

namespace {

constexpr size_t kKeyframeHeaderBytes = 20;
constexpr size_t kTrackHeaderBytes = 32;
constexpr size_t kEventFunctionBytes = 8;
// An event key at most this far below the sequence's end lands on the end.
constexpr float kEventEndSnap = 0.0002f;
// The property attributes of a plain struct member.
constexpr int32_t kMemberAttributes = RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;

struct TrackTypeName {
    const char* name;
    int32_t type;
};
// In the order they are tried.
constexpr TrackTypeName kTrackTypes[] = {
    {"RealTrack", TRACK_TYPE_REAL},           {"GraphicTrack", TRACK_TYPE_GRAPHIC},
    {"InstanceTrack", TRACK_TYPE_INSTANCE},   {"ColourTrack", TRACK_TYPE_COLOUR},
    {"SpriteFramesTrack", TRACK_TYPE_SPRITE_FRAMES}, {"SequenceTrack", TRACK_TYPE_SEQUENCE},
    {"AudioTrack", TRACK_TYPE_AUDIO},         {"GroupTrack", TRACK_TYPE_GROUP},
    {"ClipMaskTrack", TRACK_TYPE_CLIP_MASK},  {"ClipMask_Mask", TRACK_TYPE_CLIP_MASK_MASK},
    {"ClipMask_Subject", TRACK_TYPE_CLIP_MASK_SUBJECT}, {"StringTrack", TRACK_TYPE_STRING},
    {"BoolTrack", TRACK_TYPE_BOOL},
};

// The sequence's event properties by event id.
constexpr const char* kEventProperties[] = {
    "event_create", "event_destroy", "event_clean_up", "event_step", "event_step_begin", "event_step_end",
    "event_async_system",
};

// The type a model name gives (two prefix characters, then a type name);
// -1 for none.
int32_t TrackTypeOf(const char* model)
{
    if (!model || std::strlen(model) < 2) return -1;
    for (const TrackTypeName& entry : kTrackTypes) {
        if (std::strcmp(model + 2, entry.name) == 0) return entry.type;
    }
    return -1;
}

// The key kind of a track type's keyframe data, false for types without.
bool KeyKindOf(int32_t type, SequenceKeyKind* kind)
{
    switch (type) {
    case TRACK_TYPE_GRAPHIC: *kind = SequenceKeyKind::Graphic; return true;
    case TRACK_TYPE_AUDIO: *kind = SequenceKeyKind::Audio; return true;
    case TRACK_TYPE_REAL: *kind = SequenceKeyKind::Real; return true;
    case TRACK_TYPE_COLOUR: *kind = SequenceKeyKind::Colour; return true;
    case TRACK_TYPE_BOOL: *kind = SequenceKeyKind::Bool; return true;
    case TRACK_TYPE_STRING: *kind = SequenceKeyKind::String; return true;
    case TRACK_TYPE_SEQUENCE: *kind = SequenceKeyKind::Sequence; return true;
    case TRACK_TYPE_SPRITE_FRAMES: *kind = SequenceKeyKind::SpriteFrames; return true;
    case TRACK_TYPE_INSTANCE: *kind = SequenceKeyKind::Instance; return true;
    default: return false;
    }
}

// The smallest channel record of a key kind.
size_t ChannelRecordBytes(SequenceKeyKind kind)
{
    switch (kind) {
    case SequenceKeyKind::Audio:
    case SequenceKeyKind::Real:
    case SequenceKeyKind::Colour: return 16;
    case SequenceKeyKind::MomentEvent: return 12;
    default: return 8;
    }
}

void ReadCurve(ChunkReader& reader, CCurvedTrackKey* key)
{
    key->hasEmbeddedCurve = reader.ReadU32() != 0;
    key->curveIndex = reader.ReadI32();
    // The curve follows the key's 16 bytes at once, private to the key.
    if (key->hasEmbeddedCurve) key->SetEmbeddedCurve(AnimCurve_ReadEmbedded(reader, false));
}

CTrackKeyBase* ReadKey(ChunkReader& reader, SequenceKeyKind kind)
{
    CTrackKeyBase* key = TrackKey_New(kind);
    key->channel = reader.ReadI32();
    switch (kind) {
    case SequenceKeyKind::Audio: {
        auto* audio = static_cast<CAudioTrackKey*>(key);
        audio->soundIndex = reader.ReadI32();
        audio->emitterIndex = reader.ReadI32();
        audio->playbackMode = reader.ReadI32();
        break;
    }
    case SequenceKeyKind::Bool: static_cast<CBoolTrackKey*>(key)->value = reader.ReadI32(); break;
    case SequenceKeyKind::Graphic: static_cast<CGraphicTrackKey*>(key)->spriteIndex = reader.ReadI32(); break;
    case SequenceKeyKind::Instance: static_cast<CInstanceTrackKey*>(key)->objectIndex = reader.ReadI32(); break;
    case SequenceKeyKind::Sequence: static_cast<CSequenceTrackKey*>(key)->sequence = reader.ReadI32(); break;
    case SequenceKeyKind::SpriteFrames:
        static_cast<CSpriteFramesTrackKey*>(key)->imageIndex = reader.ReadI32();
        break;
    case SequenceKeyKind::String: static_cast<CStringTrackKey*>(key)->value.Set(reader.ReadStringField()); break;
    case SequenceKeyKind::Real: {
        auto* real = static_cast<CRealTrackKey*>(key);
        real->value = reader.ReadF32();
        ReadCurve(reader, real);
        break;
    }
    case SequenceKeyKind::Colour: {
        auto* colour = static_cast<CColorTrackKey*>(key);
        colour->colour = reader.ReadU32();
        ReadCurve(reader, colour);
        break;
    }
    case SequenceKeyKind::MessageEvent: {
        auto* message = static_cast<CMessageEventKey*>(key);
        const uint32_t count = reader.ReadU32();
        if (!reader.CheckCount(count, 4)) break;
        message->events.resize(count);
        for (SequenceText& text : message->events) text.Set(reader.ReadStringField());
        break;
    }
    case SequenceKeyKind::MomentEvent: {
        reader.Skip(4); // a word the loader does not read
        static_cast<CMomentEventKey*>(key)->eventName.Set(reader.ReadStringField());
        break;
    }
    }
    return key;
}

// A keyframe list into store: a count, then keyframes of a 20-byte header
// and their channel records. Event lists (eventLength >= 0) snap a key just
// below the end onto it and drop the length.
void ReadKeyframes(ChunkReader& reader, IKeyframeStore* store, SequenceKeyKind kind, float eventLength)
{
    const uint32_t count = reader.ReadU32();
    if (!reader.CheckCount(count, kKeyframeHeaderBytes)) return;
    for (uint32_t k = 0; k < count && !reader.Failed(); ++k) {
        float key = reader.ReadF32();
        float length = reader.ReadF32();
        const bool stretch = reader.ReadU32() != 0;
        const bool disabled = reader.ReadU32() != 0;
        const int32_t channels = reader.ReadCount("negative keyframe channel count");
        if (!reader.CheckCount(uint32_t(channels), ChannelRecordBytes(kind))) return;
        if (eventLength >= 0.0f) {
            if (key > eventLength - kEventEndSnap && key < eventLength) key = eventLength;
            length = 0.0f;
        }
        std::unique_ptr<Keyframe::ChannelMap> map = Keyframe_NewChannelMap();
        for (int32_t c = 0; c < channels && !reader.Failed(); ++c) {
            CTrackKeyBase* read = ReadKey(reader, kind);
            if (CTrackKeyBase* const* old = map->Find(read->channel); old && !Sequence_CollectorInUse()) delete *old;
            map->Insert(read->channel, read);
        }
        // A keyframe at a frame the store already has takes no part.
        if (!store->AddKeyframe(key, length, stretch, disabled, map)) Keyframe_DropChannelMap(std::move(map));
    }
}

void ReadTags(ChunkReader& reader, CSequenceBaseTrack* track, uint32_t count)
{
    if (!reader.CheckCount(count, 4)) return;
    for (uint32_t t = 0; t < count && !reader.Failed(); ++t) {
        switch (reader.ReadI32()) {
        case TRACK_TAG_LINK: track->AddTag(new TagLink(reader.ReadI32())); break;
        case TRACK_TAG_INVISIBLE: track->AddTag(new TagInvisible()); break;
        case TRACK_TAG_DISABLE: track->AddTag(new TagDisable()); break;
        default: break; // no payload, no tag
        }
    }
}

void ReadOwnedResources(ChunkReader& reader, CSequenceBaseTrack* track, uint32_t count)
{
    if (!reader.CheckCount(count, 4)) return;
    for (uint32_t r = 0; r < count && !reader.Failed(); ++r) {
        const char* resourceType = reader.ReadStringField();
        if (reader.Failed()) return;
        if (!resourceType || std::strcmp(resourceType, "DKAnimCurve") != 0) {
            // Nothing tells how far such a resource reaches.
            reader.Fail("unknown sequence track resource type");
            return;
        }
        track->AddOwnedResource(AnimCurve_ReadEmbedded(reader, true));
    }
}

void ReadSubTracks(ChunkReader& reader, CSequenceBaseTrack* track, uint32_t count, int32_t depth)
{
    if (!reader.CheckCount(count, kTrackHeaderBytes)) return;
    for (uint32_t s = 0; s < count; ++s) {
        CSequenceBaseTrack* sub = SequenceTrack_Create(reader, depth + 1);
        if (!sub) return;
        track->AddSubTrackAtHead(sub);
        if (track->type != TRACK_TYPE_CLIP_MASK) continue;
        auto* clipMask = static_cast<CSequenceClipMaskTrack*>(track);
        if (sub->type == TRACK_TYPE_CLIP_MASK_MASK) clipMask->mask = sub;
        if (sub->type == TRACK_TYPE_CLIP_MASK_SUBJECT) clipMask->subject = sub;
    }
}

// The store that a track's keys go to: the last linked track's when a link
// resolves now and holds keys of the same kind, else the track's own.
IKeyframeStore* KeyTarget(CSequenceBaseTrack* track, SequenceKeyKind kind)
{
    IKeyframeStore* linked = track->GetLinkedKeyframeStore();
    return linked && linked->keyKind == kind ? linked : track->GetKeyframeStore();
}

} // namespace

CSequenceBaseTrack* SequenceTrack_Create(ChunkReader& reader, int32_t depth)
{
    if (depth > SEQUENCE_MAX_TRACK_DEPTH) {
        reader.Fail("sequence tracks nested more than 64 deep");
        return nullptr;
    }
    const int32_t type = TrackTypeOf(reader.ReadStringField());
    if (reader.Failed()) return nullptr;
    CSequenceBaseTrack* track = SequenceTrack_New(type);
    if (!track) {
        // Nothing tells how far an unknown track's record reaches.
        reader.Fail("unknown sequence track type");
        return nullptr;
    }
    track->name.Set(reader.ReadStringField());
    track->subType = reader.ReadI32();
    track->traits = reader.ReadI32();
    track->creationOnly = reader.ReadU32() != 0;
    const uint32_t tagCount = reader.ReadU32();
    const uint32_t resourceCount = reader.ReadU32();
    const uint32_t subTrackCount = reader.ReadU32();
    ReadTags(reader, track, tagCount);
    ReadOwnedResources(reader, track, resourceCount);
    ReadSubTracks(reader, track, subTrackCount, depth);
    if (reader.Failed()) return track;

    const size_t misalignment = reader.FileOffset() % 4;
    if (misalignment != 0) reader.Skip(4 - misalignment);
    SequenceKeyKind kind;
    if (!KeyKindOf(track->type, &kind)) return track;
    if (track->type == TRACK_TYPE_REAL || track->type == TRACK_TYPE_COLOUR) {
        static_cast<CSequenceParameterTrack*>(track)->interpolation = reader.ReadI32();
    }
    ReadKeyframes(reader, KeyTarget(track, kind), kind, -1.0f);
    return track;
}

void CSequence::LoadFromChunk(ChunkReader& record)
{
    name.Set(record.ReadStringField());
    loopmode = record.ReadI32();
    playbackSpeed = record.ReadF32();
    playbackSpeedType = record.ReadI32();
    length = record.ReadF32();
    xorigin = float(record.ReadI32());
    yorigin = float(record.ReadI32());
    volume = record.ReadF32();
    ReadKeyframes(record, messageEventKeyframes, SequenceKeyKind::MessageEvent, length);

    const uint32_t trackCount = record.ReadU32();
    if (!record.CheckCount(trackCount, kTrackHeaderBytes)) return;
    for (uint32_t t = 0; t < trackCount; ++t) {
        CSequenceBaseTrack* track = SequenceTrack_Create(record, 1);
        if (!track) return;
        AddTrackAtHead(track);
    }

    const uint32_t eventCount = record.ReadU32();
    if (!record.CheckCount(eventCount, kEventFunctionBytes)) return;
    for (uint32_t e = 0; e < eventCount && !record.Failed(); ++e) {
        const int32_t eventId = record.ReadI32();
        const char* functionName = record.ReadStringField();
        if (!functionName || !*functionName) continue;
        ++eventFunctionCount;
        // Ids outside the table name no event property.
        int32_t functionId = -1;
        if (eventId >= 0 && eventId < int32_t(std::size(kEventProperties)) &&
            Function_FindByName(functionName, &functionId)) {
            eventFunctions.Insert(eventId, functionId);
        }
    }
    ReadKeyframes(record, momentKeyframes, SequenceKeyKind::MomentEvent, length);
}

void Sequence_LoadChunk(ChunkReader& chunk)
{
    chunk.Skip(4); // a word the loader does not read
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    for (uint32_t i = 0; i < count && !chunk.Failed(); ++i) {
        const uint32_t offset = chunk.ReadU32();
        CSequence* sequence = g_SequenceManager.CreateSequence();
        if (offset != 0) {
            ChunkReader record = chunk.At(offset);
            sequence->LoadFromChunk(record);
        }
        sequence->loadedFromData = true;
    }
    g_SequenceManager.loadedCount = int32_t(count);
}

namespace {

// A method value of the function id, made as the `method` built-in makes
// one for an unbound self; unset when it names nothing callable.
RValue MethodOf(int32_t functionId)
{
    RValue args[2];
    args[0].pObj = nullptr;
    args[0].kind = VALUE_OBJECT;
    RValue_SetReal(&args[1], functionId);
    RValue method;
    F_Method(&method, nullptr, nullptr, 2, args);
    return method;
}

} // namespace

bool Sequence_Prepare()
{
    for (CSequence* sequence : g_SequenceManager.sequences) {
        if (!sequence) continue;
        int index = 0;
        int32_t eventId = 0;
        while (auto* entry = sequence->eventFunctions.NextEntry(index, &eventId)) {
            if (eventId < 0 || eventId >= int32_t(std::size(kEventProperties))) continue;
            const RValue method = MethodOf(entry->value);
            if (method.Kind() == VALUE_OBJECT) sequence->AddValue(kEventProperties[eventId], method, kMemberAttributes);
        }
        IKeyframeStore* moments = sequence->momentKeyframes;
        for (int32_t k = 0; k < moments->GetKeyframeCount(); ++k) {
            CMomentEventKey* key = moments->At(k)->FirstKey<CMomentEventKey>();
            if (!key) continue;
            int32_t functionId = -1;
            if (key->eventName && Function_FindByName(key->eventName.Get(), &functionId)) {
                const RValue method = MethodOf(functionId);
                if (method.Kind() == VALUE_OBJECT) key->AddValue("event", method, kMemberAttributes);
            }
            // Read once: the name is not kept.
            key->eventName.Set(nullptr);
        }
    }
    return true;
}

void Sequence_FreeTables()
{
    g_SequenceManager.FreeAll();
    AnimCurve_FreeAll();
}

void Sequence_Install()
{
    Chunk_RegisterStage(ChunkStage::Reset, Sequence_FreeTables);
    Chunk_RegisterHandler("ACRV", ChunkPass::Process, AnimCurve_LoadChunk);
    Chunk_RegisterHandler("SEQN", ChunkPass::Process, Sequence_LoadChunk);
}
