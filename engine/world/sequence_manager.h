// Sequence playback in the running game: one sequence instance per bound
// sequence layer element, advanced each step by Sequence_UpdateAll (head
// advance and wrap, the first update's set-up of driven game instances and
// emitters, track evaluation, crossed message and moment keys queued and
// then dispatched), the sequences' own event functions
// (SequenceManager_BroadcastEvent), the sprite message queue, and the
// effects of graphic and instance tracks on sprites and game instances.
// Scripts run inside these walks may destroy elements, instances,
// sequences or change room: every walk re-finds elements and instances by
// id after each call. Test builds can stand in for the element instances
// and the sprite queue (SequenceManager_TestDouble). Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class CSequenceBaseTrack;
class CSequenceInstance;
struct CLayerSequenceElement;
struct CRoom;
class CSequence;
struct SequenceTrackStep;

// Start-up after the second chunk pass, and shutdown.
bool SequenceManager_Prepare();
void SequenceManager_Free();

// The sequences' event of a kind for the room's running sequence
// instances: (3, 0..2) the step events, (7, 75) "event_async_system",
// (7, 76) "event_broadcast_message"; other pairs do nothing.
void SequenceManager_BroadcastEvent(CRoom* room, int32_t type, int32_t subtype);
// Every sequence element of the running room advances one step.
void Sequence_UpdateAll();
void Sequence_UpdateRoom(CRoom* room);
// The sprite message queue dispatched ("sprite event"), then emptied.
void Sequence_DispatchQueuedEvents();
void Sequence_ResetSpriteEvents();
// The sequence and moment queues dispatched (the end of Sequence_UpdateAll).
void Sequence_DispatchMessageEvents();
void Sequence_DispatchMomentEvents();
// Queues the message events of sequence crossed between previous and head
// for instance's sprite sequence; rate is the game clock's frames per
// second.
void Sequence_QueueSpriteMessages(CInstance* instance, const CSequence* sequence, double rate, float speed,
                                  float previous, float head);

// A sequence layer element's instance: false when none could be made (the
// element stays unbound); its Create event runs. Destroy: its Clean Up
// event, then the instance goes.
bool SequenceManager_CreateElementInstance(CRoom* room, CLayerSequenceElement* element);
void SequenceManager_DestroyElementInstance(CRoom* room, CLayerSequenceElement* element);

// Walks the track tree from first for instance tracks: the override
// (filter -3 or equal to a key's object: replacement recorded) or the
// set-up (game instances made on layerId, or at depth 0 for -1).
void SequenceInstance_CreateTrackInstances(CSequenceInstance* instance, CSequenceBaseTrack* first, int32_t filter,
                                           int32_t replacement, int32_t layerId);
// The same walk for audio keys: an emitter per key path.
void SequenceInstance_CreateAudioEmitters(CSequenceInstance* instance, CSequenceBaseTrack* first);
// Mode 0 releases the driven game instances (flag and link cleared); 1
// marks them with the instance; other modes mark them without a link.
void SequenceInstance_SetTrackInstancesOwner(CSequenceInstance* instance, int32_t mode);
// The releases' world half: owned game instances destroyed, others let go.
void SequenceInstance_ReleaseTrackInstancesNow(CSequenceInstance* instance);
// layer_sequence_pause / play: sounds paused or resumed; pause releases
// the driven instances, resume does not claim them again.
void SequenceInstance_Pause(CSequenceInstance* instance);
void SequenceInstance_Resume(CSequenceInstance* instance);
// sequence_instance_override_object: the object's keys in the instance's
// tracks now make replacement (an object index) or take it (an instance
// id, 100000 and up, not owned).
void SequenceInstance_ReplaceObject(CSequenceInstance* instance, int32_t object, int32_t replacement);

// A "Sequence" layer at depth 0 with an element per listed sequence index.
void Room_AddSequenceLayer(CRoom* room, const int32_t* indices, int32_t count);

// The track effects the evaluation reaches through the engine hooks.
void Sequence_EvaluateGraphicTrack(const SequenceTrackStep& step);
void Sequence_EvaluateInstanceTrack(const SequenceTrackStep& step);

// Game-instance flags a sequence sets.
constexpr uint32_t INSTFLAG_SEQUENCE_DRIVEN = 0x10000;
constexpr uint32_t INSTFLAG_IN_SEQUENCE = 0x20000;
constexpr uint32_t INSTFLAG_SEQUENCE_ACTIVE_KEY = 0x80000;

#if defined(ENGINE_TESTING_HOOKS)
// What a test puts in place of playback; a set member is called instead of
// the real body.
struct SequenceManager_TestDouble {
    bool (*createElementInstance)(CRoom* room, CLayerSequenceElement* element) = nullptr;
    void (*destroyElementInstance)(CRoom* room, CLayerSequenceElement* element) = nullptr;
    void (*queueSpriteMessages)(CInstance* instance, const CSequence* sequence, double rate, float speed,
                                float previous, float head) = nullptr;
};
extern SequenceManager_TestDouble g_SequenceTestDouble;
#endif
