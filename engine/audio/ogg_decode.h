// Ogg Vorbis through Tremor (the integer decoder over libogg): the decoder
// record every Ogg user shares (SOggChannel) with its reader over a sound's
// compressed data in memory, opening an Ogg file, decoding a whole sound
// into one 16-bit library buffer and reading a sound's length, rate and
// channels. Only mono and stereo at 1..384000 Hz are taken. A whole decode
// allocates what the data yields, growing up to the claimed size (at most
// INT32_MAX bytes). No exception crosses Tremor's callbacks. Any thread (the
// group load threads decode); each record belongs to one thread.
#pragma once

#include <cstdint>
#include <string>

#include <tremor/ivorbisfile.h>

class CSoundAsset;

struct SOggChannel {
    // All zero but the source slot -1, previous gain 1 and total samples
    // the largest int64.
    SOggChannel();
    // Deletes its two buffers when made, frees the PCM block, closes the
    // decoder when open.
    ~SOggChannel();
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;

    // Two library buffers for sourceId and the 32768-byte PCM block.
    void Init(int32_t sourceId);

    OggVorbis_File decoder;
    vorbis_info* info = nullptr;
    uint8_t* pcm = nullptr;
    uint8_t* halves[2] = {};
    int32_t currentHalf = 0;
    int32_t buffers[2] = {};
    int32_t source = 0;
    int32_t sourceSlot = -1;
    CSoundAsset* sound = nullptr;
    uint32_t readPosition = 0; // into the sound's compressed data
    int32_t decoderUse = 0;    // 0 closed, 1 open, 2 open and looping, 3 data ended
    uint8_t buffersMade = 0;
    uint8_t active = 0;
    uint8_t commands = 0;
    CSoundAsset* pendingSound = nullptr;
    int32_t mask = 0;
    int32_t processedBuffers = 0;
    int32_t seekMilliseconds = 0;
    float seekSeconds = 0.0f;
    float previousGain = 1.0f;
    int64_t totalSamples = INT64_MAX;
};

// The memory reader over channel->sound's compressed data, as Tremor calls
// it (datasource is the channel).
size_t OggMemory_Read(void* destination, size_t size, size_t count, void* channel) noexcept;
int OggMemory_Seek(void* channel, ogg_int64_t offset, int whence) noexcept;
int OggMemory_Close(void* channel) noexcept;
long OggMemory_Tell(void* channel) noexcept;
// Opens channel's decoder over its sound's data; Tremor's answer (0: open).
int32_t Ogg_OpenMemory(SOggChannel* channel);

// Opens the Ogg file at path on channel's decoder; failures ("Could not open
// Ogg file %s\n", "ov_open error %d\n") go to *errors, or nowhere.
bool Ogg_OpenFile(const char* path, SOggChannel* channel, std::string* errors);
// A streamed sound's stream path: its file name read-mapped, when that file
// exists (true). The mapped path goes to *mapped when given.
bool Ogg_ResolveStreamPath(CSoundAsset* sound, std::string* mapped = nullptr);

// The whole sound in one new 16-bit library buffer over a memory-manager
// block (the caller hands it to the buffer); 0 on any failure, each logged.
int32_t DecompressOgg(CSoundAsset* sound);
// Length, sample rate, channels and total samples into the sound; nothing
// changes on any failure.
void Ogg_ReadSoundInfo(CSoundAsset* sound);
