#include "engine/audio/audio_group.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/audio/audio_sound.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/console.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/data/chunk_reader.h"
#include "engine/ds/ds_map.h"
#include "engine/files/save_area.h"
#include "engine/net/http_requests.h"

namespace {

constexpr const char* kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};
constexpr size_t kHeaderSize = 16; // container tag and size, chunk tag and size

// Never destroyed: the sound tables' exit hook joins the load threads
// through it, whatever order the process tears its statics down in.
std::vector<std::unique_ptr<CAudioGroup>>& g_Groups = *new std::vector<std::unique_ptr<CAudioGroup>>();

void LogState(const CAudioGroup& group)
{
    g_OutputConsole.Output("Audio group %d -> %s\n", group.index, kStateNames[int32_t(group.state)]);
}

uint32_t LoadU32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// The group file's AUDO chunk: its size must fit the file and its entry
// count its size.
bool ChunkFits(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize || std::memcmp(data + 8, "AUDO", 4) != 0) return false;
    const uint32_t chunkSize = LoadU32(data + 12);
    if (chunkSize < 4 || chunkSize > size - kHeaderSize) return false;
    const uint32_t count = LoadU32(data + kHeaderSize);
    return count <= (chunkSize - 4) / 4;
}

int LoadThread(Thread* thread)
{
    Audio_PrepareGroup(static_cast<CAudioGroup*>(thread->userData)->index);
    return 0;
}

void PostLoaded(int32_t group)
{
    const int32_t map = DS_CreateMapFromPairs(2, "type", 0.0, "audiogroup_load", "group_id", double(group),
                                              static_cast<const char*>(nullptr));
    Async_PostEvent(map, AUDIO_GROUP_LOAD_EVENT);
}

void ReleaseData(CAudioGroup& group)
{
    // The sounds point into the file: they lose their data with it.
    for (CSoundAsset* sound : group.sounds) {
        sound->FreeBuffer();
        sound->audioData = nullptr;
        sound->compressedData = nullptr;
        sound->compressedSize = 0;
    }
    MemoryManager::Free(group.fileData);
    group.fileData = nullptr;
    group.fileSize = 0;
}

} // namespace

CAudioGroup::~CAudioGroup()
{
    if (thread) thread->Join();
    MemoryManager::Free(fileData);
    MemoryManager::Free(name);
}

void AudioGroup_Load(ChunkReader& chunk)
{
    g_ErrorConsole.Output("AudioGroup_Load()\n");
    AudioGroup_FreeAll();
    const uint32_t count = chunk.ReadU32();
    if (!chunk.CheckCount(count, 4)) return;
    for (uint32_t i = 0; i < count; ++i) {
        auto group = std::make_unique<CAudioGroup>();
        group->index = int32_t(i);
        g_Groups.push_back(std::move(group));
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.ReadU32();
        if (offset == 0) continue;
        const char* name = chunk.At(offset).ReadStringField();
        if (chunk.Failed()) return;
        CAudioGroup& group = *g_Groups[i];
        MemoryManager::Free(group.name);
        group.name = String_Duplicate(name);
    }
}

void AudioGroup_BuildSoundLists()
{
    const int64_t count = int64_t(g_Groups.size());
    if (count == 0) return;
    for (const std::unique_ptr<CAudioGroup>& group : g_Groups) {
        group->sounds.clear();
        group->soundCount = group->listedCount = 0;
    }
    for (const std::unique_ptr<CSoundAsset>& sound : g_AudioSounds) {
        if (!sound || sound->audioGroup < 0 || sound->audioGroup >= count) continue;
        CAudioGroup& group = *g_Groups[size_t(sound->audioGroup)];
        group.sounds.push_back(sound.get());
        group.soundCount = group.listedCount = int32_t(group.sounds.size());
    }
}

