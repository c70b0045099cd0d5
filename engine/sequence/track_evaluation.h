// Track evaluation: a sequence's track tree evaluated at a head position
// into a parallel tree of evaluation nodes under its instance (node n under
// a parent serves the parent's n-th evaluated track, reused step to step).
// A node is re-evaluated only when forced or when the head moved: its
// parameter sub-tracks write positions, scales, rotation, origin, colours,
// sound and image parameters; its local matrix is built from them and
// merged with its parent's; the world matrix passes down the tree. The
// per-type effects (graphic, audio, instance and nested-sequence tracks)
// run at fixed points of the walk. Main thread only (the evaluation stack
// and the sample tables are shared).
#pragma once

#include <cstdint>

#include "engine/graphics/matrix.h"
#include "engine/sequence/sequence.h"

class CSequenceManager;
struct CLayerSequenceElement; // the room layer element showing the instance

// Parameter masks of a node's valuesSet and creationApplied (bit 1 << kind
// of the built-in parameter; shared fields set both kinds' bits).
constexpr uint32_t EVAL_MASK_GAIN = 0x20;
constexpr uint32_t EVAL_MASK_PITCH = 0x40;
constexpr uint32_t EVAL_MASK_FALLOFF = 0x80;
constexpr uint32_t EVAL_MASK_ROTATION = 0x80100;
constexpr uint32_t EVAL_MASK_COLOUR_ADD = 0x200;
constexpr uint32_t EVAL_MASK_COLOUR_MULTIPLY = 0x100400;
constexpr uint32_t EVAL_MASK_POSITION = 0x4000;
constexpr uint32_t EVAL_MASK_SCALE = 0x8000;
constexpr uint32_t EVAL_MASK_ORIGIN = 0x10000;
constexpr uint32_t EVAL_MASK_IMAGE_SPEED = 0x20000;
constexpr uint32_t EVAL_MASK_IMAGE_INDEX = 0x40000;
constexpr uint32_t EVAL_MASK_WIDTH = 0x400000;
constexpr uint32_t EVAL_MASK_HEIGHT = 0x800000;

// What the walk hands a per-type step for one track.
struct SequenceTrackStep {
    CSequenceManager* manager;
    CLayerSequenceElement* element;
    CSequence* sequence;
    CSequenceInstance* instance;
    TrackEvalNode* node;
    CSequenceBaseTrack* track;
    CSequenceBaseTrack* parentTrack;
    Matrix* matrix; // the world matrix: the parent's in the first phase, the node's after it
    float head;
    float previousHead;
    float direction;
    bool reevaluated; // the node's parameters were evaluated in this pass
    bool force;
};

// Evaluates one level of tracks (first, following next) and recurses into
// sub-tracks. *link is where the level's first node lives (the instance's
// or the parent node's activeTracks); parent is that node or the instance.
void Sequence_EvaluateTracks(CSequenceManager* manager, CLayerSequenceElement* element, CSequence* sequence,
                             CSequenceInstance* instance, TrackEvalNode** link, QXObjectBase* parent, Matrix* matrix,
                             CSequenceBaseTrack* parentTrack, CSequenceBaseTrack* first, float head,
                             float previousHead, float direction, bool force);

// translate(-origin) x scale x rotateZ(degrees) x translate(position).
void TrackEvalNode_BuildLocalMatrix(Matrix* out, float posx, float posy, float scalex, float scaley, float rotation,
                                    float xorigin, float yorigin);

// The node at *link, or a new one put there (its parent is parent when that
// is a node); *link then moves on to the node's next.
TrackEvalNode* TrackEvalNode_Next(QXObjectBase* parent, TrackEvalNode*** link);

// The track effects the walk calls for audio tracks and, in two phases
// (before and after the node's matrices), for nested-sequence tracks.
void Sequence_EvaluateAudioTrack(const SequenceTrackStep& step);
void Sequence_EvaluateSequenceTrack(const SequenceTrackStep& step, int32_t phase);
