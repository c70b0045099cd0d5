// Sound assets: the records of every sound scripts can play (SOND entries,
// buffer sounds, play queues, streams), their tables and the one int32 id
// space that names sounds and voices, the SOND and AUDO loaders and the
// preparation that turns audio data into a library buffer. A sound's audio
// data points into the file image that holds it (the data file, or its
// group's file) and is only set after the entry was checked to lie inside
// that image. The tables own their records. Main thread, except Prepare of a
// group's sounds, which runs on that group's load thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CAudioVoice;
class ChunkReader;

// The id space (see Audio_GetSound).
constexpr int32_t AUDIO_BUFFER_SOUND_BASE = 100000;
constexpr int32_t AUDIO_QUEUE_BASE = 200000;
constexpr int32_t AUDIO_STREAM_BASE = 300000;
constexpr int32_t AUDIO_FIRST_VOICE_ID = 400000; // ids from here on name voices

// The fields of one SOND record the loader reads.
struct SoundRecord {
    const char* name = nullptr;
    int32_t kind = 0;
    const char* fileName = nullptr;
    float gain = 1.0f;
    int32_t audioGroup = 0;
    int32_t audioDataIndex = 0;
};

class CSoundAsset {
public:
    CSoundAsset() = default;
    ~CSoundAsset();
    CSoundAsset(const CSoundAsset&) = delete;
    CSoundAsset& operator=(const CSoundAsset&) = delete;

    // Played by the streamed-audio manager rather than from one buffer.
    bool IsOgg() const { return streamed || compressed; }

    void Load(const SoundRecord& record);
    // Nothing under -noaudio or without audio data; otherwise, for a sound
    // of group (every sound when the file has no groups): streamed sounds
    // forget their stream path, decompress-on-load sounds are decoded whole,
    // compressed ones keep their data for playback, plain ones become a
    // library buffer made from their RIFF/WAVE entry.
    void Prepare(int32_t group);
    // Deletes the library buffer when it names a live one (id then -1).
    void FreeBuffer();
    // Frees the texts and the buffer and forgets the queue voice.
    void Free();

    char* fileName = nullptr;
    float gain = 1.0f;
    float pitch = 1.0f;
    const uint8_t* audioData = nullptr; // AUDO entry: int32 length, then the bytes
    int32_t sourceBuffer = 0;
    int32_t audioDataIndex = 0;
    int32_t libraryBuffer = -1;
    float rampStart = 0.0f;
    float rampTarget = 0.0f;
    int64_t rampStartTime = 0;
    int64_t rampEndTime = 0; // 0: no ramp
    bool streamed = false;
    bool compressed = false;
    bool decompressOnLoad = false;
    bool destroyed = false;
    const uint8_t* compressedData = nullptr;
    int32_t compressedSize = 0;
    char* streamPath = nullptr;
    float length = 0.0f; // seconds; -1 after loading (not known yet)
    int32_t sampleRate = 0;
    int32_t channels = 1;
    int64_t totalSamples = 0;
    float trackStart = 0.0f;
    int32_t audioGroup = 0;
    int32_t queueFormat = 0;
    int32_t queueChannelLayout = 0;
    CAudioVoice* queueVoice = nullptr;
    bool isPlayQueue = false;
};

using SoundTable = std::vector<std::unique_ptr<CSoundAsset>>;
extern SoundTable g_AudioSounds;       // SOND order: the sound id
extern SoundTable g_AudioBufferSounds; // id - 100000
extern SoundTable g_AudioPlayQueues;   // id - 200000
extern SoundTable g_AudioStreams;      // id - 300000

inline bool Audio_IsQueueId(int32_t id)
{
    return id >= AUDIO_QUEUE_BASE && id <= AUDIO_QUEUE_BASE + 99999;
}
inline bool Audio_IsStreamId(int32_t id)
{
    return id >= AUDIO_STREAM_BASE && id < AUDIO_FIRST_VOICE_ID;
}
// Kind code of a SOND record to its three flags.
void Audio_SoundFlagsForKind(int32_t kind, bool* streamed, bool* compressed, bool* decompressOnLoad);

// ---- Loading -----------------------------------------------------------------

// SOND: "Audio_Load()\n", then one record per entry (an offset of 0 leaves
// the slot and its name empty). Bad offsets fault the reader.
void Audio_Load(ChunkReader& chunk);
// An AUDO chunk body of size bytes inside a file image of fileSize bytes at
// base (offsets are from base): "Audio_WAVs()\n", then every sound of group
// (every sound when the data file has no groups) gets the entry at its data
// index. An index outside the list, an offset of 0 and an entry that does
// not lie wholly inside the image leave the sound without data. False, with
// nothing attached, when the count does not fit the body.
bool Audio_WAVs(const uint8_t* body, size_t size, const uint8_t* base, size_t fileSize, int32_t group);
// The data file's SOND and AUDO readers (AUDO attaches group 0).
void Audio_RegisterChunkHandlers();

// ---- Preparation ---------------------------------------------------------------

// Game preparation, while audio is on: the group lists, then every sound of
// group 0.
void Audio_PrepareSounds();
// The load thread of group: each of its sounds prepared, progress stepped.
void Audio_PrepareGroup(int32_t group);

// ---- Lookups -------------------------------------------------------------------

// The record an id names: the sound (0 <= id < count), else a buffer sound,
// play queue or stream (a destroyed stream names none); null for the rest.
CSoundAsset* Audio_GetSound(int32_t id);
// audio_exists: a playing voice, any id of 200000..399999, or a loaded sound.
bool Audio_IsValidId(int32_t id);
// "<undefined>" while audio is unavailable or for an id without a name; a
// voice id first becomes its sound's id.
const char* Audio_GetName(int32_t id);
// 1 streamed, 0 otherwise, -1 under -noaudio or for no sound.
int32_t Audio_GetType(int32_t id);
// The last sound named exactly text, -1 when none.
int32_t Audio_FindSoundByName(const char* text);
const char* Audio_GetSoundName(int32_t index);
int32_t Audio_GetSoundCount();
// False when an active voice plays an existing sound of group.
bool Audio_GroupIsIdle(int32_t group);

// ---- Ramps and lifetime ------------------------------------------------------------

// One step of a gain ramp at now (microseconds): past the end the gain is the
// target and the ramp ends; otherwise linear in time. Nothing when no ramp
// runs (end 0 or negative).
void Audio_StepRamp(float* gain, float start, float target, int64_t startTime, int64_t* endTime, int64_t now);
// The audio tick's ramp pass over the sound, buffer-sound and play-queue
// tables, in that order.
void AudioSounds_StepRamps();
// Frees every record and name (the next data file loads afresh).
void Audio_FreeSounds();

#ifdef ENGINE_TESTING_HOOKS
// Appends sound with its name to the sound and name tables; its id.
int32_t Audio_TestAddSound(std::unique_ptr<CSoundAsset> sound, const char* name);
#endif
