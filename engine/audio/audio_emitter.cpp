#include "engine/audio/audio_emitter.h"

#include "engine/audio/al_context.h"
#include "engine/audio/al_source.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_sound.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/console.h"

std::vector<std::unique_ptr<CAudioEmitter>> g_AudioEmitters;

namespace {

constexpr size_t kTableStep = 8;

// The emitter of a setter or getter: null while audio is unavailable, for a
// bad index or an empty slot.
CAudioEmitter* Available(int32_t index)
{
    return g_AudioSwitches.available ? Audio_GetEmitter(index) : nullptr;
}

// As Available, also null under -noaudio.
CAudioEmitter* Guarded(int32_t index)
{
    return g_AudioSwitches.noAudio ? nullptr : Available(index);
}

bool Sounding(const CAudioVoice& voice)
{
    return voice.active && voice.stopCountdown == 0 && Audio_VoiceSource(voice) != 0;
}

void ReportError(const char* text)
{
    if (alGetError() != AL_NO_ERROR) g_OutputConsole.Output("%s", text);
}

void ReportErrorWith(const char* format, int32_t value)
{
    if (alGetError() != AL_NO_ERROR) g_OutputConsole.Output(format, value);
}

// The voice fields every positional play sets (the mask is the caller's).
void TakeVoice(CAudioVoice* voice, int32_t soundId, int32_t loops, double priority)
{
    voice->voiceId = Audio_TakeVoiceId();
    voice->soundId = soundId;
    voice->loop = loops > 0;
    voice->priority = float(priority);
    voice->gain = 1.0f;
    voice->rampEndTime = 0;
}

// The sound of a positional play: null, having logged why (no sound, its
// group not loaded).
CSoundAsset* PlayableSound(int32_t soundId)
{
    CSoundAsset* sound = Audio_GetSound(soundId);
    if (!sound) {
        g_OutputConsole.Output("Error: no sound exists for soundid %d\n", soundId);
        return nullptr;
    }
    return Audio_SoundGroupLoaded(soundId, *sound) ? sound : nullptr;
}

} // namespace

// ---- CAudioEmitter ----------------------------------------------------------------

void CAudioEmitter::Reset()
{
    *this = CAudioEmitter{};
    listenerMask = g_AudioDefaultListenerMask;
}

void CAudioEmitter::AddVoice(CAudioVoice* voice)
{
    voice->emitter = this;
    voice->listenerMask = listenerMask;
    for (CAudioVoice*& slot : voices) {
        if (!slot || !slot->active) {
            slot = voice;
            return;
        }
    }
    voices.push_back(voice);
}

void CAudioEmitter::RemoveVoice(CAudioVoice* voice)
{
    for (CAudioVoice*& slot : voices) {
        if (slot == voice) {
            slot = nullptr;
            voice->emitter = nullptr;
            return;
        }
    }
}

// ---- The table ---------------------------------------------------------------------

CAudioEmitter* Audio_GetEmitter(int32_t index)
{
    if (index < 0 || index >= int64_t(g_AudioEmitters.size())) return nullptr;
    return g_AudioEmitters[size_t(index)].get();
}

int32_t Audio_CreateEmitter()
{
    if (!g_AudioSwitches.available) return -1;
    size_t slot = 0;
    for (; slot < g_AudioEmitters.size(); ++slot) {
        if (!g_AudioEmitters[slot]) g_AudioEmitters[slot] = std::make_unique<CAudioEmitter>();
        if (!g_AudioEmitters[slot]->active) break;
    }
    if (slot == g_AudioEmitters.size()) {
        g_AudioEmitters.resize(g_AudioEmitters.size() + kTableStep);
        g_AudioEmitters[slot] = std::make_unique<CAudioEmitter>();
    }
    CAudioEmitter& emitter = *g_AudioEmitters[slot];
    emitter.Reset();
    emitter.active = true;
    return int32_t(slot);
}

void Audio_FreeEmitter(int32_t index)
{
    CAudioEmitter* emitter = Available(index);
    if (!emitter) return;
    for (CAudioVoice* voice : emitter->voices) {
        if (voice && Sounding(*voice)) Audio_StopSound(voice->voiceId);
    }
    emitter->active = false;
}

