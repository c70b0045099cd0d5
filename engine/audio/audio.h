// The audio core in the engine's run: the switches ("-noaudio", the options'
// audio flag), start-up (sound hardware, listener, library sources), the
// per-frame tick and the rebuilding of the source set. Each tick step of a
// module not built yet (streams, recorders, queues) is called in its place
// and reports so. Shutdown joins the group load threads and closes the
// output device before anything they write or it mixes is freed. Main
// thread only.
#pragma once

#include <cstdint>

struct AudioSwitches {
    bool noAudio = false;   // "-noaudio": nothing opens, nothing plays
    bool available = false; // the options' audio flag; cleared under noAudio
};
extern AudioSwitches g_AudioSwitches;

// The library sources: voice i uses ids[i]; count is 128 at start.
struct AudioSourceSet {
    int32_t* ids = nullptr;
    int32_t count = 128;
    int32_t voiceLimit = 127; // the source count once the sources exist
};
extern AudioSourceSet g_AudioSources;

// Start-up, after the rooms are prepared: opens the sound hardware (not
// under noAudio, which clears the audio-available flag and stops here),
// then while audio is available the listener, voice limit + 1 sources, the
// inverse distance model and the listener's place facing +z.
void Audio_Init();
// Replaces the source-id array with n new sources and sets the streams up
// for them.
void Audio_CreateSources(int32_t n);
// Once per frame before the step; nothing while audio is unavailable.
void Audio_Tick();
// audio_channel_num: the sources become max(n, 2) + (max(n, 2) mod 4),
// every voice stopped and forgotten; nothing when that is the count already
// or while audio is unavailable.
void Audio_SetChannelCount(int32_t n);
// 1 while the audio-available flag is set, else 0.
int32_t Audio_IsAvailable();
// Reads and clears the library error; a non-zero code is logged with the
// label ("OpenAL error: %d (%s)\n", or "OpenAL error: %d\n" without one).
int32_t Audio_CheckError(const char* label);
// End of a run: joins the group load threads, closes the device, then
// frees the sources, voices, emitters, listener, sounds, groups and the
// context, so the next run starts afresh.
void Audio_Shutdown();
// The data file's audio tables emptied before a new one is read.
void Audio_FreeTables();

#ifdef ENGINE_TESTING_HOOKS
// Test builds: the listener hears the name of each step of the tick as it
// starts. Null: nothing is traced.
using AudioTraceListener = void (*)(const char* step);
void Audio_SetTraceListener(AudioTraceListener listener);
#endif
