// The audio library's source operations (OpenAL 1.1 names), each on the
// current context under its lock, nothing without one. Setters given an
// unmatched id do nothing; queries set AL_INVALID_NAME; refused values set
// the error and change nothing. A deleted source waits on the free list with
// its properties for the next alGenSources, its queue and buffer emptied.
// Offsets are not bounded here: the mixer reads only inside the buffer. Any
// thread (the main thread and the stream threads call them).
#pragma once

#include <cstdint>

struct ALbuffer;
struct ALCcontext_struct;
struct ALsource;

void alGenSources(int32_t n, int32_t* ids);
void alDeleteSources(int32_t n, const int32_t* ids);

void alSourcef(int32_t id, int32_t param, float value);
void alSource3f(int32_t id, int32_t param, float x, float y, float z);
void alSourcei(int32_t id, int32_t param, int32_t value);
void alGetSourcef(int32_t id, int32_t param, float* value);
void alGetSourcei(int32_t id, int32_t param, int32_t* value);

// The play family takes an existing id; an unmatched one sets
// AL_INVALID_NAME and changes nothing.
void alSourcePlay(int32_t id);
void alSourcePause(int32_t id);
void alSourceStop(int32_t id);
// Appends each buffer named (0, unmatched ids and buffers already in a
// queue are skipped; the last sets AL_INVALID_VALUE).
void alSourceQueueBuffers(int32_t id, int32_t n, const int32_t* bufferIds);
// Removes the n oldest processed buffers, writing their ids; fewer than n
// processed: AL_INVALID_VALUE and none removed.
void alSourceUnqueueBuffers(int32_t id, int32_t n, int32_t* bufferIds);
void alSourceListenerMask(int32_t id, uint32_t mask);

// With the lock held: every source that queues buffer or plays it loses it
// (a playing or paused one stops), so a deleted buffer is never read.
void AL_DetachBuffer(ALCcontext_struct* context, ALbuffer* buffer);
