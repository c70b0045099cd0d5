// libFuzzer target for the RIFF/WAVE reader: any byte string is offered to
// AudioBuffer_FromWave; an image it accepts becomes a playing source whose
// data the mixer then reads for a block, at a pitch taken from the input,
// so the kernels' bounds are fuzzed over every format and rate too. Build
// and run (see datafile_fuzz.cpp for the configure line):
//   cmake --build build-fuzz --target audio_wave_fuzz
//   build-fuzz/fuzz/audio_wave_fuzz corpus-wave -dict=fuzz/wave.dict -max_total_time=300
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/audio/al_buffer.h"
#include "engine/audio/al_context.h"
#include "engine/audio/al_device.h"
#include "engine/audio/al_source.h"
#include "engine/audio/mixer.h"
#include "engine/audio/speaker_panning.h"

namespace {

ALCdevice_struct* g_device = nullptr;
int32_t g_source = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    g_device = new ALCdevice_struct();
    Speaker_SetupPanning(g_device);
    alcMakeContextCurrent(AudioContext_Create(g_device));
    alGenSources(1, &g_source);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so a read past the image is caught.
    std::vector<uint8_t> image(data, data + size);
    const int32_t buffer = AudioBuffer_FromWave(image.data(), image.size());
    if (buffer != 0) {
        const float pitch = size > 0 ? float(data[size - 1]) / 16.0f : 1.0f;
        alSourcef(g_source, AL_PITCH, pitch);
        alSourcei(g_source, AL_LOOPING, size % 2 == 0);
        alSourcei(g_source, AL_BUFFER, buffer);
        alSourcePlay(g_source);
        int16_t out[2 * 256];
        Mixer_MixBlock(g_device, out, 256);
        Mixer_AdvanceSources(g_device, 256);
        alSourceStop(g_source);
        alSourcei(g_source, AL_BUFFER, 0);
        alDeleteBuffers(1, &buffer);
    }
    alGetError();
    return 0;
}
