#include "engine/audio/audio_voice.h"

#include "engine/audio/al_buffer.h"
#include "engine/audio/al_context.h"
#include "engine/audio/al_source.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_emitter.h"
#include "engine/audio/audio_group.h"
#include "engine/audio/audio_queue.h"
#include "engine/audio/audio_sound.h"
#include "engine/audio/ogg_audio.h"
#include "engine/audio/ogg_decode.h"
#include "engine/core/console.h"

uint32_t g_AudioDefaultListenerMask = 1;
std::vector<std::unique_ptr<CAudioVoice>> g_AudioVoices;

namespace {

int32_t g_NextVoiceId = AUDIO_FIRST_VOICE_ID + 1;

int32_t SourceState(const CAudioVoice& voice)
{
    int32_t state = 0;
    if (const int32_t source = Audio_VoiceSource(voice)) alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

void Unlink(CAudioVoice* voice)
{
    if (voice->emitter) voice->emitter->RemoveVoice(voice);
}

// Steps 1 to 3 of allocation: a voice that can be taken as it is.
CAudioVoice* FindFree(bool newIsStream)
{
    for (const std::unique_ptr<CAudioVoice>& owned : g_AudioVoices) {
        CAudioVoice* voice = owned.get();
        if (Audio_IsQueueId(voice->soundId)) {
            int32_t queued = 0;
            if (const int32_t source = Audio_VoiceSource(*voice)) alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
            if (queued > 0) continue;
        }
        if (!voice->active) return voice;
        if (!voice->playsAsStream) {
            const int32_t state = SourceState(*voice);
            if (state == AL_STOPPED || state == AL_INITIAL) {
                Audio_ResetVoice(voice);
                return voice;
            }
            continue;
        }
        if (voice->stopped && newIsStream && voice->stopCountdown == 0) {
            Unlink(voice);
            return voice;
        }
    }
    return nullptr;
}

// The lowest priority strictly below priority (the earliest of equals);
// stream voices only for a stream sound.
CAudioVoice* FindVictim(float priority, bool newIsStream)
{
    CAudioVoice* chosen = nullptr;
    for (const std::unique_ptr<CAudioVoice>& owned : g_AudioVoices) {
        CAudioVoice* voice = owned.get();
        if (voice->playsAsStream && !newIsStream) continue;
        if (!(voice->priority < priority)) continue;
        if (!chosen || voice->priority < chosen->priority) chosen = voice;
    }
    return chosen;
}

void ForVoicesOf(int32_t id, void (*action)(CAudioVoice*))
{
    if (id >= AUDIO_FIRST_VOICE_ID) {
        if (CAudioVoice* voice = Audio_FindVoice(id)) action(voice);
        return;
    }
    for (const std::unique_ptr<CAudioVoice>& voice : g_AudioVoices) {
        if (voice->soundId == id) action(voice.get());
    }
}

void SoftStop(CAudioVoice* voice)
{
    Audio_StopVoice(voice, false);
}

} // namespace

CAudioVoice::CAudioVoice() : listenerMask(g_AudioDefaultListenerMask) {}

bool Audio_IsOff()
{
    return g_AudioSwitches.noAudio || !g_AudioSwitches.available;
}

int32_t Audio_VoiceSource(const CAudioVoice& voice)
{
    if (voice.sourceIndex < 0 || voice.sourceIndex >= g_AudioSources.count || !g_AudioSources.ids) return 0;
    return g_AudioSources.ids[voice.sourceIndex];
}

int32_t Audio_TakeVoiceId()
{
    return g_NextVoiceId++;
}

bool Audio_SoundGroupLoaded(int32_t soundId, const CSoundAsset& sound)
{
    if (AudioGroup_IsLoaded(sound.audioGroup)) return true;
    g_OutputConsole.Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound.audioGroup);
    return false;
}

// ---- Finding and starting ------------------------------------------------------------

