// libFuzzer target for whole-sound Ogg decoding: any byte string is a
// compressed sound's data, decoded whole (DecompressOgg) and read for its
// information (Ogg_ReadSoundInfo) on a context over a device that mixes
// nothing. A buffer that comes out must hold whole 16-bit mono or stereo
// frames. Build and run (see datafile_fuzz.cpp for the
// configure line; the seeds are the fixtures of tools/ogg_fixtures):
//   cmake --build build-fuzz --target ogg_decode_fuzz ogg_fixtures
//   mkdir corpus-ogg && cp build-fuzz/tools/ogg_fixtures/fixtures/*.ogg corpus-ogg/
//   build-fuzz/fuzz/ogg_decode_fuzz corpus-ogg -max_total_time=300
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/audio/al_buffer.h"
#include "engine/audio/al_context.h"
#include "engine/audio/al_device.h"
#include "engine/audio/audio_sound.h"
#include "engine/audio/ogg_decode.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    alcMakeContextCurrent(AudioContext_Create(new ALCdevice_struct()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so a read past the data is caught.
    std::vector<uint8_t> bytes(data, data + size);
    CSoundAsset sound;
    sound.compressedData = bytes.data();
    sound.compressedSize = int32_t(bytes.size());
    const int32_t buffer = DecompressOgg(&sound);
    if (buffer != 0) {
        int32_t bytesHeld = 0, channels = 0;
        alGetBufferi(buffer, AL_SIZE, &bytesHeld);
        alGetBufferi(buffer, AL_CHANNELS, &channels);
        if (channels < 1 || channels > 2 || bytesHeld % (2 * channels) != 0) std::abort();
        alBufferOwnsData(buffer);
        alDeleteBuffers(1, &buffer);
    }
    Ogg_ReadSoundInfo(&sound);
    alGetError();
    return 0;
}
