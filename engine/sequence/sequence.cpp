#include "engine/sequence/sequence.h"

#include "engine/sequence/sequence_table.h"

#include "engine/sequence/sequence_properties.h"

namespace {

SequenceScriptClass g_SequenceClass{"Sequence", "SequencePrototype", kSequenceAccessors, kSequenceAccessorsCount,
                                    nullptr};
SequenceScriptClass g_InstanceClass{"SequenceInstance", "SequenceInstancePrototype", kSequenceInstanceAccessors,
                                    kSequenceInstanceAccessorsCount, nullptr};
SequenceScriptClass g_NodeClass{"SequenceEvalNode", "SequenceEvalNodePrototype", kEvalNodeAccessors,
                                kEvalNodeAccessorsCount, nullptr};

void DeleteNodes(TrackEvalNode* node)
{
    while (node) {
        TrackEvalNode* following = node->next;
        delete node;
        node = following;
    }
}

} // namespace

CSequence::CSequence()
    : CSequenceBaseClass(OBJECT_KIND_SEQUENCE),
      messageEventKeyframes(new CKeyFrameStore<CMessageEventKey>()),
      momentKeyframes(new CKeyFrameStore<CMomentEventKey>())
{
    SequenceObject_SetupClass(this, &g_SequenceClass);
    GC_WriteBarrier(this, messageEventKeyframes);
    GC_WriteBarrier(this, momentKeyframes);
}

CSequence::~CSequence()
{
    if (Sequence_CollectorInUse()) return;
    delete messageEventKeyframes;
    delete momentKeyframes;
    for (CSequenceBaseTrack* track = tracks; track;) {
        CSequenceBaseTrack* following = track->next;
        delete track;
        track = following;
    }
}

bool CSequence::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    GC_Remember(messageEventKeyframes, false);
    GC_Remember(momentKeyframes, false);
    for (CSequenceBaseTrack* track = tracks; track; track = track->next) GC_Remember(track, false);
    return true;
}

void CSequence::AddTrackAtHead(CSequenceBaseTrack* track)
{
    track->parent = nullptr;
    SequenceTrack_LinkAtHead(this, &tracks, &lastTrack, track);
}

CSequenceInstance::CSequenceInstance() : CSequenceBaseClass(OBJECT_KIND_SEQUENCE_INSTANCE)
{
    SequenceObject_SetupClass(this, &g_InstanceClass);
}

CSequenceInstance::~CSequenceInstance()
{
    if (!Sequence_CollectorInUse()) DeleteNodes(activeTracks);
    activeTracks = nullptr;
}

bool CSequenceInstance::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    if (CSequence* played = g_SequenceManager.GetSequence(sequence)) GC_Remember(played, false);
    for (TrackEvalNode* node = activeTracks; node; node = node->next) GC_Remember(node, false);
    return true;
}

TrackEvalNode::TrackEvalNode() : CSequenceBaseClass(OBJECT_KIND_SEQUENCE_EVAL_NODE)
{
    Matrix_SetIdentity(matrix);
    SequenceObject_SetupClass(this, &g_NodeClass);
}

TrackEvalNode::~TrackEvalNode()
{
    if (!Sequence_CollectorInUse()) DeleteNodes(activeTracks);
    activeTracks = nullptr;
}

bool TrackEvalNode::Mark(uint32_t* bitmap, int32_t bitCount)
{
    if (!QXObjectBase::Mark(bitmap, bitCount)) return false;
    GC_Remember(track, false);
    GC_Remember(nestedSequence, false);
    for (TrackEvalNode* node = activeTracks; node; node = node->next) GC_Remember(node, false);
    return true;
}
