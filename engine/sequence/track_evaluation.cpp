#include "engine/sequence/track_evaluation.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_emitter.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/engine_hooks.h"
#include "engine/object/gc.h"
#include "engine/sequence/parameter_track.h"
#include "engine/sequence/sequence_playback.h"
#include "engine/sequence/sequence_table.h"

namespace {

enum class Driver : uint8_t {
    Real,   // real tracks only
    Any,    // any parameter track
    Colour, // colour tracks, a packed value
};

// What a built-in parameter kind writes into a node.
enum class Field : uint8_t {
    Gain, Pitch, Falloff, Rotation, ColourAdd, ColourMultiply, Position, Scale, Origin, ImageSpeed, ImageIndex,
    Width, Height,
};

struct ParameterKind {
    Driver driver;
    Field field;
    uint32_t mask;
    uint8_t flag; // node flag the kind sets, 0 for none
};

// The kind's entry; null for kinds that drive nothing here.
const ParameterKind* KindOf(int32_t subType)
{
    static const ParameterKind kGain{Driver::Real, Field::Gain, EVAL_MASK_GAIN, 0};
    static const ParameterKind kPitch{Driver::Real, Field::Pitch, EVAL_MASK_PITCH, 0};
    static const ParameterKind kFalloff{Driver::Real, Field::Falloff, EVAL_MASK_FALLOFF, 0};
    static const ParameterKind kRotation{Driver::Any, Field::Rotation, EVAL_MASK_ROTATION, 0};
    static const ParameterKind kAdd{Driver::Colour, Field::ColourAdd, EVAL_MASK_COLOUR_ADD, 0};
    static const ParameterKind kMultiply{Driver::Colour, Field::ColourMultiply, EVAL_MASK_COLOUR_MULTIPLY, 0};
    static const ParameterKind kPosition{Driver::Any, Field::Position, EVAL_MASK_POSITION, 0};
    static const ParameterKind kScale{Driver::Any, Field::Scale, EVAL_MASK_SCALE, 0};
    static const ParameterKind kOrigin{Driver::Any, Field::Origin, EVAL_MASK_ORIGIN, 0};
    static const ParameterKind kImageSpeed{Driver::Real, Field::ImageSpeed, EVAL_MASK_IMAGE_SPEED,
                                           EVAL_NODE_IMAGE_SPEED_GIVEN};
    static const ParameterKind kImageIndex{Driver::Real, Field::ImageIndex, EVAL_MASK_IMAGE_INDEX,
                                           EVAL_NODE_IMAGE_INDEX_GIVEN};
    static const ParameterKind kWidth{Driver::Any, Field::Width, EVAL_MASK_WIDTH, EVAL_NODE_WIDTH_GIVEN};
    static const ParameterKind kHeight{Driver::Any, Field::Height, EVAL_MASK_HEIGHT, EVAL_NODE_HEIGHT_GIVEN};
    switch (subType) {
    case 5: return &kGain;
    case 6: return &kPitch;
    case 7: return &kFalloff;
    case 8:
    case 19: return &kRotation;
    case 9: return &kAdd;
    case 10:
    case 20: return &kMultiply;
    case 14: return &kPosition;
    case 15: return &kScale;
    case 16: return &kOrigin;
    case 17: return &kImageSpeed;
    case 18: return &kImageIndex;
    case 22: return &kWidth;
    case 23: return &kHeight;
    default: return nullptr;
    }
}

bool Drives(const ParameterKind& kind, int32_t trackType)
{
    switch (kind.driver) {
    case Driver::Real: return trackType == TRACK_TYPE_REAL;
    case Driver::Colour: return trackType == TRACK_TYPE_COLOUR;
    case Driver::Any: return true;
    }
    return false;
}

// Bool and string tracks have no values to read.
bool Read(CSequenceBaseTrack* track, int32_t channel, float head, float length, ParameterValue* out)
{
    if (track->type != TRACK_TYPE_REAL && track->type != TRACK_TYPE_COLOUR) return false;
    return static_cast<CSequenceParameterTrack*>(track)->GetValue(channel, head, length, out);
}

// A scalar field read from channel 0 (a failed read leaves it).
void ReadInto(float* field, CSequenceBaseTrack* track, int32_t channel, float head, float length)
{
    ParameterValue value;
    if (Read(track, channel, head, length, &value)) *field = value.real;
}

void UnpackColour(float out[4], uint32_t packed)
{
    out[0] = float(packed & 0xFFu) / 255.0f;
    out[1] = float((packed >> 8) & 0xFFu) / 255.0f;
    out[2] = float((packed >> 16) & 0xFFu) / 255.0f;
    out[3] = float((packed >> 24) & 0xFFu) / 255.0f;
}

void Apply(const ParameterKind& kind, CSequenceBaseTrack* track, float head, float length, TrackEvalNode* node)
{
    switch (kind.field) {
    case Field::Gain: ReadInto(&node->gain, track, 0, head, length); break;
    case Field::Pitch: ReadInto(&node->pitch, track, 0, head, length); break;
    case Field::Falloff: ReadInto(&node->falloff, track, 0, head, length); break;
    case Field::Rotation: ReadInto(&node->rotation, track, 0, head, length); break;
    case Field::ImageSpeed: ReadInto(&node->imagespeed, track, 0, head, length); break;
    case Field::ImageIndex: ReadInto(&node->imageindex, track, 0, head, length); break;
    case Field::Width: ReadInto(&node->width, track, 0, head, length); break;
    case Field::Height: ReadInto(&node->height, track, 0, head, length); break;
    case Field::Position:
        ReadInto(&node->posx, track, 0, head, length);
        ReadInto(&node->posy, track, 1, head, length);
        break;
    case Field::Scale:
        ReadInto(&node->scalex, track, 0, head, length);
        ReadInto(&node->scaley, track, 1, head, length);
        break;
    case Field::Origin:
        ReadInto(&node->xorigin, track, 0, head, length);
        ReadInto(&node->yorigin, track, 1, head, length);
        break;
    case Field::ColourAdd:
    case Field::ColourMultiply: {
        // A failed read gives white for a multiply and nothing for an add.
        ParameterValue value;
        value.packed = kind.field == Field::ColourMultiply ? 0xFFFFFFFFu : 0u;
        ParameterValue read;
        if (Read(track, 0, head, length, &read)) value = read;
        UnpackColour(kind.field == Field::ColourMultiply ? node->colormultiply : node->coloradd, value.packed);
        break;
    }
    }
}

// The node takes a parameter its parent set and it did not; one it set is
// combined with the parent's. Positions, scales, rotation, origin and size
// travel through the matrices instead.
void MergeWithParent(TrackEvalNode* node, const TrackEvalNode& parent)
{
    const uint32_t p = parent.valuesSet;
    const uint32_t s = node->valuesSet;
    node->valuesSet = s | p;
    const auto merge = [&](uint32_t mask, auto take, auto combine) {
        if (s & mask) {
            combine();
        } else if (p & mask) {
            take();
        }
    };
    merge(
        EVAL_MASK_COLOUR_MULTIPLY, [&] { for (int i = 0; i < 4; ++i) node->colormultiply[i] = parent.colormultiply[i]; },
        [&] { for (int i = 0; i < 4; ++i) node->colormultiply[i] *= parent.colormultiply[i]; });
    merge(
        EVAL_MASK_COLOUR_ADD, [&] { for (int i = 0; i < 4; ++i) node->coloradd[i] = parent.coloradd[i]; },
        [&] { for (int i = 0; i < 4; ++i) node->coloradd[i] += parent.coloradd[i]; });
    merge(EVAL_MASK_GAIN, [&] { node->gain = parent.gain; }, [&] { node->gain *= parent.gain; });
    merge(EVAL_MASK_PITCH, [&] { node->pitch = parent.pitch; }, [&] { node->pitch *= parent.pitch; });
    merge(EVAL_MASK_FALLOFF, [&] { node->falloff = parent.falloff; }, [&] { node->falloff *= parent.falloff; });
    merge(EVAL_MASK_IMAGE_SPEED, [&] { node->imagespeed = parent.imagespeed; },
          [&] { node->imagespeed *= parent.imagespeed; });
    merge(EVAL_MASK_IMAGE_INDEX, [&] { node->imageindex = parent.imageindex; },
          [&] { node->imageindex += parent.imageindex; });
}

} // namespace

