#include "engine/world/sequence_manager.h"

#include "engine/core/not_built.h"

namespace {

constexpr const char* kModule = "sequence playback";

} // namespace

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

void Sequence_QueueSpriteMessages(CInstance*, const CSpriteSequence*, double, float, float, float)
{
    NotBuilt_Report(kModule, "Sequence_QueueSpriteMessages");
}

bool SequenceManager_CreateElementInstance(CRoom*, CLayerSequenceElement*)
{
    NotBuilt_Report(kModule, "SequenceManager_CreateElementInstance");
    return false;
}

void SequenceManager_DestroyElementInstance(CRoom*, CLayerSequenceElement*)
{
    NotBuilt_Report(kModule, "SequenceManager_DestroyElementInstance");
}
