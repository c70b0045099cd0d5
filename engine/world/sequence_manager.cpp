#include "engine/world/sequence_manager.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "sequence playback";

} // namespace

#if defined(ENGINE_TESTING_HOOKS)
SequenceManager_TestDouble g_SequenceTestDouble;
#endif

bool SequenceManager_Prepare()
{
    NotBuilt_Report(kModule, "SequenceManager_Prepare");
    return true;
}

void SequenceManager_Free() { NotBuilt_Report(kModule, "SequenceManager_Free"); }

void SequenceManager_BroadcastEvent(CRoom*, int32_t, int32_t)
{
    NotBuilt_Report(kModule, "SequenceManager_BroadcastEvent");
}

void Sequence_UpdateAll() { NotBuilt_Report(kModule, "Sequence_UpdateAll"); }
void Sequence_DispatchQueuedEvents() { NotBuilt_Report(kModule, "Sequence_DispatchQueuedEvents"); }

void Sequence_QueueSpriteMessages(CInstance* instance, const CSequence* sequence, double rate, float speed,
                                  float previous, float head)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (auto queue = g_SequenceTestDouble.queueSpriteMessages) {
        return queue(instance, sequence, rate, speed, previous, head);
    }
#endif
    NotBuilt_Report(kModule, "Sequence_QueueSpriteMessages");
}

bool SequenceManager_CreateElementInstance(CRoom* room, CLayerSequenceElement* element)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (auto create = g_SequenceTestDouble.createElementInstance) return create(room, element);
#endif
    NotBuilt_Report(kModule, "SequenceManager_CreateElementInstance");
    return true;
}

void SequenceManager_DestroyElementInstance(CRoom* room, CLayerSequenceElement* element)
{
#if defined(ENGINE_TESTING_HOOKS)
    if (auto destroy = g_SequenceTestDouble.destroyElementInstance) return destroy(room, element);
#endif
    NotBuilt_Report(kModule, "SequenceManager_DestroyElementInstance");
}
