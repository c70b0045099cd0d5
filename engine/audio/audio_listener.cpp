#include "engine/audio/audio_listener.h"

#include <iterator>
#include <memory>

#include "engine/audio/al_context.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/console.h"
#include "engine/ds/ds_map.h"

namespace {

std::unique_ptr<CAudioListener> g_Listener;
int32_t g_FalloffModel = 0;

constexpr int32_t kModels[] = {
    0,
    AL_INVERSE_DISTANCE,
    AL_INVERSE_DISTANCE_CLAMPED,
    AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED,
    AL_EXPONENT_DISTANCE,
    AL_EXPONENT_DISTANCE_CLAMPED,
};

bool KnownModel(int32_t model)
{
    return model >= 0 && model < int32_t(std::size(kModels));
}

// The listener for index 0, or null.
CAudioListener* Listener(int32_t index)
{
    return index == 0 ? g_Listener.get() : nullptr;
}

void Store3(float* target, float x, float y, float z)
{
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

void ReportError(const char* format)
{
    if (const int32_t error = alGetError()) g_OutputConsole.Output(format, error);
}

} // namespace

void CAudioListener::Apply()
{
    if (!alcGetCurrentContext()) return;
    alListener3f(AL_POSITION, position[0], position[1], position[2]);
    ReportError("Error setting listener position %d\n");
    alListener3f(AL_VELOCITY, velocity[0], velocity[1], velocity[2]);
    ReportError("Error setting listener velocity %d\n");
    const float orientation[6] = {at[0], at[1], at[2], up[0], up[1], up[2]};
    alListenerfv(AL_ORIENTATION, orientation);
    ReportError("Error setting listener orientation %d\n");
}

void CAudioListener::SetGain(float value)
{
    gain = value;
    alListenerf(AL_GAIN, value);
}

void AudioListener_Create()
{
    if (!g_Listener) g_Listener = std::make_unique<CAudioListener>();
}

void AudioListener_Apply()
{
    if (g_Listener) g_Listener->Apply();
}

void AudioListener_Free()
{
    g_Listener.reset();
    g_AudioDefaultListenerMask = 1;
    g_FalloffModel = 0;
}

CAudioListener* AudioListener_Get()
{
    return g_Listener.get();
}

void Audio_SetListenerPosition(int32_t index, float x, float y, float z)
{
    if (CAudioListener* listener = Listener(index)) Store3(listener->position, x, y, z);
}

void Audio_SetListenerVelocity(int32_t index, float vx, float vy, float vz)
{
    if (CAudioListener* listener = Listener(index)) Store3(listener->velocity, vx, vy, vz);
}

void Audio_SetListenerOrientation(int32_t index, float atX, float atY, float atZ, float upX, float upY, float upZ)
{
    CAudioListener* listener = Listener(index);
    if (!listener) return;
    Store3(listener->at, atX, atY, atZ);
    Store3(listener->up, upX, upY, upZ);
}

int32_t Audio_GetListenerData(int32_t index)
{
    const CAudioListener* l = Listener(index);
    if (!l) return -1;
    const char* none = nullptr;
    return DS_CreateMapFromPairs(12, "x", double(l->position[0]), none, "y", double(l->position[1]), none, "z",
                                 double(l->position[2]), none, "vx", double(l->velocity[0]), none, "vy",
                                 double(l->velocity[1]), none, "vz", double(l->velocity[2]), none, "lookat_x",
                                 double(l->at[0]), none, "lookat_y", double(l->at[1]), none, "lookat_z",
                                 double(l->at[2]), none, "up_x", double(l->up[0]), none, "up_y", double(l->up[1]),
                                 none, "up_z", double(l->up[2]), none);
}

int32_t Audio_GetListenerCount()
{
    return 1;
}

int32_t Audio_GetListenerInfo(int32_t index)
{
    if (index != 0) return -1;
    const char* none = nullptr;
    return DS_CreateMapFromPairs(3, "name", 0.0, "default", "mask", double(1u << index), none, "index",
                                 double(index), none);
}

uint32_t Audio_GetListenerMask()
{
    return g_AudioDefaultListenerMask;
}

void Audio_SetListenerMask(uint32_t mask)
{
    g_AudioDefaultListenerMask = mask;
}

void Audio_SetMasterGain(int32_t index, float gain)
{
    if (Audio_IsOff()) return;
    CAudioListener* listener = Listener(index);
    if (!listener) return;
    listener->SetGain(gain < 0.0f ? 0.0f : gain);
}

float Audio_GetMasterGain(int32_t index)
{
    const CAudioListener* listener = Listener(index);
    return listener ? listener->gain : 0.0f;
}

void Audio_SetFalloffModel(int32_t model)
{
    if (g_AudioSwitches.noAudio) return;
    g_FalloffModel = model;
    if (KnownModel(model)) {
        alDistanceModel(kModels[model]);
    } else {
        g_OutputConsole.Output("Attempting to set audio falloff to unknown model\n");
    }
}

int32_t Audio_FalloffModelToAL()
{
    if (KnownModel(g_FalloffModel)) return kModels[g_FalloffModel];
    g_OutputConsole.Output("Audio falloff is an unknown model\n");
    return -1;
}
