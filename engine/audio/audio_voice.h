// Voices: one playing instance of a sound each. Voice i always owns library
// source i (g_AudioSources.ids), so the voice limit is the source count; the
// table only grows, by appending, until Audio_SetChannelCount empties it.
// A voice is found for a new sound by reuse of a free or finished one, by
// growth, or by stealing the lowest priority below the new one (a voice in
// a soft stop has the lowest of all). The soft stop mutes at once and the
// tick hard-stops it two ticks later. Voice ids count up from 400001 and are
// never reused. The table owns its records. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CAudioEmitter;
class CSoundAsset;

class CAudioVoice {
public:
    CAudioVoice();

    bool loop = false;
    bool active = false;       // started and not yet reset
    int32_t stopCountdown = 0; // 1, 2, 3 while a soft stop runs
    bool playsAsStream = false;
    bool stopped = false; // a hard stop was issued
    int32_t sourceIndex = -1;
    int32_t voiceId = 0;
    int32_t soundId = 0;
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    int32_t syncGroup = -1;
    uint32_t listenerMask; // the default listener mask when made
    float rampStart = 0.0f;
    float rampTarget = 0.0f;
    int64_t rampStartTime = 0;
    int64_t rampEndTime = 0; // 0: no ramp
    CAudioEmitter* emitter = nullptr;
};

// The priority of a voice in a soft stop: below every other.
constexpr float kSoftStopPriority = -1000000000.0f;

// The listener mask new voices get (1 at start).
extern uint32_t g_AudioDefaultListenerMask;

// The voice table: position i uses source i.
extern std::vector<std::unique_ptr<CAudioVoice>> g_AudioVoices;

// The command-line switch or a clear audio-available flag.
bool Audio_IsOff();
// The library source of a voice, 0 when it has none.
int32_t Audio_VoiceSource(const CAudioVoice& voice);
// The next voice id (then counted on).
int32_t Audio_TakeVoiceId();
// Logs "%s: Audio Group %d is not loaded\n" and answers false when the
// sound's group is not loaded.
bool Audio_SoundGroupLoaded(int32_t soundId, const CSoundAsset& sound);

// ---- Finding and starting ---------------------------------------------------------

CAudioVoice* Audio_AllocVoice(int32_t soundId, float priority);
// audio_play_sound: the new voice id; -1 while audio is off, when the group
// is not loaded or no voice can be had; 0 for no such sound.
int32_t Audio_PlaySoundSimple(int32_t soundId, double priority, int32_t loops);
bool Audio_StartVoice(CSoundAsset* sound, CAudioVoice* voice);
// The active voice with that id and no stop running, or null.
CAudioVoice* Audio_FindVoice(int32_t voiceId);
// The first voice of that sound id with no stop running, active or not.
CAudioVoice* Audio_FindQueueVoice(int32_t soundId);

// ---- Stopping, pause ------------------------------------------------------------------

void Audio_StopVoice(CAudioVoice* voice, bool immediate);
void Audio_ResetVoice(CAudioVoice* voice);
void Audio_StopSound(int32_t id);
void Audio_StopAll(bool immediate);
void Audio_StopGroup(int32_t group);
void Audio_PauseVoice(CAudioVoice* voice);
void Audio_ResumeVoice(CAudioVoice* voice);
void Audio_PauseSound(int32_t id);
void Audio_ResumeSound(int32_t id);
void Audio_PauseAll();
void Audio_ResumeAll();

// ---- Queries ----------------------------------------------------------------------------

bool Audio_IsVoicePlaying(const CAudioVoice* voice);
bool Audio_IsVoicePaused(const CAudioVoice* voice);
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);

// ---- Gain, pitch, length, position, masks (audio_voice_params.cpp) --------------------------

void Audio_SetSoundGain(int32_t id, float gain, int32_t milliseconds);
void Audio_SetVoiceGain(CAudioVoice* voice, float gain, int32_t milliseconds);
void Audio_ApplyVoiceGain(CAudioVoice* voice);
void Audio_ApplySoundGain(int32_t soundId);
float Audio_SoundGainFactor(int32_t id);
float Audio_GetSoundGain(int32_t id);
void Audio_SetGroupGain(int32_t group, float gain, int32_t milliseconds);
void Audio_SetSoundPitch(int32_t id, float pitch);
float Audio_GetSoundPitch(int32_t id);
float Audio_GetSoundLength(int32_t id);
float Audio_GetTrackPosition(int32_t id);
void Audio_SetTrackPosition(int32_t id, float seconds);
uint32_t Audio_GetSoundListenerMask(int32_t voiceId);
void Audio_SetSoundListenerMask(int32_t voiceId, uint32_t mask);

// The audio tick's voice pass: soft-stop countdowns, gain ramps and the
// gain of each active voice's source.
void Audio_TickVoices();
// Forgets every voice; the id counter goes on.
void Audio_FreeVoices();

#ifdef ENGINE_TESTING_HOOKS
// The next voice id is 400001 again, as in a fresh process.
void Audio_TestResetVoiceIds();
#endif