void CSequenceBaseTrack::EvaluateParameters(float head, float sequenceLength, TrackEvalNode* node,
                                            uint32_t inheritedMask)
{
    // The origin is never inherited.
    const uint32_t inherited = inheritedMask & ~EVAL_MASK_ORIGIN;
    uint32_t creation = inherited & node->creationApplied;
    node->valuesSet = 0;
    node->xorigin = 0.0f;
    node->yorigin = 0.0f;
    node->flags = 0;
    for (CSequenceBaseTrack* track = tracks; track; track = track->next) {
        if (!track->IsParameterTrack() || !track->IsEnabled()) continue;
        // Kinds outside a mask's 32 bits drive nothing.
        const uint32_t bit = track->subType >= 0 && track->subType < 32 ? 1u << track->subType : 0u;
        if (track->creationOnly) {
            if (creation & bit) continue;
            if (!(node->valuesSet & bit)) creation |= bit;
        } else {
            creation &= ~bit;
        }
        const ParameterKind* kind = KindOf(track->subType);
        if (!kind || !Drives(*kind, track->type)) continue;
        if (track->creationOnly && (node->valuesSet & kind->mask) == kind->mask) continue;
        Apply(*kind, track, head, sequenceLength, node);
        node->valuesSet |= kind->mask;
        node->flags |= kind->flag;
    }
    node->creationApplied = inherited & creation;
}