bool Audio_EmitterExists(int32_t index)
{
    if (g_AudioSwitches.noAudio) return false;
    const CAudioEmitter* emitter = Audio_GetEmitter(index);
    return emitter && emitter->active;
}

void Audio_SetEmitterPosition(int32_t index, float x, float y, float z)
{
    if (CAudioEmitter* emitter = Available(index)) AL_Store3(emitter->position, x, y, z);
}

void Audio_SetEmitterVelocity(int32_t index, float vx, float vy, float vz)
{
    if (CAudioEmitter* emitter = Available(index)) AL_Store3(emitter->velocity, vx, vy, vz);
}

void Audio_SetEmitterGain(int32_t index, float gain)
{
    if (!(gain >= 0.0f)) return; // negative or NaN
    if (CAudioEmitter* emitter = Guarded(index)) emitter->gain = gain;
}

void Audio_SetEmitterPitch(int32_t index, float pitch)
{
    if (!(pitch >= 0.0f)) return;
    CAudioEmitter* emitter = Guarded(index);
    if (!emitter) return;
    emitter->pitch = pitch;
    for (CAudioVoice* voice : emitter->voices) {
        if (!voice || !Sounding(*voice)) continue;
        if (const CSoundAsset* sound = Audio_GetSound(voice->soundId)) {
            alSourcef(Audio_VoiceSource(*voice), AL_PITCH, pitch * sound->pitch);
        }
    }
}

void Audio_SetEmitterFalloff(int32_t index, float reference, float maximum, float factor)
{
    CAudioEmitter* emitter = Available(index);
    if (!emitter) return;
    emitter->referenceDistance = reference;
    emitter->maxDistance = maximum;
    emitter->falloffFactor = factor;
    for (CAudioVoice* voice : emitter->voices) {
        if (!Audio_IsVoicePlaying(voice)) continue;
        const int32_t source = Audio_VoiceSource(*voice);
        alSourcef(source, AL_MAX_DISTANCE, maximum);
        alSourcef(source, AL_REFERENCE_DISTANCE, reference);
        alSourcef(source, AL_ROLLOFF_FACTOR, factor);
        ReportError("Error updating emitter\n");
    }
}

float Audio_GetEmitterGain(int32_t index)
{
    const CAudioEmitter* emitter = Guarded(index);
    return emitter ? emitter->gain : 0.0f;
}

float Audio_GetEmitterPitch(int32_t index)
{
    const CAudioEmitter* emitter = Guarded(index);
    return emitter ? emitter->pitch : 1.0f;
}

void Audio_GetEmitterPosition(int32_t index, float out[3])
{
    const CAudioEmitter* emitter = Available(index);
    AL_Store3(out, emitter ? emitter->position[0] : 0.0f, emitter ? emitter->position[1] : 0.0f,
              emitter ? emitter->position[2] : 0.0f);
}

void Audio_GetEmitterVelocity(int32_t index, float out[3])
{
    const CAudioEmitter* emitter = Available(index);
    AL_Store3(out, emitter ? emitter->velocity[0] : 0.0f, emitter ? emitter->velocity[1] : 0.0f,
              emitter ? emitter->velocity[2] : 0.0f);
}

uint32_t Audio_GetEmitterListenerMask(int32_t index)
{
    const CAudioEmitter* emitter = Guarded(index);
    return emitter ? emitter->listenerMask : 1;
}

void Audio_SetEmitterListenerMask(int32_t index, uint32_t mask)
{
    if (CAudioEmitter* emitter = Guarded(index)) emitter->listenerMask = mask;
}

int32_t Audio_CountEmitters()
{
    int32_t count = 0;
    for (const std::unique_ptr<CAudioEmitter>& emitter : g_AudioEmitters) count += emitter ? 1 : 0;
    return count;
}

// ---- Positional play ------------------------------------------------------------------

