#include "engine/sequence/sequence_track.h"

#include <strings.h>

#include <algorithm>
#include <iterator>

#include "engine/sequence/anim_curve.h"
#include "engine/sequence/parameter_track.h"

#include "engine/sequence/sequence_properties.h"

namespace {

SequenceScriptClass g_TrackClass{"SequenceTrack", "SequenceTrackPrototype", kTrackAccessors, kTrackAccessorsCount,
                                 nullptr};
SequenceScriptClass g_ClipMaskTrackClass{"SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype",
                                         kClipMaskTrackAccessors, kClipMaskTrackAccessorsCount, nullptr};

struct TrackIds {
    int32_t next = 0;
    CHashMap<int32_t, CSequenceBaseTrack*> map{16};
};

TrackIds& Ids()
{
    // Never destroyed: tracks may outlive static destruction.
    static TrackIds* ids = new TrackIds();
    return *ids;
}

struct BuiltinName {
    const char* name;
    int32_t subType;
};
constexpr BuiltinName kBuiltinNames[] = {
    {"position", 14}, {"scale", 15},       {"gain", 5},         {"pitch", 6},         {"falloff", 7},
    {"rotation", 8},  {"blend_add", 9},    {"blend_multiply", 10}, {"mask", 12},      {"subject", 13},
    {"origin", 16},   {"image_speed", 17}, {"image_index", 18}, {"image_angle", 19},  {"image_blend", 20},
};

} // namespace

CSequenceBaseTrack::CSequenceBaseTrack(int32_t trackType) : CSequenceBaseClass(OBJECT_KIND_SEQUENCE_TRACK), type(trackType)
{
    TrackIds& ids = Ids();
    trackId = ids.next++;
    ids.map.Insert(trackId, this);
    CSequenceBaseTrack::InitScriptStruct();
}

CSequenceBaseTrack::~CSequenceBaseTrack()
{
    ReleaseFromTables();
    if (tags) {
        int index = 0;
        while (TagMap::Entry* entry = tags->NextEntry(index, nullptr)) delete entry->value;
        tags.reset();
    }
    if (!Sequence_CollectorInUse()) {
        for (CSequenceBaseTrack* track = tracks; track;) {
            CSequenceBaseTrack* following = track->next;
            delete track;
            track = following;
        }
    }
    tracks = lastTrack = nullptr;
}

// Owned curves leave the curve table (and are deleted with the collector
// off); both are harmless a second time.
void CSequenceBaseTrack::ReleaseFromTables()
{
    for (CAnimCurve* curve : ownedResources) AnimCurve_Remove(curve);
    ownedResources.clear();
    TrackIds& ids = Ids();
    CSequenceBaseTrack* const* mapped = ids.map.Find(trackId);
    if (mapped && *mapped == this) ids.map.Remove(trackId);
}

void CSequenceBaseTrack::PreFree()
{
    ReleaseFromTables();
    QXObjectBase::PreFree();
}

bool CSequenceBaseTrack::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    for (CSequenceBaseTrack* track = tracks; track; track = track->next) GC_Remember(track, false);
    for (CAnimCurve* curve : ownedResources) GC_Remember(curve, false);
    GC_Remember(parent, false);
    return true;
}

void CSequenceBaseTrack::InitScriptStruct()
{
    SequenceObject_SetupClass(this, &g_TrackClass);
}

IKeyframeStore** CSequenceBaseTrack::GetKeyframeStoreRef()
{
    return nullptr;
}

IKeyframeStore* CSequenceBaseTrack::GetKeyframeStore()
{
    IKeyframeStore** ref = GetKeyframeStoreRef();
    return ref ? *ref : nullptr;
}

bool CSequenceBaseTrack::HasTag(int32_t tagKind) const
{
    return tags && tags->Find(tagKind) != nullptr;
}

bool CSequenceBaseTrack::IsEnabled() const
{
    return !HasTag(TRACK_TAG_DISABLE);
}

bool CSequenceBaseTrack::IsVisible() const
{
    return !HasTag(TRACK_TAG_INVISIBLE);
}

// The cached track is checked against the id map, so a link never names a
// track that has been freed since it was found.
CSequenceBaseTrack* CSequenceBaseTrack::GetLinkedTrack()
{
    if (!tags) return nullptr;
    TrackTag* const* tag = tags->Find(TRACK_TAG_LINK);
    if (!tag) return nullptr;
    auto* link = static_cast<TagLink*>(*tag);
    link->linkedTrack = SequenceTrack_FindById(link->linkedTrackId);
    return link->linkedTrack;
}