void TrackEvalNode_BuildLocalMatrix(Matrix* out, float posx, float posy, float scalex, float scaley, float rotation,
                                    float xorigin, float yorigin)
{
    Matrix scale;
    Matrix_SetIdentity(scale);
    scale.m[0] = scalex;
    scale.m[5] = scaley;
    Matrix rotate;
    Matrix_BuildRotationZ(rotate, rotation);
    Matrix scaledRotated;
    Matrix_Multiply(scaledRotated, scale, rotate);
    if (xorigin != 0.0f || yorigin != 0.0f) {
        Matrix origin;
        Matrix_SetTranslation(origin, -xorigin, -yorigin, 0.0f);
        Matrix withOrigin;
        Matrix_Multiply(withOrigin, origin, scaledRotated);
        scaledRotated = withOrigin;
    }
    Matrix position;
    Matrix_SetTranslation(position, posx, posy, 0.0f);
    Matrix_Multiply(*out, scaledRotated, position);
}

TrackEvalNode* TrackEvalNode_Next(QXObjectBase* parent, TrackEvalNode*** link)
{
    TrackEvalNode* node = **link;
    if (!node) {
        node = new TrackEvalNode();
        if (parent && parent->kind == OBJECT_KIND_SEQUENCE_EVAL_NODE) node->parent = static_cast<TrackEvalNode*>(parent);
        **link = node;
        GC_WriteBarrier(parent, node);
    }
    *link = &node->next;
    return node;
}

