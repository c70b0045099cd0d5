// Sequence tracks (kind 10): a tree of tracks under each sequence, each with
// an id from a process-wide counter (entered in the track-id map for as long
// as the track lives), a type, the built-in parameter it drives, tags
// (link, invisible, disable), the curves it owns and, for keyed types, a
// keyframe store. A link tag makes a track use another track's keys. While
// the collector is off a track deletes its store, tags, owned curves and
// sub-tracks; with it in use it only lets go of its curves (they leave the
// curve table) and its tags. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/hash_map.h"
#include "engine/object/gc.h"
#include "engine/sequence/keyframe_store.h"

class CAnimCurve;
class TrackEvalNode;

enum SequenceTrackType : int32_t {
    TRACK_TYPE_BASE = 0,
    TRACK_TYPE_GRAPHIC = 1,
    TRACK_TYPE_AUDIO = 2,
    TRACK_TYPE_REAL = 3,
    TRACK_TYPE_COLOUR = 4,
    TRACK_TYPE_BOOL = 5,
    TRACK_TYPE_STRING = 6,
    TRACK_TYPE_SEQUENCE = 7,
    TRACK_TYPE_CLIP_MASK = 8,
    TRACK_TYPE_CLIP_MASK_MASK = 9,
    TRACK_TYPE_CLIP_MASK_SUBJECT = 10,
    TRACK_TYPE_GROUP = 11,
    TRACK_TYPE_SPRITE_FRAMES = 13,
    TRACK_TYPE_INSTANCE = 14,
};

enum TrackTagKind : int32_t {
    TRACK_TAG_LINK = 0,
    TRACK_TAG_INVISIBLE = 1,
    TRACK_TAG_DISABLE = 2,
};

// Tags are plain objects owned by their track's tag map.
class TrackTag {
public:
    explicit TrackTag(int32_t tagKind) : kind(tagKind) {}
    virtual ~TrackTag() = default;
    int32_t kind;
};
class TagDisable : public TrackTag {
public:
    TagDisable() : TrackTag(TRACK_TAG_DISABLE) {}
};
class TagInvisible : public TrackTag {
public:
    TagInvisible() : TrackTag(TRACK_TAG_INVISIBLE) {}
};
class CSequenceBaseTrack;
class TagLink : public TrackTag {
public:
    explicit TagLink(int32_t trackId) : TrackTag(TRACK_TAG_LINK), linkedTrackId(trackId) {}
    int32_t linkedTrackId;
    CSequenceBaseTrack* linkedTrack = nullptr; // cached once found
};

class CSequenceBaseTrack : public CSequenceBaseClass {
public:
    using TagMap = CHashMap<int32_t, TrackTag*>;

    ~CSequenceBaseTrack() override;
    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    // Lets go of the owned curves and leaves the track-id map.
    void PreFree() override;

    virtual void InitScriptStruct();
    // The track's own store field, null for tracks without keys.
    virtual IKeyframeStore** GetKeyframeStoreRef();
    IKeyframeStore* GetKeyframeStore();

    // The track a link tag names (looked up by id until found, then kept);
    // null without a link tag or while the id names no live track.
    CSequenceBaseTrack* GetLinkedTrack();
    // The store of the last track along the links (this track's own store
    // when it has no link); a chain that comes back on itself ends there.
    IKeyframeStore* GetLinkedKeyframeStore();
    int32_t GetKeyframeCount();
    bool IsEnabled() const;
    bool IsVisible() const;
    bool HasTag(int32_t tagKind) const;
    // subType from name, without regard to case ("position" 14, ... 0 for
    // anything else or no name).
    void ResolveBuiltinName();
    // The first owned curve whose index is index, null when none.
    CAnimCurve* FindOwnedCurve(int32_t index) const;
    void AddOwnedResource(CAnimCurve* curve);
    // Stores a tag under its kind (replacing one of the same kind).
    void AddTag(TrackTag* tag);
    // Links a sub-track in at the head of the list; it takes this parent.
    void AddSubTrackAtHead(CSequenceBaseTrack* track);
    bool IsParameterTrack() const { return type >= TRACK_TYPE_REAL && type <= TRACK_TYPE_STRING; }
    // Evaluates the parameter sub-tracks into node (track_evaluation.cpp).
    // inheritedMask: the parent node's creationApplied | ~valuesSet, all
    // ones without a parent node.
    void EvaluateParameters(float head, float sequenceLength, TrackEvalNode* node, uint32_t inheritedMask);

