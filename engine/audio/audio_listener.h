// The one listener (index 0, "default"): the ear's position, velocity,
// orientation and the master gain, stored here and applied to the library
// once per tick (the gain at once); the default listener mask of new voices
// and emitters; and the falloff model that picks the library's distance
// model. Every listener operation with another index does nothing or answers
// its default. Created by audio start-up, freed at shutdown. Main thread.
#pragma once

#include <cstdint>

class CAudioListener {
public:
    // AL_POSITION, AL_VELOCITY and AL_ORIENTATION of the library listener,
    // each error logged; nothing without a current context.
    void Apply();
    // The stored gain and AL_GAIN at once.
    void SetGain(float value);

    float position[3] = {};
    float velocity[3] = {};
    float at[3] = {0.0f, 0.0f, 1.0f};
    float up[3] = {0.0f, 1.0f, 0.0f};
    float gain = 1.0f;
};

// Creates the listener when none exists (audio start-up).
void AudioListener_Create();
// Applies the listener to the library when it exists (the audio tick).
void AudioListener_Apply();
// Shutdown: no listener, the default mask and falloff model back to 1 and 0.
void AudioListener_Free();
CAudioListener* AudioListener_Get();

void Audio_SetListenerPosition(int32_t index, float x, float y, float z);
void Audio_SetListenerVelocity(int32_t index, float vx, float vy, float vz);
void Audio_SetListenerOrientation(int32_t index, float atX, float atY, float atZ, float upX, float upY, float upZ);
// A ds_map of the listener's twelve values, -1 for another index.
int32_t Audio_GetListenerData(int32_t index);
int32_t Audio_GetListenerCount();
// {"name": "default", "mask": 1, "index": 0}, -1 for another index.
int32_t Audio_GetListenerInfo(int32_t index);
uint32_t Audio_GetListenerMask();
void Audio_SetListenerMask(uint32_t mask);
void Audio_SetMasterGain(int32_t index, float gain);
float Audio_GetMasterGain(int32_t index);

// Stores the model; 0..6 set the library's distance model, others log
// "Attempting to set audio falloff to unknown model\n".
void Audio_SetFalloffModel(int32_t model);
// The library model of the stored one; an unknown one logs "Audio falloff
// is an unknown model\n" and gives -1.
int32_t Audio_FalloffModelToAL();
