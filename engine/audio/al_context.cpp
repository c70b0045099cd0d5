#include "engine/audio/al_context.h"

#include <new>

#include "engine/core/memory_manager.h"

namespace {

std::atomic<ALCcontext_struct*> g_current{nullptr};
std::atomic<int32_t> g_error{AL_NO_ERROR};
std::atomic<int64_t> g_tickTime{0};
std::atomic<int64_t> g_lastBlock{0};

} // namespace

void AL_FreeBuffer(ALbuffer* buffer)
{
    if (buffer->flags & kBufferOwnsData) MemoryManager::Free(const_cast<uint8_t*>(buffer->data));
    MemoryManager::Free(buffer->label);
    delete buffer;
}

const char* AL_BufferLabel(const ALbuffer& buffer)
{
    return buffer.label ? buffer.label : "test";
}

ALCcontext_struct* AudioContext_Create(ALCdevice_struct* device)
{
    auto* context = new (std::nothrow) ALCcontext_struct();
    if (context) context->device = device;
    return context;
}

bool alcMakeContextCurrent(ALCcontext_struct* context)
{
    g_current.store(context);
    return true;
}

ALCcontext_struct* alcGetCurrentContext()
{
    return g_current.load();
}

void alcDestroyContext(ALCcontext_struct* context)
{
    if (!context) return;
    ALCcontext_struct* expected = context;
    g_current.compare_exchange_strong(expected, nullptr);
    for (ALsource* list : {context->sourceHead, context->freeSources}) {
        while (list) {
            ALsource* next = list->next;
            delete list;
            list = next;
        }
    }
    for (ALbuffer* buffer = context->bufferHead; buffer;) {
        ALbuffer* next = buffer->next;
        AL_FreeBuffer(buffer);
        buffer = next;
    }
    delete context;
}

void AL_SetError(int32_t code)
{
    g_error.store(code);
}

int32_t alGetError()
{
    return g_error.exchange(AL_NO_ERROR);
}

ALsource* AL_FindSource(ALCcontext_struct* context, int32_t id)
{
    for (ALsource* source = context->sourceHead; source; source = source->next) {
        if (source->id == id) return source;
    }
    return nullptr;
}

ALbuffer* AL_FindBuffer(ALCcontext_struct* context, int32_t id)
{
    if (id == 0) return nullptr;
    for (ALbuffer* buffer = context->bufferHead; buffer; buffer = buffer->next) {
        if (buffer->id == id) return buffer;
    }
    return nullptr;
}

ALsource* AL_RequireSource(ALCcontext_struct* context, int32_t id)
{
    ALsource* source = AL_FindSource(context, id);
    if (!source) AL_SetError(AL_INVALID_NAME);
    return source;
}

ALbuffer* AL_RequireBuffer(ALCcontext_struct* context, int32_t id)
{
    ALbuffer* buffer = AL_FindBuffer(context, id);
    if (!buffer) AL_SetError(AL_INVALID_NAME);
    return buffer;
}

bool AL_CheckArray(int32_t n, const void* items)
{
    if (n >= 0 && (n == 0 || items)) return true;
    AL_SetError(AL_INVALID_VALUE);
    return false;
}

void AL_Store3(float* target, float x, float y, float z)
{
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

void alDistanceModel(int32_t model)
{
    AL_CurrentContext current;
    if (!current.context) return;
    if (model == 0 || (model >= AL_INVERSE_DISTANCE && model <= AL_EXPONENT_DISTANCE_CLAMPED)) {
        current.context->distanceModel = model;
    } else {
        AL_SetError(AL_INVALID_VALUE);
    }
}

void alContextListenerMask(uint32_t mask)
{
    AL_CurrentContext current;
    if (current.context) current.context->listenerMask = mask;
}

void alListener3f(int32_t param, float x, float y, float z)
{
    AL_CurrentContext current;
    if (!current.context) return;
    ALlistener& listener = current.context->listener;
    float* target = param == AL_POSITION ? listener.position : param == AL_VELOCITY ? listener.velocity : nullptr;
    if (target) AL_Store3(target, x, y, z);
    else AL_SetError(AL_INVALID_ENUM);
}

void alListenerf(int32_t param, float value)
{
    AL_CurrentContext current;
    if (!current.context) return;
    if (param != AL_GAIN) {
        AL_SetError(AL_INVALID_ENUM);
    } else if (!(value >= 0.0f)) { // negative or NaN
        AL_SetError(AL_INVALID_VALUE);
    } else {
        current.context->listener.gain = value;
    }
}

void alListenerfv(int32_t param, const float* values)
{
    AL_CurrentContext current;
    if (!current.context) return;
    if (!AL_CheckArray(1, values)) return;
    switch (param) {
    case AL_POSITION:
    case AL_VELOCITY:
        alListener3f(param, values[0], values[1], values[2]);
        break;
    case AL_GAIN:
        alListenerf(param, values[0]);
        break;
    case AL_ORIENTATION: {
        ALlistener& listener = current.context->listener;
        for (int i = 0; i < 3; ++i) {
            listener.at[i] = values[i];
            listener.up[i] = values[3 + i];
        }
        break;
    }
    default:
        AL_SetError(AL_INVALID_ENUM);
    }
}

int64_t AudioClock_TickTime()
{
    return g_tickTime.load();
}

void AudioClock_SetTickTime(int64_t time)
{
    g_tickTime.store(time);
}

int64_t AudioClock_LastBlock()
{
    return g_lastBlock.load();
}

void AudioClock_SetLastBlock(int64_t time)
{
    g_lastBlock.store(time);
}

void AudioClock_SetLastBlockIfUnset(int64_t time)
{
    int64_t unset = 0;
    g_lastBlock.compare_exchange_strong(unset, time);
}

#ifdef ENGINE_TESTING_HOOKS
void AudioClock_TestReset()
{
    g_tickTime.store(0);
    g_lastBlock.store(0);
}
#endif
