#include "engine/runtime/motion.h"

#include <cmath>

#include "engine/core/operators.h"
#include "engine/graphics/graphics_services.h"
#include "engine/world/instance.h"
#include "engine/world/instance_collision.h"
#include "engine/world/event_dispatch.h"
#include "engine/runtime/step_phases.h"
#include "engine/assets/sprite_table.h"
#include "engine/physics/physics_world.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/sprite_sequence.h"
#include "engine/world/game_clock.h"
#include "engine/world/room.h"
#include "engine/world/sequence_manager.h"

namespace {

constexpr int32_t kPlaybackOneShot = 0;
constexpr int32_t kPlaybackLoop = 1;
constexpr int32_t kPlaybackPingPong = 2;

void AnimationEnd(CInstance* instance)
{
    PerformEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
}

// The sequence of the instance's sprite when the sprite has one.
CSequence* SequenceOf(const CSprite* sprite)
{
    return sprite ? sprite->sequence.get() : nullptr;
}

// The keys of the sprite's frames track; null without a sequence or track.
const IKeyframeStore* FrameKeysOf(const CSprite* sprite)
{
    return SpriteSequence_FrameKeys(SequenceOf(sprite));
}

struct WrapResult {
    bool wrapped = false;
    bool ended = false;
};

// The playback mode at the sequence's ends: one-shot clamps and reports the
// end while moving into it, loop wraps, ping-pong reflects and turns the
// instance's head direction. A sequence without length holds the head at 0.
WrapResult WrapHeadPosition(const CSequence& sequence, float* head, float speed, float* direction)
{
    WrapResult result;
    const float length = sequence.length;
    if (!(length > 0.0f)) {
        *head = 0.0f;
        return result;
    }
    switch (sequence.loopmode) {
    case kPlaybackLoop:
        if (*head >= length || *head < 0.0f) {
            float wrapped = std::fmod(*head, length);
            if (wrapped < 0.0f) wrapped += length;
            // fmod of a value just below 0 can round back up to length.
            *head = wrapped >= length ? 0.0f : wrapped;
            result.wrapped = true;
        }
        break;
    case kPlaybackPingPong:
        if (*head > length) {
            *head = std::fmax(0.0f, 2.0f * length - *head);
            if (speed > 0.0f) *direction = -*direction;
            result.wrapped = true;
        } else if (*head < 0.0f) {
            *head = std::fmin(length, -*head);
            if (speed < 0.0f) *direction = -*direction;
            result.wrapped = true;
        }
        break;
    case kPlaybackOneShot:
    default:
        if (*head >= length) {
            *head = length;
            result.ended = speed > 0.0f;
        } else if (*head <= 0.0f) {
            *head = 0.0f;
            result.ended = speed < 0.0f;
        }
        break;
    }
    return result;
}

void AdvanceSequence(CInstance* instance, const CSprite& sprite, const CSequence& sequence)
{
    const IKeyframeStore* keys = FrameKeysOf(&sprite);
    if (keys && keys->GetKeyframeCount() > 0) {
        const float shown = SpriteSequence_FrameAt(keys, instance->sequencePosition);
        // A script wrote the image index: the head jumps to that frame.
        if (std::fabs(double(shown) - double(instance->imageIndex)) > g_MathEpsilon) {
            Instance_SetSequenceSpriteFrame(instance, Instance_SequenceSpriteFrame(instance, instance->imageIndex),
                                            true);
        }
    }
    double rate = sequence.playbackSpeed;
    if (sequence.playbackSpeedType == 0) {
        const double fps = GameClock_GetFPS();
        rate = fps != 0.0 ? rate / fps : 0.0;
    }
    const float head =
        instance->sequencePosition + instance->imageSpeed * instance->sequenceDirection * float(rate);
    Instance_SetSequenceSpriteFrame(instance, head, false);
}

} // namespace

