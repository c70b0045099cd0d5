// Voices: one playing instance of a sound each. Voice i always owns library
// source i (Audio_SourceIds), so the voice limit is the source count; the
// table only grows, by appending, until Audio_SetChannelCount empties it.
// The table owns its records. The voice operations (starting, stealing,
// stops, ramps, the per-frame voice pass) are not built yet: each reports
// once that it is not built and does nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CAudioEmitter;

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

// The listener mask new voices get (1 at start).
extern uint32_t g_AudioDefaultListenerMask;

// The voice table: position i uses source i.
extern std::vector<std::unique_ptr<CAudioVoice>> g_AudioVoices;

// Stops every voice (at once, or by the soft stop).
void Audio_StopAll(bool immediate);
// The audio tick's voice pass: soft-stop countdowns, gain ramps and the
// gain of each active voice's source.
void Audio_TickVoices();
