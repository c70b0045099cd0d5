// One 1,600-frame stereo block (33.3 ms at 48000 Hz) of 128 looping mono
// 16-bit sources, half of them resampled from 44100 Hz, every gain changed
// each block so every source ramps, in float and in 16-bit output; and a
// memcpy of the float block's 12,800 bytes as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/audio/al_buffer.h"
#include "engine/audio/al_context.h"
#include "engine/audio/al_device.h"
#include "engine/audio/al_source.h"
#include "engine/audio/mixer.h"
#include "engine/audio/speaker_panning.h"

namespace {

constexpr int32_t kSources = 128;
constexpr int32_t kBlock = 1600;
constexpr int32_t kFrames = 48000;

void BM_MixBlock128Voices(benchmark::State& state)
{
    const int32_t format = int32_t(state.range(0));
    ALCdevice_struct device;
    device.format = format;
    Speaker_SetupPanning(&device);
    ALCcontext_struct* context = AudioContext_Create(&device);
    alcMakeContextCurrent(context);

    std::vector<int16_t> samples(kFrames);
    uint32_t seed = 1;
    for (int16_t& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = int16_t(seed >> 16);
    }
    std::vector<int32_t> ids(kSources);
    alGenSources(kSources, ids.data());
    std::vector<ALsource*> records;
    for (int32_t i = 0; i < kSources; ++i) {
        const int32_t rate = i % 2 == 0 ? 44100 : 48000;
        const int32_t buffer = AudioBuffer_FromPCM(samples.data(), kFrames * 2, 1, 16, rate);
        alSourcei(ids[size_t(i)], AL_BUFFER, buffer);
        alSourcei(ids[size_t(i)], AL_LOOPING, 1);
        alSource3f(ids[size_t(i)], AL_POSITION, float(i % 16) - 8.0f, 0.0f, -2.0f);
        alSourcePlay(ids[size_t(i)]);
        records.push_back(AL_FindSource(context, ids[size_t(i)]));
    }
    const int32_t bytes = AudioFormat_BytesPerSample(format);
    std::vector<uint8_t> out(size_t(kBlock) * 2 * size_t(bytes));
    int32_t block = 0;
    for (auto _ : state) {
        const float gain = (block++ % 2 == 0) ? 0.25f : 0.5f;
        for (ALsource* source : records) source->gain = gain;
        Mixer_MixBlock(&device, out.data(), kBlock);
        Mixer_AdvanceSources(&device, kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["share_of_block"] =
        benchmark::Counter(double(state.iterations()) / 30.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}
BENCHMARK(BM_MixBlock128Voices)->Arg(AL_FORMAT_STEREO_FLOAT32)->Arg(AL_FORMAT_STEREO16)->Unit(benchmark::kMicrosecond);

void BM_MemcpyBlockFloor(benchmark::State& state)
{
    std::vector<uint8_t> from(kBlock * 2 * sizeof(float), 1);
    std::vector<uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}
BENCHMARK(BM_MemcpyBlockFloor)->Unit(benchmark::kMicrosecond);

} // namespace
