// The audio core's costs: decoding a 10 s 44.1 kHz stereo Ogg sound whole
// (times real time; a memcpy of the decoded size is the floor) and one
// audio tick with 128 voices whose gains all ramp (each steps its ramp and
// sets its source's gain under the library lock).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/al_buffer.h"
#include "engine/audio/al_context.h"
#include "engine/audio/al_device.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_sound.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/ogg_decode.h"
#include "engine/core/console.h"
#include "engine/core/timing.h"

namespace {

constexpr double kSeconds = 10.0;
constexpr size_t kDecodedBytes = 441000 * 4;

std::vector<uint8_t> Fixture()
{
    std::ifstream in(std::string(OGG_FIXTURE_DIR) + "/stereo44k_10s.ogg", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Standard output goes to /dev/null while it lives (the engine's log lines;
// the benchmark's own report is written after).
class QuietOutput {
public:
    QuietOutput() : m_saved(dup(1))
    {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietOutput()
    {
        std::fflush(stdout);
        dup2(m_saved, 1);
        close(m_saved);
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int m_saved;
};

// A current context over a device that mixes nothing.
struct Context {
    Context() : device(new ALCdevice_struct()), context(AudioContext_Create(device))
    {
        alcMakeContextCurrent(context);
    }
    ~Context()
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        delete device;
    }
    ALCdevice_struct* device;
    ALCcontext_struct* context;
};

void BM_DecompressOgg(benchmark::State& state)
{
    Context context;
    const std::vector<uint8_t> bytes = Fixture();
    CSoundAsset sound;
    sound.compressedData = bytes.data();
    sound.compressedSize = int32_t(bytes.size());
    for (auto _ : state) {
        QuietOutput quiet; // "Decoding ogg ..." each time
        const int32_t buffer = DecompressOgg(&sound);
        alBufferOwnsData(buffer);
        alDeleteBuffers(1, &buffer);
    }
    state.counters["x_real_time"] = benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDecodedBytes));
}
BENCHMARK(BM_DecompressOgg)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheDecodedSize(benchmark::State& state)
{
    std::vector<uint8_t> from(kDecodedBytes, 1), to(kDecodedBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kDecodedBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDecodedBytes));
}
BENCHMARK(BM_MemcpyOfTheDecodedSize)->Unit(benchmark::kMillisecond);

void BM_AudioTick128RampingVoices(benchmark::State& state)
{
    Context context;
    const AudioSwitches saved = g_AudioSwitches;
    g_AudioSwitches = AudioSwitches{.noAudio = false, .available = true};
    Timing_Init();
    QuietOutput quiet; // the not-built stream steps report once
    AudioListener_Create();
    Audio_CreateSources(128);
    std::vector<int16_t> samples(48000, 1000);
    const int32_t buffer = AudioBuffer_FromPCM(samples.data(), int32_t(samples.size() * 2), 1, 16, 48000);
    auto record = std::make_unique<CSoundAsset>();
    record->libraryBuffer = buffer;
    g_AudioSounds.push_back(std::move(record));
    for (int32_t i = 0; i < 128; ++i) {
        const int32_t voice = Audio_PlaySoundSimple(0, 1.0, 1);
        Audio_SetSoundGain(voice, 0.0f, 100000000); // ramps for the whole run
    }
    Audio_Tick();
    for (auto _ : state) Audio_Tick();
    Audio_FreeVoices();
    Audio_FreeSounds();
    AudioListener_Free();
    g_AudioSwitches = saved;
}
BENCHMARK(BM_AudioTick128RampingVoices)->Unit(benchmark::kMicrosecond);

} // namespace
