// The audio library's buffer operations (OpenAL 1.1 names) and the two
// makers of buffers from PCM bytes and from a RIFF/WAVE image. A buffer
// refers to the caller's bytes, which must outlive it, unless
// alBufferOwnsData hands them over (then deleting the buffer frees them with
// the memory manager). Deleting a buffer first takes it from every source
// that queues or plays it. Each operation works on the current context under
// its lock and does nothing without one; the two makers answer 0 on any
// failure and leave no buffer behind. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

void alGenBuffers(int32_t n, int32_t* ids);
void alDeleteBuffers(int32_t n, const int32_t* ids);
// Mono and stereo formats only (AudioFormat_IsBufferFormat); size a
// positive multiple of the frame; frequency 1..384000.
void alBufferData(int32_t id, int32_t format, const void* data, int32_t size, int32_t frequency);
void alGetBufferi(int32_t id, int32_t param, int32_t* value);
bool alIsBuffer(int32_t id);
// The label becomes a copy of text (the debug overlay shows it).
void alBufferLabel(int32_t id, const char* text);
void alBufferOwnsData(int32_t id);

// A buffer over data (1 or 2 channels of 8- or 16-bit samples); 0 when the
// layout, size or rate is refused.
int32_t AudioBuffer_FromPCM(const void* data, int32_t size, int32_t channels, int32_t bitsPerSample,
                            int32_t frequency);
// A buffer over the "data" chunk of a PCM RIFF/WAVE image; 0 when the image
// is not a usable one. Every read stays inside the image.
int32_t AudioBuffer_FromWave(const void* image, size_t size);
