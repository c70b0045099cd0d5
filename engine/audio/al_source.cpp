#include "engine/audio/al_source.h"

#include <cstdint>
#include <new>

#include "engine/audio/al_context.h"

namespace {

constexpr float kMinPitch = 0.001f;
constexpr int64_t kUint32Max = 0xFFFFFFFFll;

void Unlink(ALCcontext_struct* context, ALsource* source)
{
    (source->prev ? source->prev->next : context->sourceHead) = source->next;
    (source->next ? source->next->prev : context->sourceTail) = source->prev;
    source->next = source->prev = nullptr;
}

void Append(ALCcontext_struct* context, ALsource* source)
{
    source->next = nullptr;
    source->prev = context->sourceTail;
    (context->sourceTail ? context->sourceTail->next : context->sourceHead) = source;
    context->sourceTail = source;
}

void ClearQueueLinks(ALbuffer* buffer)
{
    buffer->queueNext = buffer->queuePrev = nullptr;
    buffer->queuedOn = nullptr;
}

// A deleted source keeps its properties but nothing that points at buffers.
void DetachAll(ALsource* source)
{
    for (ALbuffer* buffer = source->queueHead; buffer;) {
        ALbuffer* next = buffer->queueNext;
        ClearQueueLinks(buffer);
        buffer = next;
    }
    source->queueHead = source->queueTail = nullptr;
    source->buffersQueued = source->buffersProcessed = 0;
    source->current = nullptr;
}

// Upper bounds of the float parameters (all refuse values below 0); 0: not
// a float parameter of alSourcef.
float UpperBound(int32_t param)
{
    switch (param) {
    case AL_CONE_INNER_ANGLE:
    case AL_CONE_OUTER_ANGLE:
        return 360.0f;
    case AL_MIN_GAIN:
    case AL_MAX_GAIN:
    case AL_CONE_OUTER_GAIN:
    case AL_DOPPLER_FACTOR:
        return 1.0f;
    case AL_PITCH:
    case AL_GAIN:
    case AL_REFERENCE_DISTANCE:
    case AL_ROLLOFF_FACTOR:
    case AL_MAX_DISTANCE:
    case AL_SEC_OFFSET:
    case AL_SAMPLE_OFFSET:
    case AL_BYTE_OFFSET:
        return 3.4028235e38f;
    default:
        return 0.0f;
    }
}

float* FloatField(ALsource* source, int32_t param)
{
    switch (param) {
    case AL_CONE_INNER_ANGLE: return &source->coneInnerAngle;
    case AL_CONE_OUTER_ANGLE: return &source->coneOuterAngle;
    case AL_PITCH: return &source->pitch;
    case AL_GAIN: return &source->gain;
    case AL_MIN_GAIN: return &source->minGain;
    case AL_MAX_GAIN: return &source->maxGain;
    case AL_CONE_OUTER_GAIN: return &source->coneOuterGain;
    case AL_DOPPLER_FACTOR: return &source->dopplerFactor;
    case AL_REFERENCE_DISTANCE: return &source->referenceDistance;
    case AL_ROLLOFF_FACTOR: return &source->rolloffFactor;
    case AL_MAX_DISTANCE: return &source->maxDistance;
    default: return nullptr;
    }
}

bool Sounding(const ALsource& source)
{
    return source.state == AL_PLAYING || source.state == AL_PAUSED;
}

// An offset moves a sounding source at once; any other waits for the next
// alSourcePlay, which starts there.
void SetOffset(ALsource* source, uint32_t frames)
{
    if (Sounding(*source)) source->playPosition = frames;
    else source->pendingPosition = frames;
}

// AL_SEC_OFFSET and AL_SAMPLE_OFFSET read while playing or paused, else 0.
double OffsetQuery(const ALsource& source, int32_t param)
{
    if (!Sounding(source)) return 0.0;
    if (param == AL_SAMPLE_OFFSET) return double(source.playPosition);
    if (!source.current || source.current->frequency <= 0) return 0.0;
    return double(float(source.playPosition) / float(source.current->frequency));
}

// The float answer of a query; false for a parameter it does not answer.
bool FloatQuery(const ALsource& source, int32_t param, double* out)
{
    switch (param) {
    case AL_GAIN:
        *out = source.appliedGain;
        return true;
    case AL_SEC_OFFSET:
    case AL_SAMPLE_OFFSET:
        *out = OffsetQuery(source, param);
        return true;
    case AL_BYTE_OFFSET:
        *out = 0.0;
        return true;
    default: {
        const float* field = FloatField(const_cast<ALsource*>(&source), param);
        if (!field) return false;
        *out = *field;
        return true;
    }
    }
}

// The source a query answers about: none (with the error set) when there
// is no answer to write or no such source.
const ALsource* QueriedSource(ALCcontext_struct* context, int32_t id, const void* out)
{
    return AL_CheckArray(1, out) ? AL_RequireSource(context, id) : nullptr;
}

} // namespace

