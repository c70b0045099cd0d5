#include "engine/audio/audio.h"

#include <algorithm>
#include <memory>

#include "engine/audio/al_buffer.h"
#include "engine/audio/al_context.h"
#include "engine/audio/al_source.h"
#include "engine/audio/audio_emitter.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_group.h"
#include "engine/audio/audio_queue.h"
#include "engine/audio/audio_recorder.h"
#include "engine/audio/audio_sound.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/ogg_audio.h"
#include "engine/audio/sound_hardware.h"
#include "engine/core/console.h"
#include "engine/core/memory_manager.h"
#include "engine/core/timing.h"

AudioSwitches g_AudioSwitches;
AudioSourceSet g_AudioSources;

namespace {

constexpr int32_t kStreamThreads = 4;

std::unique_ptr<SoundHardware> g_SoundHardware;

#ifdef ENGINE_TESTING_HOOKS
AudioTraceListener g_TraceListener = nullptr;
void Trace(const char* step)
{
    if (g_TraceListener) g_TraceListener(step);
}
#else
void Trace(const char*) {}
#endif

void FreeSources()
{
    MemoryManager::Free(g_AudioSources.ids);
    g_AudioSources.ids = nullptr;
}

} // namespace

void Audio_Init()
{
    if (!g_SoundHardware) g_SoundHardware = std::make_unique<SoundHardware>();
    g_SoundHardware->Init();
    if (g_AudioSwitches.noAudio) {
        g_AudioSwitches.available = false;
        return;
    }
    if (!g_AudioSwitches.available) return;
    AudioListener_Create();
    Audio_CreateSources(g_AudioSources.voiceLimit + 1);
    alDistanceModel(AL_INVERSE_DISTANCE);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    const float orientation[6] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f}; // at, then up
    alListenerfv(AL_ORIENTATION, orientation);
    Audio_CheckError("Audio_Init");
}

void Audio_CreateSources(int32_t n)
{
    n = std::max(n, 0);
    g_AudioSources.count = n;
    g_AudioSources.voiceLimit = n - 1;
    FreeSources();
    g_AudioSources.ids =
        static_cast<int32_t*>(MemoryManager::Alloc(size_t(n) * sizeof(int32_t), __FILE__, __LINE__, true));
    alGenSources(n, g_AudioSources.ids);
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) g_OutputConsole.Output("Error creating audio sources %d\n", error);
    g_OggAudio.Init(kStreamThreads, n);
    g_AudioSources.voiceLimit = n;
    Audio_CheckError("Audio_CreateSources");
}

void Audio_Tick()
{
    if (!g_AudioSwitches.available) return;
    Trace("clock");
    AudioClock_SetLastBlockIfUnset(Timing_Time());
    AudioClock_SetTickTime(Timing_Time());
    Trace("groups");
    AudioGroup_Update();
    Trace("listener");
    AudioListener_Apply();
    Trace("checkStart");
    Audio_CheckError("Audio_Tick Start");
    Trace("streams");
    g_OggAudio.Update();
    Trace("ramps");
    AudioSounds_StepRamps();
    Trace("voices");
    Audio_TickVoices();
    Trace("emitters");
    AudioEmitter_TickAll();
    Trace("recorders");
    AudioRecorder_TickAll();
    Trace("queues");
    AudioQueue_TickAll();
    Trace("checkEnd");
    Audio_CheckError("Audio_Tick End");
}

void Audio_SetChannelCount(int32_t n)
{
    if (!g_AudioSwitches.available) return;
    // In 64 bits: the rounding must not overflow for the largest counts.
    const int64_t c = std::max<int64_t>(n, 2);
    const int32_t target = int32_t(std::min<int64_t>(c + c % 4, INT32_MAX));
    if (target == g_AudioSources.count) return;
    g_OutputConsole.Output("Audio setting channel count to %d\n", target);
    Audio_StopAll(true);
    g_OggAudio.Shutdown();
    if (g_AudioSources.ids) {
        for (int32_t i = 0; i < g_AudioSources.count; ++i) alSourcei(g_AudioSources.ids[i], AL_BUFFER, 0);
        alDeleteSources(g_AudioSources.count, g_AudioSources.ids);
        FreeSources();
    }
    Audio_FreeVoices();
    Audio_CreateSources(target);
}

int32_t Audio_IsAvailable()
{
    return g_AudioSwitches.available ? 1 : 0;
}

int32_t Audio_CheckError(const char* label)
{
    const int32_t code = alGetError();
    if (code == AL_NO_ERROR) return code;
    if (label) g_OutputConsole.Output("OpenAL error: %d (%s)\n", code, label);
    else g_OutputConsole.Output("OpenAL error: %d\n", code);
    return code;
}

void Audio_Shutdown()
{
    // The load threads make buffers in the context and write the sounds.
    AudioGroup_JoinLoads();
    SoundHardware_Close();
    Audio_FreeVoices();
    Audio_FreeEmitters();
    AudioListener_Free();
    FreeSources();
    g_AudioSources = AudioSourceSet{};
    Audio_FreeTables();
    AudioClock_SetTickTime(0);
    AudioClock_SetLastBlock(0);
}

void Audio_FreeTables()
{
    AudioGroup_FreeAll();
    Audio_FreeSounds();
}

#ifdef ENGINE_TESTING_HOOKS
void Audio_SetTraceListener(AudioTraceListener listener)
{
    g_TraceListener = listener;
}
#endif