CAudioVoice* Audio_AllocVoice(int32_t soundId, float priority)
{
    if (g_AudioSwitches.noAudio) return nullptr;
    const size_t count = g_AudioVoices.size();
    const CSoundAsset* sound = Audio_GetSound(soundId);
    const bool isStream = sound && sound->IsOgg();
    if (Audio_IsQueueId(soundId)) {
        if (CAudioVoice* voice = Audio_FindQueueVoice(soundId)) return voice;
    }
    if (CAudioVoice* voice = FindFree(isStream)) return voice;
    if (int64_t(count) < g_AudioSources.voiceLimit) {
        auto voice = std::make_unique<CAudioVoice>();
        voice->sourceIndex = int32_t(count);
        g_AudioVoices.push_back(std::move(voice));
        return g_AudioVoices.back().get();
    }
    CAudioVoice* victim = FindVictim(priority, isStream);
    if (victim) Audio_StopVoice(victim, true);
    return victim;
}

int32_t Audio_PlaySoundSimple(int32_t soundId, double priority, int32_t loops)
{
    if (Audio_IsOff()) return -1;
    CSoundAsset* sound = Audio_GetSound(soundId);
    if (!sound) {
        g_OutputConsole.Output("Error: no sound exists for soundid %d\n", soundId);
        return 0;
    }
    if (!Audio_SoundGroupLoaded(soundId, *sound)) return -1;
    CAudioVoice* voice = Audio_AllocVoice(soundId, float(priority));
    if (!voice) return -1;
    const int32_t source = Audio_VoiceSource(*voice);
    if (Audio_IsQueueId(soundId) && SourceState(*voice) == AL_PLAYING) return -1;
    if (alGetError() != AL_NO_ERROR) g_OutputConsole.Output("Error before playing sample %d\n", soundId);
    voice->voiceId = Audio_TakeVoiceId();
    voice->soundId = soundId;
    voice->gain = 1.0f;
    voice->rampEndTime = 0;
    voice->listenerMask = g_AudioDefaultListenerMask;
    voice->loop = loops > 0;
    voice->priority = float(priority);
    alSourcef(source, AL_MAX_DISTANCE, 100000.0f);
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    alSourcei(source, AL_SOURCE_RELATIVE, 1);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    Audio_StartVoice(sound, voice);
    if (alGetError() != AL_NO_ERROR) g_OutputConsole.Output("Error playing simple sound %d\n", soundId);
    return voice->voiceId;
}

bool Audio_StartVoice(CSoundAsset* sound, CAudioVoice* voice)
{
    if (g_AudioSwitches.noAudio) return false;
    const int32_t source = Audio_VoiceSource(*voice);
    bool started = false;
    if (sound->isPlayQueue) {
        alSourcePlay(source);
        started = true;
    } else if (sound->IsOgg()) {
        if (sound->streamed && !sound->streamPath) Ogg_ResolveStreamPath(sound);
        started = g_OggAudio.PlayVoice(voice->sourceIndex, sound, voice->loop, sound->trackStart,
                                       voice->listenerMask, -1) != -1;
    } else if (sound->libraryBuffer > 0) {
        alSourcei(source, AL_BUFFER, sound->libraryBuffer);
        alBufferLabel(sound->libraryBuffer, sound->fileName);
        if (alGetError() != AL_NO_ERROR) g_OutputConsole.Output("Error setting sample buffer\n");
        alSourcei(source, AL_LOOPING, voice->loop ? 1 : 0);
        if (sound->trackStart > 0.0f) {
            alSourcef(source, AL_SEC_OFFSET, sound->trackStart);
            Audio_CheckError("set track position offset failed");
        }
        alContextListenerMask(voice->listenerMask);
        alSourcePlay(source);
        started = true;
    }
    if (started) {
        voice->stopped = false;
        voice->playsAsStream = sound->IsOgg();
        voice->active = true;
    } else {
        Unlink(voice);
    }
    return started;
}

