#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/al_context.h"
#include "engine/audio/al_device.h"
#include "engine/audio/speaker_panning.h"
#include "engine/core/console.h"
#include "engine/core/memory_manager.h"
#include "engine/core/timing.h"

namespace {

constexpr int64_t kMicroseconds = 1000000;
constexpr float kRampEpsilon = 1.1920929e-7f;
constexpr float kQuietGain = 0.001f;

// A working buffer of floats that only grows (allocated cleared).
struct GrowBuffer {
    float* data = nullptr;
    size_t capacity = 0;

    float* Hold(size_t count)
    {
        if (count > capacity) {
            MemoryManager::Free(data);
            data = static_cast<float*>(MemoryManager::Alloc(count * sizeof(float), __FILE__, __LINE__, true));
            capacity = count;
        }
        return data;
    }
};
GrowBuffer g_accumulation;
GrowBuffer g_scratch;

struct Vec3 {
    float x, y, z;
};

Vec3 Load(const float* v)
{
    return {v[0], v[1], v[2]};
}
float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(Vec3 v)
{
    return std::sqrt(Dot(v, v));
}
// Unchanged when the length is 0.
Vec3 Normalised(Vec3 v)
{
    const float length = Length(v);
    if (length == 0.0f) return v;
    return {v.x / length, v.y / length, v.z / length};
}
Vec3 Negated(Vec3 v)
{
    return {-v.x, -v.y, -v.z};
}

float InverseRule(float d, float r, float f)
{
    if (r <= 0.0f) return 1.0f;
    const float t = r + f * (d - r);
    return t > 0.0f ? r / t : 1.0f;
}
float LinearRule(float d, float r, float m, float f)
{
    if (m == r) return 1.0f;
    return 1.0f - f * (std::min(d, m) - r) / (m - r);
}
float ExponentRule(float d, float r, float f)
{
    if (d <= 0.0f || r <= 0.0f) return 1.0f;
    return float(std::pow(double(d / r), double(-f)));
}
// d raised to r, then lowered to m.
float Clamped(float d, float r, float m)
{
    return std::min(std::max(d, r), m);
}

float Attenuation(const ALsource& source, float d)
{
    const float r = source.referenceDistance;
    const float m = source.maxDistance;
    const float f = source.rolloffFactor;
    switch (source.distanceModel) {
    case AL_INVERSE_DISTANCE: return InverseRule(d, r, f);
    case AL_INVERSE_DISTANCE_CLAMPED: return r > m ? 1.0f : InverseRule(Clamped(d, r, m), r, f);
    case AL_LINEAR_DISTANCE: return LinearRule(d, r, m, f);
    case AL_LINEAR_DISTANCE_CLAMPED: return r > m ? 1.0f : LinearRule(Clamped(d, r, m), r, m, f);
    case AL_EXPONENT_DISTANCE: return ExponentRule(d, r, f);
    case AL_EXPONENT_DISTANCE_CLAMPED: return r > m ? 1.0f : ExponentRule(Clamped(d, r, m), r, f);
    default: return 1.0f;
    }
}

float Cone(const ALsource& source, Vec3 toListener, Vec3 direction)
{
    const float theta = std::acos(Dot(toListener, direction)) * 180.0f / 3.1415927f;
    const float inner = source.coneInnerAngle;
    const float outer = source.coneOuterAngle;
    if (inner <= theta && theta <= outer) return 1.0f + (theta - inner) / (outer - inner) * (source.coneOuterGain - 1.0f);
    if (theta > outer) return source.coneOuterGain;
    return 1.0f;
}

float ClampSpeed(float v, float vmax)
{
    if (v >= vmax) return vmax - 1.0f;
    if (v <= -vmax) return 1.0f - vmax;
    return v;
}

// The start alignment of a source that has not played a frame yet: the
// frames of the block before its play stamp stay silent.
int32_t StartDelay(const ALsource& source, const ALbuffer& buffer, int32_t frames)
{
    const int64_t last = AudioClock_LastBlock();
    if (source.playPosition != 0 || last <= 0) return 0;
    const int64_t since = std::clamp<int64_t>(source.playStamp - last, -kMicroseconds * 3600, kMicroseconds * 3600);
    const int64_t delay = since * buffer.frequency / kMicroseconds;
    return delay > 0 && delay < frames ? int32_t(delay) : 0;
}

bool Selected(const ALsource& source, const ALCdevice_struct& device)
{
    return source.state == AL_PLAYING && source.current && (source.listenerMask & device.listenerMask) != 0;
}

void MixSource(ALsource& source, const ALCcontext_struct& context, ALCdevice_struct& device, float* accumulation,
               float* scratch, int32_t deviceChannels, int32_t frames)
{
    const ALbuffer& buffer = *source.current;
    const int32_t channels = AudioFormat_Channels(buffer.format);
    const int32_t bytes = AudioFormat_BytesPerSample(buffer.format);

    const int32_t delay = StartDelay(source, buffer, frames);
    const int32_t n = frames - delay;
    source.delayedFrames = delay > 0 ? n : 0;

    const bool justStarted = source.justStarted != 0;
    if (justStarted) {
        source.appliedGain = source.gain;
        Mixer_SourceGains(source, context, device, source.gain, source.previousGains);
        source.justStarted = 0;
    }
    float gains[kGainSetSize];
    Mixer_SourceGains(source, context, device, source.gain, gains);

    const MixerFetchKernel kernel = Mixer_FetchKernel(channels, bytes);
    if (!kernel) {
        g_ErrorConsole.Output("no mixing function for %d source channels %d source bytes\n", channels, bytes);
        return;
    }
    source.pitchFactor = gains[kGainSetSize - 1];
    const int32_t produced = kernel(scratch, n, &buffer, source, device);
    Mixer_MixChannels(channels, scratch, deviceChannels, accumulation + size_t(delay) * size_t(deviceChannels),
                      source.previousGains, gains, justStarted ? 0 : n, std::min(produced, n));
    std::memcpy(source.previousGains, gains, sizeof gains);
    source.appliedGain = source.gain;
}

void WriteOutput(const float* accumulation, size_t count, int32_t bytesPerSample, void* output)
{
    if (bytesPerSample == 2) {
        auto* out = static_cast<int16_t*>(output);
        for (size_t i = 0; i < count; ++i) out[i] = Mixer_ToInt16(accumulation[i]);
    } else if (bytesPerSample == 4) {
        std::memcpy(output, accumulation, count * sizeof(float));
    }
}

} // namespace

