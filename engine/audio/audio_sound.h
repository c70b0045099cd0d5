// Sound assets: the sound table loaded from the game data, and the tables
// of buffer sounds and play queues, each entry with a gain that may ramp
// over engine time. Not built yet: the tables stay empty and each routine
// reports once that it is not built. Main thread only.
#pragma once

#include <cstdint>

// The audio tick's ramp pass over the sound, buffer-sound and play-queue
// tables, in that order.
void AudioSounds_StepRamps();

// The sound asset of that name; -1 when none.
int32_t Audio_FindSoundByName(const char* name);
