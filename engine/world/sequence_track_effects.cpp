// The effects of graphic and instance tracks on the world, called by the
// track evaluation (through the engine hooks) at their points of the walk:
// a graphic track names its sprite and feeds the sprite's own sequence's
// messages to the sprite queue; an instance track moves and paints the game
// instances its keys drive.
#include <algorithm>
#include <cmath>

#include "engine/assets/sprite.h"
#include "engine/assets/sprite_table.h"
#include "engine/object/gc.h"
#include "engine/sequence/sequence_playback.h"
#include "engine/sequence/sequence_table.h"
#include "engine/sequence/sprite_sequence.h"
#include "engine/sequence/track_evaluation.h"
#include "engine/world/game_clock.h"
#include "engine/world/instance.h"
#include "engine/world/layer.h"
#include "engine/world/sequence_manager.h"

namespace {

void AdvanceSpriteSequence(const SequenceTrackStep& step, const CSprite& sprite)
{
    CSequence* own = sprite.sequence.get();
    if (!own || sprite.frameCount <= 1) return;
    IKeyframeStore* store = step.track->GetLinkedKeyframeStore();
    const int32_t index = store ? store->FindKeyframeIndexAt(step.head, own->length) : -1;
    if (index < 0) return;
    const Keyframe* keyframe = store->At(index);
    const float end = keyframe->frame + store->GetKeyLength(index, own->length);
    const float t = std::min(std::max(step.head, keyframe->frame), end);
    float rate = own->playbackSpeedType == 1 ? float(GameClock_GetFPS()) : 1.0f;
    if (step.node->flags & EVAL_NODE_IMAGE_SPEED_GIVEN) rate *= step.node->imagespeed;
    float local = rate * (t - keyframe->frame);
    float direction = step.previousHead > step.head ? -1.0f : 1.0f;
    bool finished = false;
    bool wrapped = false;
    CSequence::WrapHeadPosition(own, local, direction, finished, wrapped);
    if (own->tracks && own->tracks->type == TRACK_TYPE_SPRITE_FRAMES && step.instance) {
        Sequence_QueueSpriteMessageEvents(own, step.instance->id, GameClock_GetFPS(), own->playbackSpeed,
                                          step.direction, step.previousHead, local);
    }
}

// 0..255 of a packed colour's channel at shift.
double Channel(uint32_t colour, int shift)
{
    return double((colour >> shift) & 0xFFu) / 255.0;
}

void Drive(const SequenceTrackStep& step, CInstance* instance, float x, float y, float angle, float xscale,
           float yscale)
{
    const TrackEvalNode& node = *step.node;
    const CLayerSequenceElement* element = step.element;
    const uint32_t set = node.valuesSet | uint32_t(element ? element->overrides : 0);
    const bool layerMoved = element && element->layer &&
                            (element->layer->xOffset != 0.0f || element->layer->yOffset != 0.0f);
    if ((set & SEQUENCE_OVERRIDE_POSITION) || layerMoved) instance->SetPosition(x, y);
    if (set & (EVAL_MASK_ROTATION | SEQUENCE_OVERRIDE_ROTATION)) instance->SetImageAngle(angle);
    if (set & SEQUENCE_OVERRIDE_SCALE) {
        instance->SetImageXScale(xscale);
        instance->SetImageYScale(yscale);
    }
    const uint32_t blend = element ? element->blend : 0xFFFFFFFFu;
    const float alpha = element ? element->alpha : 1.0f;
    if ((node.valuesSet & EVAL_MASK_COLOUR_MULTIPLY) || (blend & 0xFFFFFFu) != 0xFFFFFFu || alpha != 1.0f) {
        uint32_t colour = 0;
        for (int c = 0; c < 3; ++c) {
            colour |= ColourByte(double(node.colormultiply[c]) * Channel(blend, 8 * c) * 255.0) << (8 * c);
        }
        instance->imageBlend = colour;
        instance->imageAlpha = node.colormultiply[3] * alpha;
        const bool plain = instance->imageXScale == 1.0f && instance->imageYScale == 1.0f &&
                           instance->imageAngle == 0.0f && colour == 0xFFFFFFu && instance->imageAlpha == 1.0f;
        if (plain) {
            instance->instanceFlags |= INSTFLAG_PLAIN_TRANSFORM;
        } else {
            instance->instanceFlags &= ~INSTFLAG_PLAIN_TRANSFORM;
        }
    }
    if (node.valuesSet & EVAL_MASK_IMAGE_SPEED) instance->imageSpeed = node.imagespeed;
    if (node.valuesSet & EVAL_MASK_IMAGE_INDEX) instance->SetFrame(node.imageindex);
}

} // namespace

