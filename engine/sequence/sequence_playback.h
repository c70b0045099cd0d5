// Sequence playback rules: how a head wraps at a sequence's ends (play
// once, loop, ping-pong), how far it moves per step, which message and
// moment keys a step crossed (queued here, dispatched by the world's step
// update), the event functions of a sequence run on one of its instances,
// the objects a sequence's instance tracks name, and the release of the
// sounds an instance plays. Queued events hold copies (message texts, the
// moment's function) and the instance's id, never keyframe pointers, so a
// script that destroys sequences mid-dispatch leaves nothing dangling.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/rvalue.h"

class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class IKeyframeStore;
class QXObjectBase;

// The head position's change per step: playbackSpeed, over the frame rate
// when the speed counts frames per second (type 0).
double Sequence_FramesPerStep(const CSequence* sequence, double frameRate);

// A broadcast message to dispatch: its texts and the element (sequence
// queue) or element/instance (sprite queue) id.
struct SequenceMessageEvent {
    std::vector<std::string> messages;
    int32_t id;
};
// A moment to run: its function (a method value) and the sequence
// instance's id.
struct SequenceMomentEvent {
    RValue function;
    int32_t instanceId;
};
extern std::vector<SequenceMessageEvent> g_SequenceMessageQueue;
extern std::vector<SequenceMomentEvent> g_SequenceMomentQueue;
extern std::vector<SequenceMessageEvent> g_SpriteMessageQueue;

// The message (with elementId) and moment keys the instance's head crossed
// this step (previousHeadPosition to headPosition).
void SequenceInstance_QueueMessageEvents(CSequenceInstance* instance, CSequence* sequence, int32_t elementId,
                                         double frameRate);
void SequenceInstance_QueueMomentEvents(CSequenceInstance* instance, CSequence* sequence, double frameRate);
// The message keys of a sprite's sequence crossed from from to to, onto the
// sprite queue under id; true when any was found.
bool Sequence_QueueSpriteMessageEvents(CSequence* sequence, int32_t id, double frameRate, float speedFactor,
                                       float direction, float from, float to);

// The keyframes of track (its linked store) crossed between previousHead
// and head in sequence, as IKeyframeStore::FindKeysInRange reports them.
bool SequenceTrack_FindKeysInRange(CSequenceBaseTrack* track, const CSequence* sequence, float head,
                                   float previousHead, float direction, float speedFactor, int32_t first[2],
                                   int32_t last[2]);
// The index range(s) FindKeysInRange reported, ascending runs only: calls
// visit(i) for each keyframe index.
template <typename Visit>
void SequenceKeyRanges_Walk(const int32_t first[2], const int32_t last[2], Visit visit)
{
    for (int r = 0; r < 2; ++r) {
        if (first[r] < 0 || first[r] > last[r]) continue;
        for (int32_t i = first[r]; i <= last[r]; ++i) visit(i);
    }
}

// The object indices the sequence's instance tracks name (through clip
// masks, nested sequences and sub-tracks), in first-met order.
std::vector<int32_t> Sequence_GetObjects(CSequence* sequence);

// True when the sequence is on the evaluation stack (a key naming it would
// nest it in itself).
bool SequenceStack_Holds(const QXObjectBase* object);

// "event_create" (type 0), "event_destroy" (1), "event_step*" (3, 0..2),
// "event_clean_up" (12) of the instance's sequence, run with the instance
// as self when it holds a method.
void SequenceInstance_PerformEvent(CSequenceInstance* instance, int32_t type, int32_t subtype);
// Calls the method held by object's property name (unbound first) with self
// as self; anything else is skipped. True when one ran.
bool Sequence_CallEventFunction(QXObjectBase* object, const char* name, QXObjectBase* self);

// Stops every voice of the instance's audio keys and frees their emitters.
void SequenceInstance_ReleaseAudio(CSequenceInstance* instance);
// Lets go of the game instances the instance's tracks drove (destroying
// the owned ones); the world's routine, reached through the engine hooks.
void SequenceInstance_ReleaseTrackInstances(CSequenceInstance* instance);
// Pauses the voices the audio system does not report paused; resumes those
// it does.
void SequenceInstance_PauseAudio(CSequenceInstance* instance);
void SequenceInstance_ResumeAudio(CSequenceInstance* instance);
