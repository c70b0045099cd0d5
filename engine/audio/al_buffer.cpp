#include "engine/audio/al_buffer.h"

#include <new>

#include "engine/audio/al_context.h"
#include "engine/audio/al_source.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"

namespace {

constexpr int32_t kMaxFrequency = 384000;

void Unlink(ALCcontext_struct* context, ALbuffer* buffer)
{
    (buffer->prev ? buffer->prev->next : context->bufferHead) = buffer->next;
    (buffer->next ? buffer->next->prev : context->bufferTail) = buffer->prev;
    buffer->next = buffer->prev = nullptr;
}

int32_t PcmFormat(int32_t channels, int32_t bitsPerSample)
{
    if (channels != 1 && channels != 2) return 0;
    if (bitsPerSample == 16) return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    if (bitsPerSample == 8) return channels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    return 0;
}

} // namespace

void alGenBuffers(int32_t n, int32_t* ids)
{
    AL_CurrentContext current;
    if (!current.context) return;
    if (!AL_CheckArray(n, ids)) return;
    ALCcontext_struct* context = current.context;
    for (int32_t i = 0; i < n; ++i) {
        auto* buffer = new (std::nothrow) ALbuffer();
        if (!buffer) {
            AL_SetError(AL_INVALID_VALUE);
            for (; i < n; ++i) ids[i] = 0;
            return;
        }
        buffer->id = context->nextBufferId++;
        buffer->prev = context->bufferTail;
        (context->bufferTail ? context->bufferTail->next : context->bufferHead) = buffer;
        context->bufferTail = buffer;
        ids[i] = buffer->id;
    }
}

void alDeleteBuffers(int32_t n, const int32_t* ids)
{
    AL_CurrentContext current;
    if (!current.context || n <= 0 || !ids) return;
    for (int32_t i = 0; i < n; ++i) {
        ALbuffer* buffer = AL_FindBuffer(current.context, ids[i]);
        if (!buffer) continue;
        AL_DetachBuffer(current.context, buffer);
        Unlink(current.context, buffer);
        AL_FreeBuffer(buffer);
    }
}

void alBufferData(int32_t id, int32_t format, const void* data, int32_t size, int32_t frequency)
{
    AL_CurrentContext current;
    if (!current.context) return;
    ALbuffer* buffer = AL_RequireBuffer(current.context, id);
    if (!buffer) return;
    if (size <= 0) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    if (!AudioFormat_IsBufferFormat(format)) {
        AL_SetError(AL_INVALID_ENUM);
        return;
    }
    const int32_t frameBytes = AudioFormat_Channels(format) * AudioFormat_BytesPerSample(format);
    if (size % frameBytes != 0 || !data || frequency < 1 || frequency > kMaxFrequency) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    buffer->data = static_cast<const uint8_t*>(data);
    buffer->format = format;
    buffer->size = size;
    buffer->frequency = frequency;
    buffer->frameBytes = frameBytes;
    buffer->frames = size / frameBytes;
}

void alGetBufferi(int32_t id, int32_t param, int32_t* value)
{
    AL_CurrentContext current;
    if (!current.context || !AL_CheckArray(1, value)) return;
    const ALbuffer* buffer = AL_RequireBuffer(current.context, id);
    if (!buffer) return;
    switch (param) {
    case AL_FREQUENCY: *value = buffer->frequency; return;
    case AL_BITS: *value = AudioFormat_BytesPerSample(buffer->format) * 8; return;
    case AL_CHANNELS: *value = AudioFormat_Channels(buffer->format); return;
    case AL_SIZE: *value = buffer->size; return;
    default: AL_SetError(AL_INVALID_ENUM);
    }
}

bool alIsBuffer(int32_t id)
{
    AL_CurrentContext current;
    return current.context && AL_FindBuffer(current.context, id) != nullptr;
}

void alBufferLabel(int32_t id, const char* text)
{
    AL_CurrentContext current;
    if (!current.context) return;
    ALbuffer* buffer = AL_FindBuffer(current.context, id);
    if (!buffer) return;
    MemoryManager::Free(buffer->label);
    buffer->label = String_Duplicate(text);
}

void alBufferOwnsData(int32_t id)
{
    AL_CurrentContext current;
    if (!current.context) return;
    if (ALbuffer* buffer = AL_RequireBuffer(current.context, id)) buffer->flags |= kBufferOwnsData;
}

int32_t AudioBuffer_FromPCM(const void* data, int32_t size, int32_t channels, int32_t bitsPerSample,
                            int32_t frequency)
{
    // Refused before a buffer exists, so a refusal leaves none behind.
    const int32_t format = PcmFormat(channels, bitsPerSample);
    if (format == 0) return 0;
    int32_t id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR || id == 0) return 0;
    alBufferData(id, format, data, size, frequency);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        return 0;
    }
    return id;
}