void Instance_AnimationStep(CInstance* instance)
{
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    if (!Game_Version2Flag || !sprite) {
        instance->imageIndex += instance->imageSpeed;
    } else if (const CSequence* sequence = sprite->sequence.get()) {
        AdvanceSequence(instance, *sprite, *sequence);
        return;
    } else if (sprite->playbackSpeedType == 1) {
        instance->imageIndex += sprite->playbackSpeed * instance->imageSpeed;
    } else {
        // A clock reporting 0 frames per second leaves the index still.
        const double fps = GameClock_GetFPS();
        if (fps != 0.0) instance->imageIndex += float(double(sprite->playbackSpeed) / fps) * instance->imageSpeed;
    }
    const float count = instance->GetImageNumber();
    if (instance->imageIndex >= count) {
        instance->imageIndex -= count;
        AnimationEnd(instance);
    } else if (instance->imageIndex < 0.0f) {
        instance->imageIndex += count;
        AnimationEnd(instance);
    }
}

float Instance_SequenceSpriteFrame(CInstance* instance, float imageIndex)
{
    const IKeyframeStore* keys = FrameKeysOf(Sprite_Get(instance->spriteIndex));
    if (!keys || keys->GetKeyframeCount() <= 0) return imageIndex;
    // A sprite without frames has no place for the index (the division
    // below would give NaN).
    const float frames = instance->GetImageNumber();
    if (!(frames > 0.0f)) return imageIndex;

    const int32_t count = keys->GetKeyframeCount();
    const Keyframe& last = *keys->At(count - 1);
    const double x = double(imageIndex) / double(frames);
    double f = x - std::trunc(x);
    double laps = std::trunc(x);
    if (f < 0.0) {
        f += 1.0;
        laps = std::trunc(x - 1.0);
    }
    const double d = double(count) * f;
    const double e = std::trunc(d);
    const double loop = std::trunc(double(last.frame) + double(last.length)) * laps;
    int32_t k = e < 0.0 ? 0 : int32_t(e);
    if (k > count - 1) k = count - 1;
    const Keyframe& key = *keys->At(k);
    return float(double(key.length) * (d - e) + double(key.frame) + loop);
}

void Instance_SetSequenceSpriteFrame(CInstance* instance, float head, bool fromIndexChange)
{
    const float previous = instance->sequencePosition;
    instance->lastSequencePosition = previous;
    instance->sequencePosition = head;
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    const CSequence* sequence = SequenceOf(sprite);
    if (!sequence) return;

    const float speed = instance->imageSpeed * instance->sequenceDirection;
    const WrapResult wrap =
        WrapHeadPosition(*sequence, &instance->sequencePosition, speed, &instance->sequenceDirection);
    if (const IKeyframeStore* keys = FrameKeysOf(sprite)) {
        instance->imageIndex = SpriteSequence_FrameAt(keys, instance->sequencePosition);
    }
    if (!fromIndexChange && sequence->playbackSpeed != 0.0f) {
        Sequence_QueueSpriteMessages(instance, sequence, GameClock_GetFPS(), speed, previous,
                                     instance->sequencePosition);
    }
    if (wrap.wrapped || wrap.ended) AnimationEnd(instance);
}

int32_t Motion_PhysicsStepsPerSecond(const CRoom& room)
{
    return Game_Version2Flag ? int32_t(GameClock_GetFPS()) : room.speed;
}

bool Instance_Motion(bool anyOnPath)
{
    PhaseProfile profile(PROFILE_HANDLE_INSTANCE_MOVEMENT);
    CRoom* room = g_RunRoom;
    if (!room) return false;
    if (room->physicsWorld) {
        room->physicsWorld->Update(Motion_PhysicsStepsPerSecond(*room), anyOnPath);
        return true;
    }
    // Instances stamped after this value were made during the phase.
    const uint64_t stamp = g_EventPhaseCounter++;
    InstanceList_Walk(&room->activeInstances, [stamp](CInstance* instance) {
        // Most instances have neither friction, gravity nor a path: the
        // tests stay here rather than in a call per instance.
        if (instance->friction != 0.0f || instance->gravity != 0.0f) Motion_ApplyFrictionGravity(instance);
        if (instance->pathTimeline && Motion_FollowPath(instance) && instance->creationStamp <= stamp) {
            PerformEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_END_OF_PATH);
        }
        instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
    });
    return false;
}
