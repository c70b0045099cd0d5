// The two per-instance updates of every step: the animation advance (image
// index by image speed, or the head of a sprite's sequence, with Animation
// End (7, 7) when it runs past the frames) and the motion phase (friction,
// gravity, path following and speed for every active instance, End of Path
// (7, 8) only for instances that existed before the phase; or one step of
// the room's physics world). The motion phase takes one stamp of the
// creation-stamp counter, like an event phase. Services not built here (the
// physics world, the sequences' message queue) come in through
// g_MotionHooks; unset hooks do nothing. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class CPhysicsWorld;
struct CSpriteSequence;

constexpr int32_t EVENT_OTHER_ANIMATION_END = 7;
constexpr int32_t EVENT_OTHER_END_OF_PATH = 8;

struct MotionHooks {
    // One step of the room's world at the given steps per second; it also
    // moves the instances of physics objects.
    void (*physicsWorldUpdate)(CPhysicsWorld* world, int32_t stepsPerSecond, bool anyOnPath) = nullptr;
    // Queues the message events of sequence crossed between previous and
    // head for the room's sprite-sequence record of instance (found by the
    // instance id); rate is the game clock's frames per second.
    void (*queueSequenceMessages)(CInstance* instance, const CSpriteSequence* sequence, double rate, float speed,
                                  float previous, float head) = nullptr;
};
extern MotionHooks g_MotionHooks;

// The animation advance of one instance (the step's per-instance pass).
void Instance_AnimationStep(CInstance* instance);
// The motion phase; true when the room has a physics world (the step then
// runs no collision events). anyOnPath only reaches the physics world.
bool Instance_Motion(bool anyOnPath);
// The head position in the sprite's sequence that shows image index i; i
// itself when the sprite has no sequence, frames track, keys or frames.
float Instance_SequenceSpriteFrame(CInstance* instance, float imageIndex);
// Moves the sequence head: the sequence's playback mode at its ends, the
// image index from the frames track, the crossed message events (unless the
// move comes from an image-index change) and Animation End on a wrap or end.
void Instance_SetSequenceSpriteFrame(CInstance* instance, float head, bool fromIndexChange);