bool Mixer_MixBlock(ALCdevice_struct* device, void* output, int32_t frames)
{
    AL_CurrentContext current;
    if (!current.context) return false;
    const ALCcontext_struct& context = *current.context;
    if (frames <= 0) return true;

    int32_t widest = 0;
    for (const ALsource* s = context.sourceHead; s; s = s->next) {
        if (Selected(*s, *device)) widest = std::max(widest, AudioFormat_Channels(s->current->format));
    }
    const int32_t deviceChannels = std::min(AudioFormat_Channels(device->format), kSpeakerChannels);
    const int32_t deviceBytes = AudioFormat_BytesPerSample(device->format);
    const size_t count = size_t(deviceChannels) * size_t(frames);
    float* accumulation = g_accumulation.Hold(count);
    float* scratch = g_scratch.Hold(size_t(widest) * size_t(frames));
    if (count > 0) std::memset(accumulation, 0, count * sizeof(float));

    if (deviceChannels > 0) {
        for (ALsource* s = context.sourceHead; s; s = s->next) {
            if (Selected(*s, *device)) MixSource(*s, context, *device, accumulation, scratch, deviceChannels, frames);
        }
    }
    WriteOutput(accumulation, count, deviceBytes, output);
    AudioClock_SetLastBlock(Timing_Time());
    return true;
}

void Mixer_AdvanceSources(ALCdevice_struct* device, int32_t frames)
{
    AL_CurrentContext current;
    if (!current.context) return;
    for (ALsource* s = current.context->sourceHead; s; s = s->next) {
        if (s->state != AL_PLAYING || !s->current) continue;
        const ALbuffer* buffer = s->current;
        const uint64_t n = uint64_t(s->delayedFrames > 0 ? s->delayedFrames : std::max(frames, 0));
        const uint64_t step = Mixer_SourceStep(s->pitchFactor, s->pitch, buffer->frequency, device->frequency);
        uint64_t q = uint64_t(s->fraction) + step * n;
        uint64_t p = uint64_t(s->playPosition) + (q >> kFractionBits);
        q &= kFractionOne - 1;
        while (buffer && p >= uint64_t(buffer->frames)) {
            if (s->looping && buffer->frames > 0) {
                p %= uint64_t(buffer->frames);
                break;
            }
            if (s->queueHead) {
                p -= uint64_t(buffer->frames);
                buffer = buffer->queueNext;
                ++s->buffersProcessed;
                s->current = const_cast<ALbuffer*>(buffer);
            } else {
                buffer = nullptr;
            }
            if (!buffer) {
                p = 0;
                s->state = AL_STOPPED;
            }
        }
        s->playPosition = uint32_t(p);
        s->fraction = uint32_t(q);
    }
}

