// The sequence manager: the sequence instances of the running game (one per
// sequence layer element and per sprite played through a sequence), their
// playback each step and the events their tracks raise (broadcast events,
// moments and messages queued during the step and dispatched before
// motion). Sequence playback is not built yet: no sequence instance is
// ever made, so the step's sequence calls have nothing to run; each reports
// once that it is not built. Test builds can stand in for the element
// instances and the message queue (SequenceManager_TestDouble), so that
// the layer and motion code around them can be tested. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
struct CLayerSequenceElement;
struct CRoom;
class CSequence;

// Start-up after the second chunk pass, and shutdown.
bool SequenceManager_Prepare();
void SequenceManager_Free();

// The sequences' event of a kind (a Step subtype, or an asynchronous
// event) for the room's sequence instances: CSequenceManager::BroadcastEvent.
void SequenceManager_BroadcastEvent(CRoom* room, int32_t type, int32_t subtype);
// Every playing sequence instance advances one step (Sequence_UpdateAll).
void Sequence_UpdateAll();
// The message and moment events queued during the step, then the queue
// emptied (Sequence_DispatchQueuedEvents).
void Sequence_DispatchQueuedEvents();
// Queues the message events of sequence crossed between previous and head
// for instance's sprite sequence; rate is the game clock's frames per
// second.
void Sequence_QueueSpriteMessages(CInstance* instance, const CSequence* sequence, double rate, float speed,
                                  float previous, float head);

// A sequence layer element's instance: false when none could be made (the
// element stays unbound); and its Clean Up and destruction. Until playback
// is built the element is bound with no instance (true), which draws and
// plays nothing.
bool SequenceManager_CreateElementInstance(CRoom* room, CLayerSequenceElement* element);
void SequenceManager_DestroyElementInstance(CRoom* room, CLayerSequenceElement* element);

#if defined(ENGINE_TESTING_HOOKS)
// What a test puts in place of playback; a set member is called instead of
// the reporting body.
struct SequenceManager_TestDouble {
    bool (*createElementInstance)(CRoom* room, CLayerSequenceElement* element) = nullptr;
    void (*destroyElementInstance)(CRoom* room, CLayerSequenceElement* element) = nullptr;
    void (*queueSpriteMessages)(CInstance* instance, const CSequence* sequence, double rate, float speed,
                                float previous, float head) = nullptr;
};
extern SequenceManager_TestDouble g_SequenceTestDouble;
#endif