bool AudioGroup_LoadFile(int32_t index)
{
    CAudioGroup* group = index == 0 ? nullptr : AudioGroup_Get(index);
    if (!group || group->soundCount <= 0 || group->state != AudioGroupState::Unloaded) return false;
    char fileName[128];
    std::snprintf(fileName, sizeof fileName, "audiogroup%d.dat", index);
    size_t size = 0;
    auto* data = static_cast<uint8_t*>(LoadSave_ReadFile(fileName, &size));
    if (!data) {
        g_OutputConsole.Output("Failed to load %s\n", fileName);
        return false;
    }
    if (!ChunkFits(data, size)) {
        g_OutputConsole.Output("Format error loading %s\n", fileName);
        MemoryManager::Free(data);
        return false;
    }
    group->fileData = data;
    group->fileSize = size;
    group->state = AudioGroupState::Loading;
    LogState(*group);
    group->preparedCount = 0;
    group->progress = 0;
    Audio_WAVs(data + kHeaderSize, LoadU32(data + 12), data, size, index);
    if (!group->thread) group->thread = std::make_unique<Thread>();
    if (!Thread_Create(group->thread.get(), LoadThread, group, "Audio group load thread", 1)) {
        // The next update still finds the thread not running and calls the
        // group loaded, as after a load.
        g_ErrorConsole.Output("Audio group load thread could not start (error %d)\n", group->thread->lastError);
    }
    return true;
}

bool AudioGroup_Unload(int32_t index)
{
    CAudioGroup* group = index == 0 ? nullptr : AudioGroup_Get(index);
    if (!group || group->state != AudioGroupState::Loaded) return false;
    group->state = AudioGroupState::Unloading;
    LogState(*group);
    Audio_StopGroup(index);
    return true;
}

bool AudioGroup_IsLoaded(int32_t index)
{
    if (index == 0) return true;
    const CAudioGroup* group = AudioGroup_Get(index);
    return group && group->state == AudioGroupState::Loaded;
}

bool AudioGroup_IsLoading(int32_t index)
{
    const CAudioGroup* group = AudioGroup_Get(index);
    return group && group->state == AudioGroupState::Loading;
}

double AudioGroup_GetProgress(int32_t index)
{
    if (index == 0) return 100.0;
    CAudioGroup* group = AudioGroup_Get(index);
    if (!group) return 0.0;
    if (group->state == AudioGroupState::Loaded) return 100.0;
    if (group->state != AudioGroupState::Loading || !group->thread) return 0.0;
    Mutex* lock = group->thread->termMutex.get();
    if (!lock) return double(group->progress);
    std::lock_guard<Mutex> guard(*lock);
    return double(group->progress);
}

const char* AudioGroup_GetName(int32_t index)
{
    const CAudioGroup* group = AudioGroup_Get(index);
    return group && group->name ? group->name : "<undefined>";
}

CAudioGroup* AudioGroup_Get(int32_t index)
{
    if (index < 0 || index >= int64_t(g_Groups.size())) return nullptr;
    return g_Groups[size_t(index)].get();
}

int32_t AudioGroup_Count()
{
    return int32_t(g_Groups.size());
}

void AudioGroup_StepProgress(int32_t index)
{
    CAudioGroup* group = AudioGroup_Get(index);
    if (!group || group->soundCount <= 0) return;
    ++group->preparedCount;
    const int32_t progress = int32_t(int64_t(group->preparedCount) * 100 / group->soundCount);
    Mutex* lock = group->thread ? group->thread->termMutex.get() : nullptr;
    if (!lock) {
        group->progress = progress;
        return;
    }
    std::lock_guard<Mutex> guard(*lock);
    group->progress = progress;
}

void AudioGroup_Update()
{
    for (size_t i = 1; i < g_Groups.size(); ++i) {
        CAudioGroup& group = *g_Groups[i];
        if (group.state == AudioGroupState::Unloading) {
            if (!Audio_GroupIsIdle(group.index)) continue;
            ReleaseData(group);
            if (group.state != AudioGroupState::Unloaded) {
                group.state = AudioGroupState::Unloaded;
                LogState(group);
            }
        } else if (group.state == AudioGroupState::Loading) {
            if (!group.thread || group.thread->running.load()) continue;
            group.state = AudioGroupState::Loaded;
            LogState(group);
            group.thread->Join();
            PostLoaded(group.index);
        }
    }
}

void AudioGroup_JoinLoads()
{
    for (const std::unique_ptr<CAudioGroup>& group : g_Groups) {
        if (group->thread) group->thread->Join();
    }
}

void AudioGroup_FreeAll()
{
    AudioGroup_JoinLoads();
    g_Groups.clear();
}