void Sequence_EvaluateTracks(CSequenceManager* manager, CLayerSequenceElement* element, CSequence* sequence,
                             CSequenceInstance* instance, TrackEvalNode** link, QXObjectBase* parent, Matrix* matrix,
                             CSequenceBaseTrack* parentTrack, CSequenceBaseTrack* first, float head,
                             float previousHead, float direction, bool force)
{
    TrackEvalNode* parentNode =
        parent && parent->kind == OBJECT_KIND_SEQUENCE_EVAL_NODE ? static_cast<TrackEvalNode*>(parent) : nullptr;
    const float length = sequence ? sequence->length : 0.0f;
    for (CSequenceBaseTrack* track = first; track; track = track->next) {
        // Parameter tracks are evaluated by their parent.
        if (track->IsParameterTrack() || !track->IsEnabled()) continue;
        SequenceStack_Push(track);
        TrackEvalNode* node = TrackEvalNode_Next(parent, &link);
        node->track = track;
        GC_WriteBarrier(node, track);

        bool reevaluated = false;
        if (force || head != node->lastHead) {
            const uint32_t inherited = parentNode ? (parentNode->creationApplied | ~parentNode->valuesSet) : ~0u;
            track->EvaluateParameters(head, length, node, inherited);
            node->lastHead = head;
            reevaluated = true;
        }
        SequenceTrackStep step{manager, element,      sequence,  instance,  node,        track, parentTrack,
                               matrix,  head,         previousHead, direction, reevaluated, force};
        if (track->type == TRACK_TYPE_GRAPHIC) g_EngineHooks.sequence.evaluateGraphicTrack(step);
        if (track->type == TRACK_TYPE_SEQUENCE) Sequence_EvaluateSequenceTrack(step, 0);

        if (reevaluated) {
            TrackEvalNode_BuildLocalMatrix(&node->matrix, node->posx, node->posy, node->scalex, node->scaley,
                                           node->rotation, node->xorigin, node->yorigin);
            if (parentNode) {
                if (!(parentTrack && (parentTrack->traits & 1))) {
                    Matrix offset;
                    Matrix_SetTranslation(offset, parentNode->xorigin, parentNode->yorigin, 0.0f);
                    Matrix_MultiplySafe(node->matrix, node->matrix, offset);
                }
                MergeWithParent(node, *parentNode);
            }
        }

        const Matrix saved = *matrix;
        Matrix_Multiply(*matrix, node->matrix, saved);
        if (track->type == TRACK_TYPE_AUDIO) Sequence_EvaluateAudioTrack(step);
        if (track->type == TRACK_TYPE_SEQUENCE) Sequence_EvaluateSequenceTrack(step, 1);
        if (track->type == TRACK_TYPE_INSTANCE) g_EngineHooks.sequence.evaluateInstanceTrack(step);
        if (track->tracks) {
            Sequence_EvaluateTracks(manager, element, sequence, instance, &node->activeTracks, node, matrix, track,
                                    track->tracks, head, previousHead, direction, reevaluated);
        }
        *matrix = saved;
        SequenceStack_Pop();
    }
}

void Sequence_EvaluateAudioTrack(const SequenceTrackStep& step)
{
    TrackEvalNode* node = step.node;
    node->value0 = -1;
    node->value1 = -1;
    IKeyframeStore* store = step.track->GetLinkedKeyframeStore();
    CSequenceInstance* instance = step.instance;
    if (!store || !instance) return;
    const float length = step.sequence ? step.sequence->length : 0.0f;
    int32_t active = store->FindKeyframeIndexAt(step.head, length);
    if (instance->paused || instance->finished || step.track->HasTag(TRACK_TAG_INVISIBLE)) active = -1;
    for (int32_t i = 0; i < store->GetKeyframeCount(); ++i) {
        Keyframe* keyframe = store->At(i);
        int index = 0;
        int32_t channel = 0;
        while (auto* slot = keyframe->channels->NextEntry(index, &channel)) {
            auto* key = static_cast<CAudioTrackKey*>(slot->value);
            SequenceStack_Push(keyframe);
            SequenceStack_Push(key);
            const auto found = instance->audioEmitters.find(SequenceStack_GetPath());
            if (found != instance->audioEmitters.end()) {
                SequenceAudioEmitter& entry = found->second;
                if (i == active) {
                    const float moved = step.head - step.previousHead;
                    if (entry.voice >= 0 &&
                        (float(entry.direction) * step.direction <= 0.0f || moved * float(entry.direction) <= 0.0f)) {
                        Audio_StopSound(entry.voice);
                        entry.voice = -1;
                    }
                    if (entry.voice < 0) {
                        entry.direction = int32_t(step.direction);
                        entry.voice = Audio_PlaySound(entry.emitter, key->soundIndex, key->playbackMode == 0 ? 1 : 0, 1.0);
                        double offset = entry.direction >= 1
                                            ? double(step.head) - keyframe->frame
                                            : std::max(0.0, double(keyframe->length) - 1.0 + keyframe->frame - step.head);
                        const double speed = double(step.sequence->playbackSpeed) * instance->speedScale;
                        if (speed > 0.0) offset /= speed;
                        if (entry.voice >= 0) Audio_SetTrackPosition(entry.voice, float(offset));
                    }
                    if (entry.voice >= 0) {
                        Audio_SetEmitterGain(entry.emitter, instance->volume * node->gain * step.sequence->volume);
                        Audio_SetEmitterPitch(entry.emitter, node->pitch);
                        Audio_SetEmitterPosition(entry.emitter, step.matrix->m[12], step.matrix->m[13], 0.0f);
                    }
                    node->value0 = entry.emitter;
                    node->value1 = entry.voice;
                } else if (entry.voice >= 0) {
                    Audio_StopSound(entry.voice);
                    entry.voice = -1;
                }
            }
            SequenceStack_Pop();
            SequenceStack_Pop();
        }
    }
}

