// Play queues: sounds fed buffer by buffer from script buffers, reporting
// each finished buffer. Not built yet: there are no queues and each routine
// reports once that it is not built. Main thread only.
#pragma once

#include <cstdint>

class CAudioVoice;

// The audio tick's play-queue pass: releases the buffers each queue has
// finished and posts their events.
void AudioQueue_TickAll();
// Unqueues what the queue voice's source has played, frees those buffer
// sounds and posts one event each (queue_shutdown 1 when shutdown is set).
void Audio_ReleaseQueueBuffers(CAudioVoice* voice, int32_t queueId, bool shutdown);