int32_t Audio_PlaySoundAt(int32_t soundId, double x, double y, double z, double reference, double maximum,
                          double factor, int32_t loops, double priority)
{
    if (Audio_IsOff()) return -1;
    CSoundAsset* sound = PlayableSound(soundId);
    if (!sound) return 0;
    CAudioVoice* voice = Audio_AllocVoice(soundId, float(priority));
    if (!voice) return -1;
    TakeVoice(voice, soundId, loops, priority);
    const int32_t source = Audio_VoiceSource(*voice);
    ReportError("Error prior to playing sample\n");
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    ReportError("Error setting sample buffer\n");
    alSourcef(source, AL_MAX_DISTANCE, float(maximum));
    alSourcei(source, AL_DISTANCE_MODEL, Audio_FalloffModelToAL());
    ReportError("Error playing sample\n");
    alSourcef(source, AL_REFERENCE_DISTANCE, float(reference));
    alSourcef(source, AL_ROLLOFF_FACTOR, float(factor));
    alSource3f(source, AL_POSITION, float(x), float(y), float(z));
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    ReportError("Error updating sample position\n");
    Audio_StartVoice(sound, voice);
    return voice->voiceId;
}

int32_t Audio_PlaySound(int32_t index, int32_t soundId, int32_t loops, double priority)
{
    if (Audio_IsOff()) return -1;
    ReportErrorWith("Error prior to playing sample 2 %d\n", soundId);
    if (index < 0 || index >= int64_t(g_AudioEmitters.size())) return -1;
    CAudioEmitter* emitter = g_AudioEmitters[size_t(index)].get();
    if (!emitter || !emitter->active) {
        g_OutputConsole.Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", index);
        return -1;
    }
    CSoundAsset* sound = PlayableSound(soundId);
    if (!sound) return 0;
    CAudioVoice* voice = Audio_AllocVoice(soundId, float(priority));
    if (!voice) return -1;
    TakeVoice(voice, soundId, loops, priority);
    emitter->AddVoice(voice);
    ReportErrorWith("Error prior to playing sample %d\n", soundId);
    const int32_t source = Audio_VoiceSource(*voice);
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    alSourcef(source, AL_MAX_DISTANCE, emitter->maxDistance);
    alSourcei(source, AL_DISTANCE_MODEL, Audio_FalloffModelToAL());
    alSourcef(source, AL_GAIN, sound->gain * emitter->gain);
    alSourcef(source, AL_PITCH, emitter->pitch * sound->pitch);
    alSourcef(source, AL_REFERENCE_DISTANCE, emitter->referenceDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, emitter->falloffFactor);
    alSource3f(source, AL_POSITION, emitter->position[0], emitter->position[1], emitter->position[2]);
    alSource3f(source, AL_VELOCITY, emitter->velocity[0], emitter->velocity[1], emitter->velocity[2]);
    Audio_StartVoice(sound, voice);
    ReportErrorWith("Error playing sample %d\n", soundId);
    return voice->voiceId;
}

// ---- The tick --------------------------------------------------------------------------

void AudioEmitter_TickAll()
{
    for (const std::unique_ptr<CAudioEmitter>& owned : g_AudioEmitters) {
        CAudioEmitter* emitter = owned.get();
        if (!emitter || !emitter->active) continue;
        for (CAudioVoice*& slot : emitter->voices) {
            CAudioVoice* voice = slot;
            if (!voice) continue;
            const CSoundAsset* sound = voice->active ? Audio_GetSound(voice->soundId) : nullptr;
            int32_t state = 0;
            if (sound && !sound->IsOgg()) alGetSourcei(Audio_VoiceSource(*voice), AL_SOURCE_STATE, &state);
            if (sound && (sound->IsOgg() || state == AL_PLAYING || state == AL_PAUSED)) {
                const int32_t source = Audio_VoiceSource(*voice);
                alSource3f(source, AL_POSITION, emitter->position[0], emitter->position[1], emitter->position[2]);
                alSource3f(source, AL_VELOCITY, emitter->velocity[0], emitter->velocity[1], emitter->velocity[2]);
                ReportError("Error updating emitter\n");
                continue;
            }
            voice->active = false;
            voice->stopCountdown = 0;
            voice->stopped = false;
            voice->emitter = nullptr;
            slot = nullptr;
        }
    }
}

void Audio_FreeEmitters()
{
    g_AudioEmitters.clear();
}
