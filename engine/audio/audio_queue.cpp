#include "engine/audio/audio_queue.h"

#include "engine/core/not_built.h"

void AudioQueue_TickAll() { NotBuilt_Report("audio play queues", "AudioQueue_TickAll"); }

void Audio_ReleaseQueueBuffers(CAudioVoice*, int32_t, bool)
{
    NotBuilt_Report("audio play queues", "Audio_ReleaseQueueBuffers");
}