void Sequence_EvaluateGraphicTrack(const SequenceTrackStep& step)
{
    TrackEvalNode* node = step.node;
    node->value0 = -1;
    IKeyframeStore* store = step.track->GetLinkedKeyframeStore();
    const float length = step.sequence ? step.sequence->length : 0.0f;
    const int32_t index = store ? store->FindKeyframeIndexAt(step.head, length) : -1;
    if (index < 0) return;
    const auto* key = store->At(index)->FirstKey<CGraphicTrackKey>();
    const CSprite* sprite = key ? Sprite_Get(key->spriteIndex) : nullptr;
    if (!sprite) return;
    node->value0 = key->spriteIndex;
    if (step.reevaluated) {
        if (!(node->flags & EVAL_NODE_XORIGIN_GIVEN)) node->xorigin += float(sprite->originX);
        if (!(node->flags & EVAL_NODE_YORIGIN_GIVEN)) node->yorigin += float(sprite->originY);
    }
    AdvanceSpriteSequence(step, *sprite);
}

void Sequence_EvaluateInstanceTrack(const SequenceTrackStep& step)
{
    TrackEvalNode* node = step.node;
    node->value0 = -4;
    IKeyframeStore* store = step.track->GetLinkedKeyframeStore();
    CSequenceInstance* owner = step.instance;
    if (!store || !owner) return;
    const Matrix& m = *step.matrix;
    float angle = -57.295776f * std::atan2(m.m[1], m.m[0]);
    float xscale = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1]);
    float yscale = std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5]);
    const float x = m.m[12];
    const float y = m.m[13];
    if (m.m[0] * m.m[5] - m.m[4] * m.m[1] < 0.0f) {
        if (std::fabs(angle - node->rotation) > 0.0001f) {
            xscale = -xscale;
            angle -= 180.0f;
        } else {
            yscale = -yscale;
        }
    }
    const int32_t active = store->FindKeyframeIndexAt(step.head, step.sequence ? step.sequence->length : 0.0f);
    for (int32_t i = 0; i < store->GetKeyframeCount(); ++i) {
        Keyframe* keyframe = store->At(i);
        int index = 0;
        int32_t channel = 0;
        while (auto* slot = keyframe->channels->NextEntry(index, &channel)) {
            SequenceStack_Push(keyframe);
            SequenceStack_Push(slot->value);
            const auto found = owner->trackInstances.find(SequenceStack_GetPath());
            SequenceStack_Pop();
            SequenceStack_Pop();
            if (found == owner->trackInstances.end() || found->second.instanceId < 0) continue;
            CInstance* driven = Instance_FindById(found->second.instanceId);
            if (!driven || (driven->instanceFlags & INSTFLAG_DESTROYED)) continue;
            driven->instanceFlags |= INSTFLAG_SEQUENCE_DRIVEN;
            driven->sequenceInstance = owner;
            GC_WriteBarrier(driven, owner);
            if (i != active) {
                driven->instanceFlags &= ~INSTFLAG_SEQUENCE_ACTIVE_KEY;
                continue;
            }
            node->value0 = driven->id;
            driven->instanceFlags |= INSTFLAG_SEQUENCE_ACTIVE_KEY;
            Drive(step, driven, x, y, angle, xscale, yscale);
        }
    }
}