void Sequence_EvaluateSequenceTrack(const SequenceTrackStep& step, int32_t phase)
{
    TrackEvalNode* node = step.node;
    CSequence* outer = step.sequence;
    if (phase == 1) {
        node->nestedSequence = nullptr;
        node->value1 = -1;
    }
    if (!outer) return;
    int32_t first[2];
    int32_t last[2];
    SequenceTrack_FindKeysInRange(step.track, outer, step.head, step.previousHead, step.direction, 1.0f, first, last);
    IKeyframeStore* store = step.track->GetLinkedKeyframeStore();
    SequenceKeyRanges_Walk(first, last, [&](int32_t k) {
        Keyframe* keyframe = store->At(k);
        auto* key = static_cast<CSequenceTrackKey*>(keyframe->GetFirstChannel());
        CSequence* nested = key ? g_SequenceManager.GetSequence(key->sequence) : nullptr;
        // A sequence already being evaluated would nest in itself without end.
        if (!nested || SequenceStack_Holds(nested)) return;
        float span = keyframe->length;
        if (keyframe->stretch) {
            span = k + 1 < store->GetKeyframeCount() ? store->At(k + 1)->frame - keyframe->frame
                                                     : outer->length - keyframe->frame;
        }
        const float whole = std::trunc(step.head);
        if (!(keyframe->frame <= whole && whole < keyframe->frame + span)) return;
        SequenceStack_Push(keyframe);
        SequenceStack_Push(key);
        SequenceStack_Push(nested);
        if (phase == 0) {
            if (step.reevaluated) {
                if (!(node->flags & EVAL_NODE_XORIGIN_GIVEN)) node->xorigin += nested->xorigin;
                if (!(node->flags & EVAL_NODE_YORIGIN_GIVEN)) node->yorigin += nested->yorigin;
            }
        } else {
            node->nestedSequence = nested;
            node->value1 = nested->index;
            GC_WriteBarrier(node, nested);
            const float lastFrame = keyframe->frame + span - 1.0f;
            float localPrevious = std::clamp(step.previousHead, keyframe->frame, std::max(keyframe->frame, lastFrame)) -
                                  keyframe->frame;
            float localHead =
                std::clamp(step.head, keyframe->frame, std::max(keyframe->frame, lastFrame)) - keyframe->frame;
            float ratio = 1.0f;
            if (outer->playbackSpeed != 0.0f) {
                ratio = outer->playbackSpeedType == 0 ? nested->playbackSpeed / outer->playbackSpeed
                                                      : nested->playbackSpeed;
            }
            localPrevious *= ratio;
            localHead *= ratio;
            float localDirection = step.head < step.previousHead ? -1.0f : 1.0f;
            bool finished = false;
            bool wrapped = false;
            CSequence::WrapHeadPosition(nested, localHead, localDirection, finished, wrapped);
            Sequence_EvaluateTracks(step.manager, step.element, nested, step.instance, &node->activeTracks, node,
                                    step.matrix, step.track, nested->tracks, localHead, localPrevious, localDirection,
                                    step.force);
        }
        SequenceStack_Pop();
        SequenceStack_Pop();
        SequenceStack_Pop();
    });
}
