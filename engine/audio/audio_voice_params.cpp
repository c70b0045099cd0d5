// Gain, pitch, length, track position and listener masks of sounds and
// voices (audio_voice.h).
#include <cmath>

#include "engine/audio/al_buffer.h"
#include "engine/audio/al_context.h"
#include "engine/audio/al_source.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_emitter.h"
#include "engine/audio/audio_group.h"
#include "engine/audio/audio_sound.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/ogg_audio.h"
#include "engine/audio/ogg_decode.h"
#include "engine/core/console.h"
#include "engine/core/timing.h"

namespace {

constexpr float kMinPitch = 0.0039f;
constexpr float kMaxPitch = 256.0f;

bool Differs(float a, float b)
{
    return !(a == b); // a NaN differs from everything
}

// now + milliseconds, in 64 bits (the product of 32 bits would overflow
// past about 35.8 minutes).
int64_t RampEnd(int64_t now, int32_t milliseconds)
{
    return now + int64_t(milliseconds) * 1000;
}

// A sound's or a voice's gain: a timed change starts a ramp from the current
// gain; an immediate one that changes something sets the gain and ends any
// ramp (true: the sources need the new gain).
template <typename Holder>
bool ChangeGain(Holder& holder, float gain, int32_t milliseconds)
{
    if (milliseconds != 0) {
        holder.rampStart = holder.gain;
        holder.rampTarget = gain;
        holder.rampStartTime = Timing_Time();
        holder.rampEndTime = RampEnd(holder.rampStartTime, milliseconds);
        return false;
    }
    if (!Differs(gain, holder.gain) && holder.rampEndTime == 0) return false;
    holder.gain = gain;
    holder.rampEndTime = 0;
    return true;
}

bool CanTakeGain(const CAudioVoice& voice)
{
    return voice.active && voice.stopCountdown == 0 && Audio_VoiceSource(voice) != 0;
}

float EmitterGain(const CAudioVoice& voice)
{
    return voice.emitter ? voice.emitter->gain : 1.0f;
}

float StreamPosition(const CAudioVoice& voice, CSoundAsset* sound)
{
    if (voice.stopped) return 0.0f;
    if (sound->sampleRate <= 0) g_OggAudio.GetSoundInfo(sound);
    const int32_t source = Audio_VoiceSource(voice);
    int32_t sample = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &sample);
    Audio_CheckError("Audio_GetTrackPos");
    const SOggChannel* channel = g_OggAudio.FindChannel(voice.sourceIndex, -1);
    if (!channel || sound->sampleRate <= 0 || sound->channels <= 0) return 0.0f;
    int32_t processed = 0;
    alGetSourcei(channel->source, AL_BUFFERS_PROCESSED, &processed);
    const int64_t samplesPerBuffer = 16384 / (int64_t(sound->channels) * 2);
    const int64_t samples = samplesPerBuffer * (int64_t(channel->processedBuffers) + processed) + sample;
    return float(double(samples) / sound->sampleRate) + channel->seekSeconds;
}

} // namespace

// ---- Gain -----------------------------------------------------------------------------

void Audio_SetSoundGain(int32_t id, float gain, int32_t milliseconds)
{
    if (Audio_IsOff()) return;
    if (gain < 0.0f) gain = 0.0f;
    if (id >= AUDIO_FIRST_VOICE_ID) {
        if (CAudioVoice* voice = Audio_FindVoice(id)) Audio_SetVoiceGain(voice, gain, milliseconds);
        return;
    }
    CSoundAsset* sound = Audio_GetSound(id);
    if (sound && ChangeGain(*sound, gain, milliseconds)) Audio_ApplySoundGain(id);
}

void Audio_SetVoiceGain(CAudioVoice* voice, float gain, int32_t milliseconds)
{
    if (g_AudioSwitches.noAudio) return;
    if (gain < 0.0f) gain = 0.0f;
    if (ChangeGain(*voice, gain, milliseconds)) Audio_ApplyVoiceGain(voice);
}

