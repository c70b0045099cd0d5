// The two per-instance updates of every step: the animation advance (image
// index by image speed, or the head of a sprite's sequence, with Animation
// End (7, 7) when it runs past the frames) and the motion phase (friction,
// gravity, path following and speed for every active instance, End of Path
// (7, 8) only for instances that existed before the phase; or one step of
// the room's physics world). The motion phase takes one stamp of the
// creation-stamp counter, like an event phase. The room's physics world
// (CPhysicsWorld::Update) and the sequences' message queue
// (Sequence_QueueSpriteMessages) are called directly. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
struct CRoom;

constexpr int32_t EVENT_OTHER_ANIMATION_END = 7;
constexpr int32_t EVENT_OTHER_END_OF_PATH = 8;

// The animation advance of one instance (the step's per-instance pass).
void Instance_AnimationStep(CInstance* instance);
// The motion phase; true when the room has a physics world (the step then
// runs no collision events). anyOnPath only reaches the physics world.
bool Instance_Motion(bool anyOnPath);
// The steps per second the room's physics world is stepped at: the game
// clock's rate, truncated, for new-format data, else the room's speed.
int32_t Motion_PhysicsStepsPerSecond(const CRoom& room);
// The head position in the sprite's sequence that shows image index i; i
// itself when the sprite has no sequence, frames track, keys or frames.
float Instance_SequenceSpriteFrame(CInstance* instance, float imageIndex);
// Moves the sequence head: the sequence's playback mode at its ends, the
// image index from the frames track, the crossed message events (unless the
// move comes from an image-index change) and Animation End on a wrap or end.
void Instance_SetSequenceSpriteFrame(CInstance* instance, float head, bool fromIndexChange);
