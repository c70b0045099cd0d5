#include <cstring>

#include "engine/audio/al_context.h"
#include "engine/audio/al_device.h"
#include "engine/audio/mixer.h"

namespace {

// Sample conversions; data may sit at any alignment inside an image.
float Sample(const uint8_t* at, uint8_t)
{
    return (float(*at) - 128.0f) / 128.0f;
}
float Sample(const uint8_t* at, int16_t)
{
    int16_t v;
    std::memcpy(&v, at, sizeof v);
    return float(v) / 32768.0f;
}
float Sample(const uint8_t* at, float)
{
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Linear interpolation between the frame at p and the next one. Before each
// read p is brought inside a buffer: a looping source wraps in its buffer,
// any other moves along its queue, and when no buffer holds p (or the next
// one holds another format, which this kernel would misread) the kernel
// stops, so no position a caller set makes it read outside the data.
template <int Channels, typename T>
int32_t Fetch(float* out, int32_t frames, const ALbuffer* buffer, const ALsource& source,
              const ALCdevice_struct& device)
{
    constexpr size_t kFrameBytes = Channels * sizeof(T);
    const int32_t format = buffer->format;
    const uint64_t step = Mixer_SourceStep(source.pitchFactor, source.pitch, buffer->frequency, device.frequency);
    uint64_t p = source.playPosition;
    uint64_t q = source.fraction;
    for (int32_t k = 0; k < frames; ++k) {
        while (p >= uint64_t(buffer->frames)) {
            if (source.looping && buffer->frames > 0) {
                p %= uint64_t(buffer->frames);
            } else if (buffer->queueNext && buffer->queueNext->format == format) {
                p -= uint64_t(buffer->frames);
                buffer = buffer->queueNext;
            } else {
                return k;
            }
        }
        const uint8_t* f0 = buffer->data + p * kFrameBytes;
        const uint8_t* f1;
        if (p + 1 < uint64_t(buffer->frames)) f1 = f0 + kFrameBytes;
        else f1 = source.looping && k > 0 ? buffer->data : f0; // the block's first frame keeps s0
        const float t = float(q) / float(kFractionOne);
        for (int c = 0; c < Channels; ++c) {
            const float s0 = Sample(f0 + c * sizeof(T), T{});
            const float s1 = Sample(f1 + c * sizeof(T), T{});
            out[size_t(k) * Channels + c] = (1.0f - t) * s0 + t * s1;
        }
        q += step;
        p += q >> kFractionBits;
        q &= kFractionOne - 1;
    }
    return frames;
}

} // namespace

MixerFetchKernel Mixer_FetchKernel(int32_t channels, int32_t bytesPerSample)
{
    static constexpr MixerFetchKernel kKernels[2][3] = {
        {Fetch<1, uint8_t>, Fetch<1, int16_t>, Fetch<1, float>},
        {Fetch<2, uint8_t>, Fetch<2, int16_t>, Fetch<2, float>},
    };
    if (channels < 1 || channels > 2) return nullptr;
    const int32_t column = bytesPerSample == 1 ? 0 : bytesPerSample == 2 ? 1 : bytesPerSample == 4 ? 2 : -1;
    return column < 0 ? nullptr : kKernels[channels - 1][column];
}
