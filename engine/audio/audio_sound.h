// Sound assets: the sound table loaded from the game data, and the tables
// of buffer sounds and play queues, each entry with a gain that may ramp
// over engine time. Not built yet: the tables stay empty and each routine
// reports once that it is not built. Main thread only.
#pragma once

#include <cstdint>

// The audio tick's ramp pass over the sound, buffer-sound and play-queue
// tables, in that order.
void AudioSounds_StepRamps();

// The sound table as the resource names see it: its slot count, whether an
// id names a sound, and a sound's name (null for none). Not built yet: no
// sound exists.
int32_t Audio_GetSoundCount();
bool Audio_IsValidId(int32_t id);
const char* Audio_GetSoundName(int32_t id);
