#include "engine/audio/audio_sound.h"

#include <cstring>

#include "engine/audio/al_buffer.h"
#include "engine/audio/al_context.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_group.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/ogg_decode.h"
#include "engine/core/console.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/data/chunk_reader.h"
#include "engine/data/game_file.h"

SoundTable g_AudioSounds;
SoundTable g_AudioBufferSounds;
SoundTable g_AudioPlayQueues;
SoundTable g_AudioStreams;

namespace {

// Destroyed before the tables above: no load thread is still writing a
// sound when they are freed at exit.
struct JoinLoadsAtExit {
    ~JoinLoadsAtExit() { AudioGroup_JoinLoads(); }
} g_JoinLoadsAtExit;

} // namespace

namespace {

constexpr const char* kUndefinedName = "<undefined>";

// The sound-name table, parallel to the sound table; memory-manager texts.
std::vector<char*> g_SoundNames;

void FreeNames()
{
    for (char* name : g_SoundNames) MemoryManager::Free(name);
    g_SoundNames.clear();
}

char* CopyText(const char* text)
{
    if (!text) return nullptr;
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

int32_t LoadI32(const uint8_t* p)
{
    int32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

CSoundAsset* Entry(const SoundTable& table, int64_t index)
{
    if (index < 0 || index >= int64_t(table.size())) return nullptr;
    return table[size_t(index)].get();
}

void StepTable(const SoundTable& table, int64_t now)
{
    for (const std::unique_ptr<CSoundAsset>& sound : table) {
        if (sound && sound->rampEndTime != 0) {
            Audio_StepRamp(&sound->gain, sound->rampStart, sound->rampTarget, sound->rampStartTime,
                           &sound->rampEndTime, now);
        }
    }
}

// The data file's AUDO chunk: group 0's data; offsets are from the start of
// the file.
void ReadAudo(ChunkReader& chunk)
{
    const uint8_t* base = chunk.Data() - chunk.FileOffset();
    const size_t fileSize = chunk.At(0).Length();
    if (!Audio_WAVs(chunk.Data(), chunk.Remaining(), base, fileSize, 0)) chunk.Fail("AUDO count too large");
}

} // namespace

// ---- CSoundAsset ----------------------------------------------------------------

CSoundAsset::~CSoundAsset()
{
    Free();
}

void Audio_SoundFlagsForKind(int32_t kind, bool* streamed, bool* compressed, bool* decompressOnLoad)
{
    *streamed = (kind >= 1 && kind <= 100);
    *compressed = (kind >= 1 && kind <= 100) || kind == 102;
    *decompressOnLoad = kind == 103;
}

void CSoundAsset::Load(const SoundRecord& record)
{
    MemoryManager::Free(fileName);
    fileName = CopyText(record.fileName);
    gain = record.gain;
    pitch = 1.0f;
    audioDataIndex = record.audioDataIndex;
    audioGroup = record.audioGroup;
    Audio_SoundFlagsForKind(record.kind, &streamed, &compressed, &decompressOnLoad);
    libraryBuffer = 0;
    length = -1.0f;
    rampStart = rampTarget = 0.0f;
    rampStartTime = rampEndTime = 0;
    sampleRate = 0;
    totalSamples = 0;
    compressedData = nullptr;
    compressedSize = 0;
    MemoryManager::Free(streamPath);
    streamPath = nullptr;
    trackStart = 0.0f;
    channels = 1;
}

void CSoundAsset::Prepare(int32_t group)
{
    if (g_AudioSwitches.noAudio || !audioData) return;
    if (AudioGroup_Count() == 0) {
        audioGroup = 0;
    } else if (audioGroup != group) {
        return;
    }
    if (streamed) {
        MemoryManager::Free(streamPath);
        streamPath = nullptr;
        return;
    }
    const int32_t size = LoadI32(audioData);
    const uint8_t* bytes = audioData + 4;
    if (decompressOnLoad) {
        compressedData = bytes;
        compressedSize = size;
        libraryBuffer = DecompressOgg(this);
        if (libraryBuffer > 0) alBufferOwnsData(libraryBuffer);
    } else if (compressed) {
        compressedData = bytes;
        compressedSize = size;
    } else {
        const int32_t id = AudioBuffer_FromWave(bytes, size_t(size));
        if (alGetError() == AL_NO_ERROR && id != 0) libraryBuffer = id;
    }
}

void CSoundAsset::FreeBuffer()
{
    if (libraryBuffer > 0 && alIsBuffer(libraryBuffer)) {
        alDeleteBuffers(1, &libraryBuffer);
        libraryBuffer = -1;
    }
}

void CSoundAsset::Free()
{
    MemoryManager::Free(fileName);
    fileName = nullptr;
    MemoryManager::Free(streamPath);
    streamPath = nullptr;
    FreeBuffer();
    queueVoice = nullptr;
}

// ---- Loading ---------------------------------------------------------------------

void Audio_Load(ChunkReader& chunk)
{
    g_ErrorConsole.Output("Audio_Load()\n");
    Audio_FreeSounds();
    const int32_t count = chunk.ReadCount("negative sound count");
    if (!chunk.CheckCount(uint64_t(count), 4)) return;
    g_AudioSounds.resize(size_t(count));
    g_SoundNames.assign(size_t(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.ReadU32();
        if (offset == 0) continue;
        ChunkReader at = chunk.At(offset);
        SoundRecord record;
        record.name = at.ReadStringField();
        record.kind = at.ReadI32();
        at.Skip(4);
        record.fileName = at.ReadStringField();
        at.Skip(4);
        record.gain = at.ReadF32();
        at.Skip(4);
        record.audioGroup = at.ReadI32();
        record.audioDataIndex = at.ReadI32();
        if (chunk.Failed()) return;
        auto sound = std::make_unique<CSoundAsset>();
        sound->Load(record);
        g_AudioSounds[size_t(i)] = std::move(sound);
        g_SoundNames[size_t(i)] = CopyText(record.name);
    }
}

bool Audio_WAVs(const uint8_t* body, size_t size, const uint8_t* base, size_t fileSize, int32_t group)
{
    g_ErrorConsole.Output("Audio_WAVs()\n");
    if (size < 4) return false;
    const int32_t count = LoadI32(body);
    if (count < 0 || size_t(count) > (size - 4) / 4) return false;
    const bool noGroups = AudioGroup_Count() == 0;
    for (const std::unique_ptr<CSoundAsset>& sound : g_AudioSounds) {
        if (!sound) continue;
        if (noGroups) sound->audioGroup = 0;
        if (sound->audioGroup != group) continue;
        sound->audioData = nullptr;
        const int32_t index = sound->audioDataIndex;
        if (index < 0 || index >= count) continue;
        uint32_t offset;
        std::memcpy(&offset, body + 4 + 4 * size_t(index), 4);
        if (offset == 0 || fileSize < 4 || offset > fileSize - 4) continue;
        const int32_t length = LoadI32(base + offset);
        if (length < 0 || size_t(length) > fileSize - offset - 4) continue;
        sound->audioData = base + offset;
    }
    return true;
}

void Audio_RegisterChunkHandlers()
{
    Chunk_RegisterHandler("SOND", ChunkPass::Process, Audio_Load);
    Chunk_RegisterHandler("AUDO", ChunkPass::Process, ReadAudo);
    Chunk_RegisterStage(ChunkStage::Reset, Audio_FreeTables);
}

// ---- Preparation -------------------------------------------------------------------

void Audio_PrepareSounds()
{
    if (g_AudioSwitches.noAudio || !g_AudioSwitches.available) return;
    AudioGroup_BuildSoundLists();
    for (const std::unique_ptr<CSoundAsset>& sound : g_AudioSounds) {
        if (sound) sound->Prepare(0);
    }
}

void Audio_PrepareGroup(int32_t group)
{
    for (const std::unique_ptr<CSoundAsset>& sound : g_AudioSounds) {
        if (!sound || sound->audioGroup != group) continue;
        sound->Prepare(group);
        AudioGroup_StepProgress(group);
    }
}

// ---- Lookups -------------------------------------------------------------------------

CSoundAsset* Audio_GetSound(int32_t id)
{
    const int64_t count = int64_t(g_AudioSounds.size());
    if (id >= 0 && id <= count) return Entry(g_AudioSounds, id);
    if (CSoundAsset* sound = Entry(g_AudioBufferSounds, int64_t(id) - AUDIO_BUFFER_SOUND_BASE)) return sound;
    if (CSoundAsset* sound = Entry(g_AudioPlayQueues, int64_t(id) - AUDIO_QUEUE_BASE)) return sound;
    CSoundAsset* stream = Entry(g_AudioStreams, int64_t(id) - AUDIO_STREAM_BASE);
    return stream && !stream->destroyed ? stream : nullptr;
}

bool Audio_IsValidId(int32_t id)
{
    if (g_AudioSwitches.noAudio) return false;
    if (id >= AUDIO_FIRST_VOICE_ID) return Audio_IsVoicePlaying(Audio_FindVoice(id));
    if (id >= AUDIO_QUEUE_BASE) return true;
    return Entry(g_AudioSounds, id) != nullptr;
}

const char* Audio_GetName(int32_t id)
{
    if (!g_AudioSwitches.available) return kUndefinedName;
    if (id >= AUDIO_FIRST_VOICE_ID) {
        const CAudioVoice* voice = Audio_FindVoice(id);
        id = voice ? voice->soundId : -1;
    }
    if (id < 0 || id >= int64_t(g_SoundNames.size()) || !g_SoundNames[size_t(id)]) return kUndefinedName;
    return g_SoundNames[size_t(id)];
}

int32_t Audio_GetType(int32_t id)
{
    if (g_AudioSwitches.noAudio) return -1;
    const CSoundAsset* sound = Audio_GetSound(id);
    if (!sound) return -1;
    return sound->streamed ? 1 : 0;
}

int32_t Audio_FindSoundByName(const char* text)
{
    if (!text) return -1;
    for (size_t i = g_SoundNames.size(); i-- > 0;) {
        if (g_SoundNames[i] && std::strcmp(g_SoundNames[i], text) == 0) return int32_t(i);
    }
    return -1;
}

const char* Audio_GetSoundName(int32_t index)
{
    return g_SoundNames[size_t(index)];
}

int32_t Audio_GetSoundCount()
{
    return int32_t(g_SoundNames.size());
}

bool Audio_GroupIsIdle(int32_t group)
{
    for (const std::unique_ptr<CAudioVoice>& voice : g_AudioVoices) {
        if (!voice->active) continue;
        const CSoundAsset* sound = Audio_GetSound(voice->soundId);
        if (sound && sound->audioGroup == group) return false;
    }
    return true;
}

// ---- Ramps and lifetime ----------------------------------------------------------------

void Audio_StepRamp(float* gain, float start, float target, int64_t startTime, int64_t* endTime, int64_t now)
{
    const int64_t end = *endTime;
    if (end <= 0) return;
    if (now > end) {
        *gain = target;
        *endTime = 0;
        return;
    }
    const int64_t t = now < end ? now : end;
    // end > startTime whenever a ramp of positive time runs; a ramp whose
    // end is not after its start jumps to the target.
    const float fraction =
        end > startTime ? float(double(t - startTime) / double(end - startTime)) : 1.0f;
    *gain = start + (target - start) * fraction;
}

void AudioSounds_StepRamps()
{
    const int64_t now = AudioClock_TickTime();
    StepTable(g_AudioSounds, now);
    StepTable(g_AudioBufferSounds, now);
    StepTable(g_AudioPlayQueues, now);
}

void Audio_FreeSounds()
{
    // A load thread may still be writing a sound.
    AudioGroup_JoinLoads();
    g_AudioSounds.clear();
    g_AudioBufferSounds.clear();
    g_AudioPlayQueues.clear();
    g_AudioStreams.clear();
    FreeNames();
}

#ifdef ENGINE_TESTING_HOOKS
int32_t Audio_TestAddSound(std::unique_ptr<CSoundAsset> sound, const char* name)
{
    g_AudioSounds.push_back(std::move(sound));
    g_SoundNames.push_back(CopyText(name));
    return int32_t(g_AudioSounds.size() - 1);
}
#endif
