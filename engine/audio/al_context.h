// The audio library's context: the listener, the live sources, the free
// list of deleted sources and the buffers, bound to one output device. Each
// source, buffer, listener and context operation holds the recursive lock
// "ALC" for its whole run; the mixing thread holds it for one block, then one
// advance. The error code, the current context, the tick time and the last
// block stamp are atomics outside the lock. The context owns its records
// (not a buffer's bytes unless the buffer owns them), not its device.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/audio/al_enums.h"
#include "engine/core/mutex.h"

class ALCdevice_struct;
struct ALsource;

// A buffer of samples; also the node of the queue of the one source that
// queues it.
struct ALbuffer {
    ALbuffer* next = nullptr; // context's buffer list
    ALbuffer* prev = nullptr;
    ALbuffer* queueNext = nullptr; // queue of queuedOn
    ALbuffer* queuePrev = nullptr;
    ALsource* queuedOn = nullptr; // the source whose queue holds it, or none
    const uint8_t* data = nullptr; // the caller's bytes unless owned
    int32_t size = 0;              // bytes
    int32_t format = 0;
    int32_t frequency = 0;
    int32_t frameBytes = 0;
    int32_t frames = 0;
    uint32_t flags = 0; // kBufferOwnsData
    int32_t id = 0;
    char* label = nullptr; // String_Duplicate copy; null reads "test"
};
constexpr uint32_t kBufferOwnsData = 1;
const char* AL_BufferLabel(const ALbuffer& buffer);
// Frees the record, its label and the bytes it owns; unlinked by the caller.
void AL_FreeBuffer(ALbuffer* buffer);

struct ALsource {
    ALsource* next = nullptr; // live list, or the free list (next only)
    ALsource* prev = nullptr;
    ALbuffer* queueHead = nullptr;
    ALbuffer* queueTail = nullptr;
    int32_t buffersQueued = 0;
    int32_t buffersProcessed = 0;
    uint32_t listenerMask = 1;
    int32_t id = 0;
    int32_t state = AL_INITIAL;
    uint8_t justStarted = 0; // until the mixer's first block
    uint8_t directOutput = 0;
    float previousGains[10] = {}; // 9 output channels, then the pitch factor
    int64_t playStamp = 0;        // tick time of the frame alSourcePlay ran in
    int32_t delayedFrames = 0;    // frames mixed in a block the source started in
    float pitch = 1.0f;           // never below 0.001
    float appliedGain = 1.0f;     // the gain as of the last mixed block
    float gain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = 3.4028235e38f;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    uint8_t relative = 0;
    uint8_t looping = 0;
    int32_t distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    uint32_t playPosition = 0; // frames into the current buffer
    uint32_t pendingPosition = 0; // an offset set while not sounding: the next play starts there
    uint32_t fraction = 0;     // 1/16384 frame, below 16384
    float dopplerFactor = 1.0f;
    ALbuffer* current = nullptr;
    int32_t sourceType = AL_UNDETERMINED;
    // The Doppler ratio of the block being mixed; 1 until the first block,
    // so a source never mixed still advances at its pitch.
    float pitchFactor = 1.0f;
};

struct ALlistener {
    float position[3] = {};
    float velocity[3] = {};
    float up[3] = {0.0f, 1.0f, 0.0f};
    float at[3] = {0.0f, 0.0f, -1.0f};
    float gain = 1.0f;
};

struct ALCcontext_struct {
    int32_t distanceModel = AL_INVERSE_DISTANCE_CLAMPED; // stored only
    ALlistener listener;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    uint32_t listenerMask = 1; // stamped on each source alSourcePlay starts
    Mutex lock{"ALC"};
    ALsource* sourceHead = nullptr;
    ALsource* sourceTail = nullptr;
    int32_t nextSourceId = 1;
    ALsource* freeSources = nullptr; // most recently deleted first
    ALbuffer* bufferHead = nullptr;
    ALbuffer* bufferTail = nullptr;
    int32_t nextBufferId = 1;
    ALCdevice_struct* device = nullptr;
};

// A new context with the defaults, bound to device; frees nothing of it.
ALCcontext_struct* AudioContext_Create(ALCdevice_struct* device);
// Makes context (or none) current; true.
bool alcMakeContextCurrent(ALCcontext_struct* context);
ALCcontext_struct* alcGetCurrentContext();
// Frees the context with every source and buffer record (and the sample
// bytes of buffers that own theirs). The device must no longer mix it.
void alcDestroyContext(ALCcontext_struct* context);

// The process-wide error: each failing call overwrites it; alGetError
// answers it and clears it.
void AL_SetError(int32_t code);
int32_t alGetError();

// The current context with its lock held while the guard lives; context is
// null (and nothing held) when none is current.
class AL_CurrentContext {
public:
    AL_CurrentContext() : context(alcGetCurrentContext())
    {
        if (context) context->lock.Lock();
    }
    ~AL_CurrentContext()
    {
        if (context) context->lock.Unlock();
    }
    AL_CurrentContext(const AL_CurrentContext&) = delete;
    AL_CurrentContext& operator=(const AL_CurrentContext&) = delete;

    ALCcontext_struct* const context;
};

// The live source or buffer with that id, or none (linear walks; id 0
// names no buffer). Called with the context's lock held. The Require forms
// set AL_INVALID_NAME when there is none.
ALsource* AL_FindSource(ALCcontext_struct* context, int32_t id);
ALbuffer* AL_FindBuffer(ALCcontext_struct* context, int32_t id);
ALsource* AL_RequireSource(ALCcontext_struct* context, int32_t id);
ALbuffer* AL_RequireBuffer(ALCcontext_struct* context, int32_t id);
// False, setting AL_INVALID_VALUE, for a negative count or for items
// missing where a count or an answer needs them (n 1 for one answer).
bool AL_CheckArray(int32_t n, const void* items);
// target[0..2] = x, y, z.
void AL_Store3(float* target, float x, float y, float z);

// Context parameters and the listener.
void alDistanceModel(int32_t model);
void alContextListenerMask(uint32_t mask);
void alListener3f(int32_t param, float x, float y, float z);
void alListenerf(int32_t param, float value);
void alListenerfv(int32_t param, const float* values);

// The engine clock (microseconds) stored by the audio tick at the start of
// the frame; alSourcePlay stamps it on the source it starts.
int64_t AudioClock_TickTime();
void AudioClock_SetTickTime(int64_t time);
// The end of the last mixed block (the audio tick's first-tick time while
// no block has been mixed). SetLastBlockIfUnset stores only over 0.
int64_t AudioClock_LastBlock();
void AudioClock_SetLastBlock(int64_t time);
void AudioClock_SetLastBlockIfUnset(int64_t time);

#ifdef ENGINE_TESTING_HOOKS
// Both clocks back to 0.
void AudioClock_TestReset();
#endif
