// Play queues: sounds fed buffer by buffer from script buffers, reporting
// each finished buffer. Not built yet: there are no queues and each routine
// reports once that it is not built. Main thread only.
#pragma once

// The audio tick's play-queue pass: releases the buffers each queue has
// finished and posts their events.
void AudioQueue_TickAll();
