// The listener and the emitters: where sounds are heard from and played at,
// with falloff. Not built yet: there is no listener and no emitter, and
// each routine reports once that it is not built. Main thread only.
#pragma once

#include <cstdint>

// Creates the listener when none exists (audio start-up).
void AudioListener_Create();
// Applies the listener to the library when it exists (the audio tick).
void AudioListener_Apply();
// The audio tick's emitter pass.
void AudioEmitter_TickAll();

// Emitters in use (the resource report).
int32_t AudioEmitter_Count();