void Mixer_SourceGains(const ALsource& source, const ALCcontext_struct& context, const ALCdevice_struct& device,
                       float g, float out[kGainSetSize])
{
    const ALlistener& listener = context.listener;
    Vec3 position, sourceVelocity, direction, listenerVelocity;
    if (!source.relative) {
        const Vec3 n = Normalised(Load(listener.at));
        const Vec3 u = Normalised(Load(listener.up));
        const Vec3 r = Normalised(Cross(n, u));
        auto turn = [&](Vec3 v) { return Vec3{Dot(r, v), Dot(u, v), -Dot(n, v)}; };
        const Vec3 delta = {source.position[0] - listener.position[0], source.position[1] - listener.position[1],
                            source.position[2] - listener.position[2]};
        position = turn(delta);
        sourceVelocity = turn(Load(source.velocity));
        direction = turn(Load(source.direction));
        listenerVelocity = turn(Load(listener.velocity));
    } else {
        position = Load(source.position);
        sourceVelocity = Load(source.velocity);
        direction = Load(source.direction);
        listenerVelocity = {0.0f, 0.0f, 0.0f};
    }
    const Vec3 toListener = Normalised(Negated(position));
    const float distance = Length(position);

    float dry = Cone(source, toListener, Normalised(direction)) * (Attenuation(source, distance) * g);
    dry = std::min(dry, source.maxGain);
    dry = std::max(dry, source.minGain);
    dry *= listener.gain;

    std::fill(out, out + kGainSetSize, 0.0f);
    const int32_t channels = std::clamp(device.outputChannels, 0, kSpeakerChannels);
    if (source.directOutput) {
        for (int32_t i = 0; i < channels; ++i) out[i] = dry;
        out[kGainSetSize - 1] = 1.0f;
        return;
    }

    const float dopplerFactor = source.dopplerFactor * context.dopplerFactor;
    float pitchFactor = 1.0f;
    if (dopplerFactor != 0.0f) {
        const float c = context.speedOfSound * context.dopplerVelocity;
        const float vmax = c / dopplerFactor;
        const float vs = ClampSpeed(Dot(toListener, sourceVelocity), vmax);
        const float vl = ClampSpeed(Dot(toListener, listenerVelocity), vmax);
        pitchFactor = (c - dopplerFactor * vl) / (c - dopplerFactor * vs);
    }
    out[kGainSetSize - 1] = pitchFactor;

    const float q = std::max(distance, source.referenceDistance);
    const float x = q > 0.0f ? position.x / q : position.x;
    const float z = q > 0.0f ? position.z / q : position.z;
    const float s = std::fabs(x) + std::fabs(z);
    int64_t pos = s > 0.0f ? AL_FloatToInt(128.0f * std::fabs(x) / s + 0.5f, 0, 128) : 0;
    if (z > 0.0f) pos = 256 - pos;
    if (x < 0.0f) pos = 512 - pos;
    pos %= kPanningPositions;
    const float w = std::sqrt(x * x + z * z);
    const float ambient = channels > 0 ? 1.0f / std::sqrt(float(channels)) : 0.0f;
    for (int32_t i = 0; i < channels; ++i) {
        const int32_t channel = device.speakerMap[i];
        if (channel == kLfe) {
            out[i] = dry;
        } else if (channel >= 0 && channel < kSpeakerChannels) {
            out[i] = (device.panning[pos][channel] * w + ambient * (1.0f - w)) * dry;
        }
    }
}

uint32_t Mixer_SourceStep(float pitchFactor, float pitch, int32_t bufferFrequency, int32_t deviceFrequency)
{
    const float step = pitchFactor * pitch * float(bufferFrequency) / float(deviceFrequency) * float(kFractionOne);
    return uint32_t(AL_FloatToInt(step, 0, INT32_MAX));
}

void Mixer_MixChannels(int32_t sourceChannels, const float* in, int32_t deviceChannels, float* out, float* prev,
                       const float* gains, int32_t rampFrames, int32_t frames)
{
    const float inverse = rampFrames > 0 ? 1.0f / float(rampFrames) : 0.0f;
    for (int32_t i = 0; i < sourceChannels; ++i) {
        for (int32_t j = 0; j < deviceChannels; ++j) {
            const float weight = sourceChannels == 1   ? 1.0f
                                 : sourceChannels == 2 ? Mixer_StereoWeight(deviceChannels, i, j)
                                                       : 0.0f;
            float g = prev[j] * weight;
            const float target = gains[j] * weight;
            const float delta = (target - g) * inverse;
            int32_t k = 0;
            if (std::fabs(delta) > kRampEpsilon) {
                const int32_t ramp = std::min(rampFrames, frames);
                for (; k < ramp; ++k) {
                    out[size_t(k) * deviceChannels + j] += g * in[size_t(k) * sourceChannels + i];
                    g += delta;
                }
                if (k == rampFrames) g = gains[j];
                prev[j] = g;
            }
            if (std::fabs(g) > kQuietGain) {
                for (; k < frames; ++k) out[size_t(k) * deviceChannels + j] += g * in[size_t(k) * sourceChannels + i];
            }
        }
    }
}

float Mixer_StereoWeight(int32_t deviceChannels, int32_t sourceChannel, int32_t outputChannel)
{
    const bool left = sourceChannel == 0;
    const int32_t own = left ? 0 : 1; // the front channel of this side
    switch (deviceChannels) {
    case 1:
        return outputChannel == 0 ? 0.5f : 0.0f;
    case 2:
        return outputChannel == own ? 1.0f : 0.0f;
    case 4:
        return outputChannel == own || outputChannel == own + 2 ? 1.0f : 0.0f;
    case 6:
        if (outputChannel == 2 || outputChannel == 3) return 0.5f;
        return outputChannel == own || outputChannel == own + 4 ? 1.0f : 0.0f;
    case 8:
        if (outputChannel == 2 || outputChannel == 3) return 0.5f;
        return outputChannel == own || outputChannel == own + 4 || outputChannel == own + 6 ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

int16_t Mixer_ToInt16(float value)
{
    return int16_t(AL_FloatToInt(double(value * 32768.0f), -32768, 32767));
}