    int32_t trackId;
    const int32_t type;
    SequenceText name;
    int32_t subType = 0;
    int32_t traits = 0; // bit 0: sub-tracks are not offset by this track's origin
    bool creationOnly = false;
    std::vector<CAnimCurve*> ownedResources;
    CSequenceBaseTrack* parent = nullptr;
    CSequenceBaseTrack* tracks = nullptr; // sub-tracks
    CSequenceBaseTrack* lastTrack = nullptr;
    std::unique_ptr<TagMap> tags; // null when the track has no tags
    CSequenceBaseTrack* next = nullptr;
    CSequenceBaseTrack* prev = nullptr;

protected:
    explicit CSequenceBaseTrack(int32_t trackType);

private:
    void ReleaseFromTables();
};

// A track with a keyframe store of key class T, made with the track; Base
// is the base track or the parameter track.
template <typename T, int32_t Type, typename Base = CSequenceBaseTrack>
class CKeyedTrack : public Base {
public:
    CKeyedTrack() : Base(Type), keyframes(new CKeyFrameStore<T>()) { GC_WriteBarrier(this, keyframes); }
    ~CKeyedTrack() override
    {
        if (!Sequence_CollectorInUse()) delete keyframes;
    }
    bool Mark(uint32_t* bitmap, int32_t bitCount) override
    {
        if (!Base::Mark(bitmap, bitCount)) return false;
        GC_Remember(keyframes, false);
        return true;
    }
    IKeyframeStore** GetKeyframeStoreRef() override { return &keyframes; }

    IKeyframeStore* keyframes; // of key class T
};

using CSequenceGraphicTrack = CKeyedTrack<CGraphicTrackKey, TRACK_TYPE_GRAPHIC>;
using CSequenceAudioTrack = CKeyedTrack<CAudioTrackKey, TRACK_TYPE_AUDIO>;
using CSequenceBoolTrack = CKeyedTrack<CBoolTrackKey, TRACK_TYPE_BOOL>;
using CSequenceStringTrack = CKeyedTrack<CStringTrackKey, TRACK_TYPE_STRING>;
using CSequenceSequenceTrack = CKeyedTrack<CSequenceTrackKey, TRACK_TYPE_SEQUENCE>;
using CSequenceSpriteFramesTrack = CKeyedTrack<CSpriteFramesTrackKey, TRACK_TYPE_SPRITE_FRAMES>;
using CSequenceInstanceTrack = CKeyedTrack<CInstanceTrackKey, TRACK_TYPE_INSTANCE>;

// Tracks without keys of their own.
class CSequenceGroupTrack : public CSequenceBaseTrack {
public:
    CSequenceGroupTrack() : CSequenceBaseTrack(TRACK_TYPE_GROUP) {}
};
class CSequenceClipMask_MaskTrack : public CSequenceBaseTrack {
public:
    CSequenceClipMask_MaskTrack() : CSequenceBaseTrack(TRACK_TYPE_CLIP_MASK_MASK) {}
};
class CSequenceClipMask_SubjectTrack : public CSequenceBaseTrack {
public:
    CSequenceClipMask_SubjectTrack() : CSequenceBaseTrack(TRACK_TYPE_CLIP_MASK_SUBJECT) {}
};
// Its mask and subject are sub-tracks of types 9 and 10 (also in its list).
class CSequenceClipMaskTrack : public CSequenceBaseTrack {
public:
    CSequenceClipMaskTrack();
    void InitScriptStruct() override;
    CSequenceBaseTrack* mask = nullptr;
    CSequenceBaseTrack* subject = nullptr;
};

// Links track in at the head of the list first..last (a sequence's or a
// track's), with the write barrier from holder.
void SequenceTrack_LinkAtHead(QXObjectBase* holder, CSequenceBaseTrack** first, CSequenceBaseTrack** last,
                              CSequenceBaseTrack* track);

// The track of that id, null when none lives.
CSequenceBaseTrack* SequenceTrack_FindById(int32_t id);
// A new track of a type number (null for 0, 12 and unknown numbers).
CSequenceBaseTrack* SequenceTrack_New(int32_t type);
