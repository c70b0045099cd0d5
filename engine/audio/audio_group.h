// Audio groups: group 0's sounds live in the data file; every other group's
// live in "audiogroup%d.dat", loaded on request by an "Audio group load
// thread" and released once none of its voices plays. The table (from AGRP)
// owns its records, each its file data, name, thread and sound list. Only
// the main thread writes the state; the load thread writes its group's
// sounds and, under the thread's "TermMutex", the progress. A loading
// group's sounds answer as without data, and every load thread is joined
// before the tables are freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/thread.h"

class ChunkReader;
class CSoundAsset;

enum class AudioGroupState : int32_t { Unloaded = 0, Loading = 1, Loaded = 2, Unloading = 3 };

// The async event kind of finished loads.
constexpr int32_t AUDIO_GROUP_LOAD_EVENT = 72;

class CAudioGroup {
public:
    CAudioGroup() = default;
    ~CAudioGroup();
    CAudioGroup(const CAudioGroup&) = delete;
    CAudioGroup& operator=(const CAudioGroup&) = delete;

    AudioGroupState state = AudioGroupState::Unloaded;
    int32_t index = 0;
    int32_t soundCount = 0;
    int32_t listedCount = 0;
    int32_t preparedCount = 0; // load thread only
    int32_t progress = 0;      // percent, under the thread's TermMutex
    uint8_t* fileData = nullptr;
    size_t fileSize = 0;
    char* name = nullptr;
    std::unique_ptr<Thread> thread; // made on the first load, kept
    std::vector<CSoundAsset*> sounds;
};

// AGRP: "AudioGroup_Load()\n", then one record per entry with its name.
// Read only while the options' audio flag is set (the composition root
// decides). Bad counts and offsets fault the reader.
void AudioGroup_Load(ChunkReader& chunk);
// Game preparation: counts and lists each group's sounds.
void AudioGroup_BuildSoundLists();

// Starts loading group g on its thread; false when refused (see the log).
bool AudioGroup_LoadFile(int32_t group);
// Starts releasing group g; false for group 0, a bad index or a group not
// loaded.
bool AudioGroup_Unload(int32_t group);
bool AudioGroup_IsLoaded(int32_t group);
// True while group g's load thread prepares its sounds.
bool AudioGroup_IsLoading(int32_t group);
double AudioGroup_GetProgress(int32_t group);
const char* AudioGroup_GetName(int32_t group);
CAudioGroup* AudioGroup_Get(int32_t index);
int32_t AudioGroup_Count();
// Load thread: one more sound of group prepared.
void AudioGroup_StepProgress(int32_t group);

// The audio tick's group pass: finished loads become loaded and post their
// kind-72 event; unloading groups release their data once idle.
void AudioGroup_Update();

// Waits for every load thread to end.
void AudioGroup_JoinLoads();
// Joins the threads, then frees every group.
void AudioGroup_FreeAll();