void Audio_ApplyVoiceGain(CAudioVoice* voice)
{
    if (!CanTakeGain(*voice)) return;
    alSourcef(Audio_VoiceSource(*voice), AL_GAIN,
              Audio_SoundGainFactor(voice->soundId) * voice->gain * EmitterGain(*voice));
}

void Audio_ApplySoundGain(int32_t soundId)
{
    const CSoundAsset* sound = Audio_GetSound(soundId);
    const float soundGain = sound ? sound->gain : 1.0f;
    for (const std::unique_ptr<CAudioVoice>& voice : g_AudioVoices) {
        if (voice->soundId != soundId || !CanTakeGain(*voice)) continue;
        alSourcef(Audio_VoiceSource(*voice), AL_GAIN, voice->gain * soundGain * EmitterGain(*voice));
    }
}

float Audio_SoundGainFactor(int32_t id)
{
    if (g_AudioSwitches.noAudio) return 1.0f;
    const CSoundAsset* sound = Audio_GetSound(id);
    return sound ? sound->gain : 1.0f;
}

float Audio_GetSoundGain(int32_t id)
{
    if (!g_AudioSwitches.available) return 0.0f;
    if (id < AUDIO_FIRST_VOICE_ID) {
        const CSoundAsset* sound = Audio_GetSound(id);
        return sound ? sound->gain : 0.0f;
    }
    const CAudioVoice* voice = Audio_FindVoice(id);
    return voice ? voice->gain : 0.0f;
}

void Audio_SetGroupGain(int32_t group, float gain, int32_t milliseconds)
{
    for (size_t i = 0; i < g_AudioSounds.size(); ++i) {
        if (g_AudioSounds[i] && g_AudioSounds[i]->audioGroup == group) {
            Audio_SetSoundGain(int32_t(i), gain, milliseconds);
        }
    }
}

// ---- Pitch ------------------------------------------------------------------------------

void Audio_SetSoundPitch(int32_t id, float pitch)
{
    if (Audio_IsOff()) return;
    if (!(pitch >= kMinPitch)) pitch = kMinPitch; // NaN too
    if (pitch > kMaxPitch) pitch = kMaxPitch;
    if (id >= AUDIO_FIRST_VOICE_ID) {
        CAudioVoice* voice = Audio_FindVoice(id);
        if (!voice) return;
        voice->pitch = pitch;
        if (const int32_t source = Audio_VoiceSource(*voice)) alSourcef(source, AL_PITCH, pitch);
        return;
    }
    if (CSoundAsset* sound = Audio_GetSound(id)) sound->pitch = pitch;
    for (const std::unique_ptr<CAudioVoice>& voice : g_AudioVoices) {
        if (voice->soundId != id || !CanTakeGain(*voice)) continue;
        const float emitterPitch = voice->emitter ? voice->emitter->pitch : 1.0f;
        alSourcef(Audio_VoiceSource(*voice), AL_PITCH, pitch * emitterPitch);
    }
}

float Audio_GetSoundPitch(int32_t id)
{
    if (!g_AudioSwitches.available) return 1.0f;
    if (id < AUDIO_FIRST_VOICE_ID) {
        const CSoundAsset* sound = Audio_GetSound(id);
        return sound ? sound->pitch : 1.0f;
    }
    const CAudioVoice* voice = Audio_FindVoice(id);
    return voice ? voice->pitch : 1.0f;
}

// ---- Length and position ------------------------------------------------------------------