CAudioVoice* Audio_FindVoice(int32_t voiceId)
{
    for (const std::unique_ptr<CAudioVoice>& voice : g_AudioVoices) {
        if (voice->active && voice->stopCountdown == 0 && voice->voiceId == voiceId) return voice.get();
    }
    return nullptr;
}

CAudioVoice* Audio_FindQueueVoice(int32_t soundId)
{
    for (const std::unique_ptr<CAudioVoice>& voice : g_AudioVoices) {
        if (voice->stopCountdown == 0 && voice->soundId == soundId) return voice.get();
    }
    return nullptr;
}

// ---- Stopping, pause -------------------------------------------------------------------

void Audio_StopVoice(CAudioVoice* voice, bool immediate)
{
    if (g_AudioSwitches.noAudio || !voice) return;
    if (!voice->active && !Audio_IsQueueId(voice->soundId)) return;
    const int32_t source = Audio_VoiceSource(*voice);
    if (immediate) {
        voice->stopped = true;
        if (voice->playsAsStream) {
            g_OggAudio.StopVoice(voice->sourceIndex);
            return;
        }
        alSourceStop(source);
        if (const int32_t error = alGetError()) {
            g_OutputConsole.Output("Error stopping sound %d error code %d\n", voice->soundId, error);
        }
        Audio_ResetVoice(voice);
        return;
    }
    if (voice->stopCountdown != 0) return;
    voice->stopCountdown = 1;
    voice->gain = 0.0f;
    voice->priority = kSoftStopPriority;
    alSourcef(source, AL_GAIN, 0.0f);
}

void Audio_ResetVoice(CAudioVoice* voice)
{
    voice->active = false;
    voice->stopCountdown = 0;
    voice->stopped = false;
    Unlink(voice);
    // Only a queue's voice has queue buffers to give back.
    if (Audio_IsQueueId(voice->soundId)) Audio_ReleaseQueueBuffers(voice, voice->soundId, true);
    if (const int32_t source = Audio_VoiceSource(*voice)) alSourcei(source, AL_BUFFER, 0);
}

void Audio_StopSound(int32_t id)
{
    if (Audio_IsOff()) return;
    if (id >= AUDIO_FIRST_VOICE_ID) {
        SoftStop(Audio_FindVoice(id));
        return;
    }
    for (const std::unique_ptr<CAudioVoice>& voice : g_AudioVoices) {
        if (voice->soundId == id && !voice->stopped) SoftStop(voice.get());
    }
}

void Audio_StopAll(bool immediate)
{
    if (Audio_IsOff()) return;
    for (const std::unique_ptr<CAudioVoice>& voice : g_AudioVoices) Audio_StopVoice(voice.get(), immediate);
}

void Audio_StopGroup(int32_t group)
{
    if (Audio_IsOff()) return;
    for (const std::unique_ptr<CAudioVoice>& voice : g_AudioVoices) {
        if (!voice->active) continue;
        const CSoundAsset* sound = Audio_GetSound(voice->soundId);
        if (sound && sound->audioGroup == group) SoftStop(voice.get());
    }
}

void Audio_PauseVoice(CAudioVoice* voice)
{
    if (g_AudioSwitches.noAudio || !voice || !voice->active || !Audio_GetSound(voice->soundId)) return;
    if (voice->playsAsStream) {
        g_OggAudio.PauseVoice(voice->sourceIndex);
        return;
    }
    if (SourceState(*voice) != AL_PLAYING) return;
    alSourcePause(Audio_VoiceSource(*voice));
    if (const int32_t error = alGetError()) {
        g_OutputConsole.Output("Error pausing sound %d error code %d\n", voice->soundId, error);
    }
}

void Audio_ResumeVoice(CAudioVoice* voice)
{
    if (g_AudioSwitches.noAudio || !voice || !voice->active || !Audio_GetSound(voice->soundId)) return;
    if (voice->playsAsStream) {
        g_OggAudio.ResumeVoice(voice->sourceIndex);
        return;
    }
    if (SourceState(*voice) != AL_PAUSED) return;
    alContextListenerMask(voice->listenerMask);
    alSourcePlay(Audio_VoiceSource(*voice));
    if (const int32_t error = alGetError()) {
        g_OutputConsole.Output("Error resuming sound %d error code %d\n", voice->soundId, error);
    }
}