IKeyframeStore* CSequenceBaseTrack::GetLinkedKeyframeStore()
{
    std::vector<CSequenceBaseTrack*> seen;
    CSequenceBaseTrack* track = this;
    for (;;) {
        seen.push_back(track);
        CSequenceBaseTrack* linked = track->GetLinkedTrack();
        if (!linked || std::find(seen.begin(), seen.end(), linked) != seen.end()) break;
        track = linked;
    }
    return track->GetKeyframeStore();
}

int32_t CSequenceBaseTrack::GetKeyframeCount()
{
    const IKeyframeStore* store = GetLinkedKeyframeStore();
    return store ? store->GetKeyframeCount() : 0;
}

void CSequenceBaseTrack::ResolveBuiltinName()
{
    subType = 0;
    if (!name) return;
    for (const BuiltinName& entry : kBuiltinNames) {
        if (strcasecmp(entry.name, name.Get()) == 0) {
            subType = entry.subType;
            return;
        }
    }
}

CAnimCurve* CSequenceBaseTrack::FindOwnedCurve(int32_t index) const
{
    for (CAnimCurve* curve : ownedResources) {
        if (AnimCurve_IsInTable(curve) && curve->index == index) return curve;
    }
    return nullptr;
}

void CSequenceBaseTrack::AddOwnedResource(CAnimCurve* curve)
{
    ownedResources.push_back(curve);
    GC_WriteBarrier(this, curve);
}

void CSequenceBaseTrack::AddTag(TrackTag* tag)
{
    if (!tags) tags = std::make_unique<TagMap>(8);
    if (TrackTag* const* old = tags->Find(tag->kind)) delete *old;
    tags->Insert(tag->kind, tag);
}

void SequenceTrack_LinkAtHead(QXObjectBase* holder, CSequenceBaseTrack** first, CSequenceBaseTrack** last,
                              CSequenceBaseTrack* track)
{
    track->prev = nullptr;
    track->next = *first;
    if (*first) {
        (*first)->prev = track;
    } else {
        *last = track;
    }
    *first = track;
    GC_WriteBarrier(holder, track);
}

void CSequenceBaseTrack::AddSubTrackAtHead(CSequenceBaseTrack* track)
{
    track->parent = this;
    SequenceTrack_LinkAtHead(this, &tracks, &lastTrack, track);
    GC_WriteBarrier(track, this);
}

CSequenceClipMaskTrack::CSequenceClipMaskTrack() : CSequenceBaseTrack(TRACK_TYPE_CLIP_MASK)
{
    CSequenceClipMaskTrack::InitScriptStruct();
}

void CSequenceClipMaskTrack::InitScriptStruct()
{
    SequenceObject_SetupClass(this, &g_ClipMaskTrackClass);
}

CSequenceBaseTrack* SequenceTrack_FindById(int32_t id)
{
    CSequenceBaseTrack* const* track = Ids().map.Find(id);
    return track ? *track : nullptr;
}

CSequenceBaseTrack* SequenceTrack_New(int32_t type)
{
    switch (type) {
    case TRACK_TYPE_GRAPHIC: return new CSequenceGraphicTrack();
    case TRACK_TYPE_AUDIO: return new CSequenceAudioTrack();
    case TRACK_TYPE_REAL: return new CSequenceRealTrack();
    case TRACK_TYPE_COLOUR: return new CSequenceColorTrack();
    case TRACK_TYPE_BOOL: return new CSequenceBoolTrack();
    case TRACK_TYPE_STRING: return new CSequenceStringTrack();
    case TRACK_TYPE_SEQUENCE: return new CSequenceSequenceTrack();
    case TRACK_TYPE_CLIP_MASK: return new CSequenceClipMaskTrack();
    case TRACK_TYPE_CLIP_MASK_MASK: return new CSequenceClipMask_MaskTrack();
    case TRACK_TYPE_CLIP_MASK_SUBJECT: return new CSequenceClipMask_SubjectTrack();
    case TRACK_TYPE_GROUP: return new CSequenceGroupTrack();
    case TRACK_TYPE_SPRITE_FRAMES: return new CSequenceSpriteFramesTrack();
    case TRACK_TYPE_INSTANCE: return new CSequenceInstanceTrack();
    default: return nullptr;
    }
}