void alGenSources(int32_t n, int32_t* ids)
{
    AL_CurrentContext current;
    if (!current.context) return;
    if (!AL_CheckArray(n, ids)) return;
    ALCcontext_struct* context = current.context;
    for (int32_t i = 0; i < n; ++i) {
        ALsource* source = context->freeSources;
        if (source) {
            context->freeSources = source->next;
        } else {
            source = new (std::nothrow) ALsource();
            if (!source) {
                AL_SetError(AL_INVALID_VALUE);
                for (; i < n; ++i) ids[i] = 0;
                return;
            }
            source->id = context->nextSourceId++;
        }
        Append(context, source);
        ids[i] = source->id;
    }
}

void alDeleteSources(int32_t n, const int32_t* ids)
{
    AL_CurrentContext current;
    if (!current.context || n <= 0 || !ids) return;
    ALCcontext_struct* context = current.context;
    for (int32_t i = 0; i < n; ++i) {
        ALsource* source = AL_FindSource(context, ids[i]);
        if (!source) continue;
        Unlink(context, source);
        DetachAll(source);
        source->next = context->freeSources;
        context->freeSources = source;
    }
}

void alSourcef(int32_t id, int32_t param, float value)
{
    AL_CurrentContext current;
    if (!current.context) return;
    ALsource* source = AL_FindSource(current.context, id);
    if (!source) return;
    const float bound = UpperBound(param);
    if (bound == 0.0f) {
        AL_SetError(AL_INVALID_ENUM);
        return;
    }
    if (!(value >= 0.0f) || value > bound) { // below 0, NaN or above the bound
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    switch (param) {
    case AL_PITCH:
        source->pitch = value < kMinPitch ? kMinPitch : value;
        break;
    case AL_SEC_OFFSET:
        // Without a buffer there is no rate to turn seconds into frames.
        if (source->current) {
            const double frames = double(value) * double(source->current->frequency);
            SetOffset(source, uint32_t(AL_FloatToInt(frames, 0, kUint32Max)));
        }
        break;
    case AL_SAMPLE_OFFSET:
        SetOffset(source, uint32_t(AL_FloatToInt(value, 0, kUint32Max)));
        break;
    case AL_BYTE_OFFSET:
        break;
    default:
        *FloatField(source, param) = value;
    }
}

void alSource3f(int32_t id, int32_t param, float x, float y, float z)
{
    AL_CurrentContext current;
    if (!current.context) return;
    ALsource* source = AL_FindSource(current.context, id);
    if (!source) return;
    float* target = param == AL_POSITION    ? source->position
                    : param == AL_DIRECTION ? source->direction
                    : param == AL_VELOCITY  ? source->velocity
                                            : nullptr;
    if (target) AL_Store3(target, x, y, z);
    else AL_SetError(AL_INVALID_ENUM);
}

void alSourcei(int32_t id, int32_t param, int32_t value)
{
    AL_CurrentContext current;
    if (!current.context) return;
    ALsource* source = AL_FindSource(current.context, id);
    if (!source) return;
    switch (param) {
    case AL_SOURCE_RELATIVE:
    case AL_LOOPING:
        if (value != 0 && value != 1) {
            AL_SetError(AL_INVALID_VALUE);
            return;
        }
        (param == AL_LOOPING ? source->looping : source->relative) = uint8_t(value);
        break;
    case AL_BUFFER:
        if (source->state != AL_STOPPED && source->state != AL_INITIAL) {
            AL_SetError(AL_INVALID_VALUE);
            return;
        }
        source->current = AL_FindBuffer(current.context, value);
        source->playPosition = source->pendingPosition = 0;
        if (!source->current) source->buffersProcessed = 0;
        break;
    case AL_DISTANCE_MODEL:
        source->distanceModel = value;
        break;
    case AL_DIRECT_OUTPUT:
        source->directOutput = value != 0;
        break;
    default:
        AL_SetError(AL_INVALID_ENUM);
    }
}

void alGetSourcef(int32_t id, int32_t param, float* value)
{
    AL_CurrentContext current;
    if (!current.context) return;
    const ALsource* source = QueriedSource(current.context, id, value);
    if (!source) return;
    double answer = 0.0;
    if (FloatQuery(*source, param, &answer)) *value = float(answer);
    else AL_SetError(AL_INVALID_ENUM);
}

void alGetSourcei(int32_t id, int32_t param, int32_t* value)
{
    AL_CurrentContext current;
    if (!current.context) return;
    const ALsource* source = QueriedSource(current.context, id, value);
    if (!source) return;
    switch (param) {
    case AL_SOURCE_RELATIVE: *value = source->relative; return;
    case AL_LOOPING: *value = source->looping; return;
    case AL_BUFFER: *value = source->current ? 1 : 0; return;
    case AL_SOURCE_STATE: *value = source->state; return;
    case AL_BUFFERS_QUEUED: *value = source->buffersQueued; return;
    case AL_BUFFERS_PROCESSED: *value = source->buffersProcessed; return;
    case AL_SOURCE_TYPE: *value = source->sourceType; return;
    case AL_DISTANCE_MODEL: *value = source->distanceModel; return;
    case AL_CONE_INNER_ANGLE:
    case AL_CONE_OUTER_ANGLE:
    case AL_REFERENCE_DISTANCE:
    case AL_ROLLOFF_FACTOR:
    case AL_MAX_DISTANCE:
    case AL_DOPPLER_FACTOR:
    case AL_SEC_OFFSET:
    case AL_SAMPLE_OFFSET:
    case AL_BYTE_OFFSET: {
        double answer = 0.0;
        FloatQuery(*source, param, &answer);
        *value = int32_t(AL_FloatToInt(answer, INT32_MIN, INT32_MAX));
        return;
    }
    default:
        AL_SetError(AL_INVALID_ENUM);
    }
}

void alSourcePlay(int32_t id)
{
    AL_CurrentContext current;
    if (!current.context) return;
    ALsource* source = AL_RequireSource(current.context, id);
    if (!source) return;
    const int32_t old = source->state;
    source->state = AL_PLAYING;
    source->listenerMask = current.context->listenerMask;
    source->playStamp = AudioClock_TickTime();
    source->justStarted = 1;
    if (old != AL_PAUSED) {
        source->playPosition = source->pendingPosition;
        source->fraction = 0;
    }
    source->pendingPosition = 0;
    source->delayedFrames = 0;
}

void alSourcePause(int32_t id)
{
    AL_CurrentContext current;
    if (!current.context) return;
    if (ALsource* source = AL_RequireSource(current.context, id)) source->state = AL_PAUSED;
}

void alSourceStop(int32_t id)
{
    AL_CurrentContext current;
    if (!current.context) return;
    ALsource* source = AL_RequireSource(current.context, id);
    if (!source) return;
    source->state = AL_STOPPED;
    source->buffersProcessed = source->buffersQueued;
}

void alSourceQueueBuffers(int32_t id, int32_t n, const int32_t* bufferIds)
{
    AL_CurrentContext current;
    if (!current.context) return;
    ALsource* source = AL_RequireSource(current.context, id);
    if (!source || n <= 0 || !bufferIds) return;
    for (int32_t i = 0; i < n; ++i) {
        ALbuffer* buffer = AL_FindBuffer(current.context, bufferIds[i]);
        if (!buffer) continue;
        // A second queue would tear the first one's links.
        if (buffer->queuedOn) {
            AL_SetError(AL_INVALID_VALUE);
            continue;
        }
        buffer->queueNext = nullptr;
        buffer->queuePrev = source->queueTail;
        (source->queueTail ? source->queueTail->queueNext : source->queueHead) = buffer;
        source->queueTail = buffer;
        buffer->queuedOn = source;
        ++source->buffersQueued;
    }
    if (!source->current) source->current = source->queueHead;
}

void alSourceUnqueueBuffers(int32_t id, int32_t n, int32_t* bufferIds)
{
    AL_CurrentContext current;
    if (!current.context) return;
    ALsource* source = AL_RequireSource(current.context, id);
    if (!source || n <= 0) return;
    if (!AL_CheckArray(n, bufferIds)) return;
    if (source->buffersProcessed < n) {
        AL_SetError(AL_INVALID_VALUE);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        ALbuffer* head = source->queueHead;
        source->queueHead = head->queueNext;
        if (source->queueHead) source->queueHead->queuePrev = nullptr;
        else source->queueTail = nullptr;
        bufferIds[i] = head->id;
        ClearQueueLinks(head);
        --source->buffersQueued;
        --source->buffersProcessed;
        if (source->current == head) source->current = nullptr;
    }
}

void alSourceListenerMask(int32_t id, uint32_t mask)
{
    AL_CurrentContext current;
    if (!current.context) return;
    if (ALsource* source = AL_RequireSource(current.context, id)) source->listenerMask = mask;
}

void AL_DetachBuffer(ALCcontext_struct* context, ALbuffer* buffer)
{
    for (ALsource* source = context->sourceHead; source; source = source->next) {
        bool held = false;
        if (buffer->queuedOn == source) {
            int32_t index = 0;
            for (ALbuffer* b = source->queueHead; b != buffer; b = b->queueNext) ++index;
            if (index < source->buffersProcessed) --source->buffersProcessed;
            --source->buffersQueued;
            (buffer->queuePrev ? buffer->queuePrev->queueNext : source->queueHead) = buffer->queueNext;
            (buffer->queueNext ? buffer->queueNext->queuePrev : source->queueTail) = buffer->queuePrev;
            ClearQueueLinks(buffer);
            held = true;
        }
        if (source->current == buffer) {
            source->current = nullptr;
            held = true;
        }
        if (held && Sounding(*source)) source->state = AL_STOPPED;
    }
}