void Audio_PauseSound(int32_t id)
{
    if (!Audio_IsOff()) ForVoicesOf(id, Audio_PauseVoice);
}

void Audio_ResumeSound(int32_t id)
{
    if (!Audio_IsOff()) ForVoicesOf(id, Audio_ResumeVoice);
}

void Audio_PauseAll()
{
    if (Audio_IsOff()) return;
    for (const std::unique_ptr<CAudioVoice>& voice : g_AudioVoices) {
        if (voice->active) Audio_PauseVoice(voice.get());
    }
}

void Audio_ResumeAll()
{
    if (Audio_IsOff()) return;
    for (const std::unique_ptr<CAudioVoice>& voice : g_AudioVoices) {
        if (voice->active) Audio_ResumeVoice(voice.get());
    }
}

// ---- Queries ------------------------------------------------------------------------------

bool Audio_IsVoicePlaying(const CAudioVoice* voice)
{
    if (!voice || !voice->active) return false;
    const CSoundAsset* sound = Audio_GetSound(voice->soundId);
    if (!sound) return false;
    if (sound->IsOgg()) return true;
    const int32_t state = SourceState(*voice);
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool Audio_IsVoicePaused(const CAudioVoice* voice)
{
    return voice && voice->active && SourceState(*voice) == AL_PAUSED;
}

bool Audio_IsPlaying(int32_t id)
{
    if (Audio_IsOff()) return false;
    if (id >= AUDIO_FIRST_VOICE_ID) return Audio_IsVoicePlaying(Audio_FindVoice(id));
    for (const std::unique_ptr<CAudioVoice>& voice : g_AudioVoices) {
        if (voice->soundId == id && voice->stopCountdown == 0 && Audio_IsVoicePlaying(voice.get())) return true;
    }
    return false;
}

bool Audio_IsPaused(int32_t id)
{
    if (Audio_IsOff()) return false;
    if (id >= AUDIO_FIRST_VOICE_ID) return Audio_IsVoicePaused(Audio_FindVoice(id));
    for (const std::unique_ptr<CAudioVoice>& voice : g_AudioVoices) {
        if (voice->soundId == id && Audio_IsVoicePaused(voice.get())) return true;
    }
    return false;
}

// ---- The tick ---------------------------------------------------------------------------------

void Audio_TickVoices()
{
    const int64_t now = AudioClock_TickTime();
    const size_t count = g_AudioVoices.size();
    for (size_t i = 0; i < count && i < g_AudioVoices.size(); ++i) {
        CAudioVoice* voice = g_AudioVoices[i].get();
        if (!voice->active) continue;
        if (voice->stopCountdown != 0) {
            ++voice->stopCountdown;
            if (voice->stopCountdown > 3) {
                voice->stopCountdown = 0;
            } else if (voice->stopCountdown == 3) {
                Audio_StopVoice(voice, true);
            }
            continue;
        }
        if (voice->rampEndTime != 0) {
            Audio_StepRamp(&voice->gain, voice->rampStart, voice->rampTarget, voice->rampStartTime,
                           &voice->rampEndTime, now);
        }
        const int32_t source = Audio_VoiceSource(*voice);
        if (!source) continue;
        float gain = voice->gain * Audio_SoundGainFactor(voice->soundId);
        if (voice->emitter) gain *= voice->emitter->gain;
        alSourcef(source, AL_GAIN, gain);
    }
}

void Audio_FreeVoices()
{
    g_AudioVoices.clear();
}

#ifdef ENGINE_TESTING_HOOKS
void Audio_TestResetVoiceIds()
{
    g_NextVoiceId = AUDIO_FIRST_VOICE_ID + 1;
}
#endif