float Audio_GetSoundLength(int32_t id)
{
    if (Audio_IsOff()) return -1.0f;
    CSoundAsset* sound = nullptr;
    if (id < AUDIO_FIRST_VOICE_ID) {
        sound = Audio_GetSound(id);
    } else if (const CAudioVoice* voice = Audio_FindVoice(id)) {
        sound = Audio_GetSound(voice->soundId);
    }
    // A sound of a group being loaded is being written by the load thread.
    if (!sound || AudioGroup_IsLoading(sound->audioGroup)) return -1.0f;
    if (sound->length > 0.0f) return sound->length;
    if (sound->IsOgg()) {
        g_OggAudio.GetSoundInfo(sound);
        return sound->length;
    }
    if (sound->libraryBuffer <= 0) return sound->length;
    int32_t size = 0, bits = 0, channels = 0, frequency = 0;
    alGetBufferi(sound->libraryBuffer, AL_SIZE, &size);
    alGetBufferi(sound->libraryBuffer, AL_BITS, &bits);
    alGetBufferi(sound->libraryBuffer, AL_CHANNELS, &channels);
    alGetBufferi(sound->libraryBuffer, AL_FREQUENCY, &frequency);
    if (alGetError() != AL_NO_ERROR) return -1.0f;
    // A buffer never filled has no format to divide by.
    if (channels <= 0 || bits < 8 || frequency <= 0) return sound->length;
    const uint32_t frames = uint32_t(size) / uint32_t(channels) / (uint32_t(bits) / 8);
    sound->length = float(frames) / float(frequency);
    return sound->length;
}

float Audio_GetTrackPosition(int32_t id)
{
    CAudioVoice* voice = nullptr;
    if (id >= AUDIO_FIRST_VOICE_ID) {
        voice = Audio_FindVoice(id);
    } else if (Audio_IsQueueId(id)) {
        voice = Audio_FindQueueVoice(id);
    } else if (id >= 0) {
        if (const CSoundAsset* sound = Audio_GetSound(id)) return sound->trackStart;
    }
    CSoundAsset* sound = voice ? Audio_GetSound(voice->soundId) : nullptr;
    if (!sound) return 0.0f;
    if (!sound->IsOgg()) {
        float seconds = 0.0f;
        alGetSourcef(Audio_VoiceSource(*voice), AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    const float position = StreamPosition(*voice, sound);
    if (!(position > sound->length)) return position;
    // A length not known cannot wrap or cap the position.
    if (sound->length <= 0.0f) return position;
    return voice->loop ? std::fmod(position, sound->length) : sound->length;
}

void Audio_SetTrackPosition(int32_t id, float seconds)
{
    if (seconds < 0.0f) seconds = 0.0f;
    if (id >= AUDIO_FIRST_VOICE_ID) {
        CAudioVoice* voice = Audio_FindVoice(id);
        const CSoundAsset* sound = voice ? Audio_GetSound(voice->soundId) : nullptr;
        if (!sound) return;
        if (sound->IsOgg()) {
            g_OggAudio.SetVoicePosition(voice->sourceIndex, seconds);
        } else if (Audio_IsVoicePlaying(voice)) {
            alSourcef(Audio_VoiceSource(*voice), AL_SEC_OFFSET, seconds);
            Audio_CheckError("Set track position failed");
        }
        return;
    }
    if (Audio_IsQueueId(id)) {
        g_OutputConsole.Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    if (id < 0) return;
    CSoundAsset* sound = Audio_GetSound(id);
    if (sound && seconds >= 0.0f && seconds < Audio_GetSoundLength(id)) sound->trackStart = seconds;
}

// ---- Listener masks -----------------------------------------------------------------------

uint32_t Audio_GetSoundListenerMask(int32_t voiceId)
{
    if (Audio_IsOff() || voiceId < AUDIO_FIRST_VOICE_ID) return 1;
    const CAudioVoice* voice = Audio_FindVoice(voiceId);
    return voice ? voice->listenerMask : 1;
}

void Audio_SetSoundListenerMask(int32_t voiceId, uint32_t mask)
{
    if (Audio_IsOff() || voiceId < AUDIO_FIRST_VOICE_ID) return;
    CAudioVoice* voice = Audio_FindVoice(voiceId);
    if (!voice) return;
    voice->listenerMask = mask;
    if (const int32_t source = Audio_VoiceSource(*voice)) alSourceListenerMask(source, mask);
}
