// Emitters: points in the game world with their own gain, pitch, falloff and
// listener mask; voices played on one follow its position every tick, and
// the tick releases those that have finished. Sounds can also be played at a
// fixed position without one. The table grows 8 slots at a time; a freed
// emitter stays in its slot, inactive, and is reset when the slot is taken
// again. The table owns its records, never the voices in their lists. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CAudioVoice;

class CAudioEmitter {
public:
    // Every field to its default, the voice list emptied (the voices are
    // not touched), the mask the current default listener mask.
    void Reset();
    // The voice plays on this emitter, with its mask; first free list slot.
    void AddVoice(CAudioVoice* voice);
    // Empties the slot holding voice and clears its emitter; a voice not in
    // the list keeps its link.
    void RemoveVoice(CAudioVoice* voice);

    float position[3] = {};
    float velocity[3] = {};
    bool active = false;
    float referenceDistance = 100.0f;
    float maxDistance = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    std::vector<CAudioVoice*> voices; // empty entries allowed
};

extern std::vector<std::unique_ptr<CAudioEmitter>> g_AudioEmitters;

// The emitter in that slot, or null for a bad index or an empty slot.
CAudioEmitter* Audio_GetEmitter(int32_t index);

int32_t Audio_CreateEmitter();
void Audio_FreeEmitter(int32_t index);
bool Audio_EmitterExists(int32_t index);
void Audio_SetEmitterPosition(int32_t index, float x, float y, float z);
void Audio_SetEmitterVelocity(int32_t index, float vx, float vy, float vz);
void Audio_SetEmitterGain(int32_t index, float gain);
void Audio_SetEmitterPitch(int32_t index, float pitch);
void Audio_SetEmitterFalloff(int32_t index, float reference, float maximum, float factor);
float Audio_GetEmitterGain(int32_t index);
float Audio_GetEmitterPitch(int32_t index);
void Audio_GetEmitterPosition(int32_t index, float out[3]);
void Audio_GetEmitterVelocity(int32_t index, float out[3]);
uint32_t Audio_GetEmitterListenerMask(int32_t index);
void Audio_SetEmitterListenerMask(int32_t index, uint32_t mask);
// Non-empty slots, active or not.
int32_t Audio_CountEmitters();

// audio_play_sound_at: a voice at a fixed position; -1 while audio is off or
// without a voice, 0 for no such sound or a group not loaded.
int32_t Audio_PlaySoundAt(int32_t soundId, double x, double y, double z, double reference, double maximum,
                          double factor, int32_t loops, double priority);
// audio_play_sound_on: a voice on an emitter; -1 while audio is off, for a
// bad or inactive emitter or without a voice; 0 as above.
int32_t Audio_PlaySound(int32_t emitter, int32_t soundId, int32_t loops, double priority);

// The audio tick's emitter pass.
void AudioEmitter_TickAll();
// Forgets every emitter (voices must not point at them any more).
void Audio_FreeEmitters();
