// Tests of the audio core on the loopback device: audio started as the
// game starts it (128 sources, the listener), a fake engine clock, voice
// ids from 400001, and sounds made directly in the sound table from PCM
// the fixture keeps alive. Render mixes one block on the calling thread.
#pragma once

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_emitter.h"
#include "engine/audio/audio_group.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_sound.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/sound_hardware.h"
#include "engine/core/conversions.h"
#include "engine/data/chunk_reader.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/data/chunk_reader.h"
#include "tests/engine/audio/audio_test_support.h"

namespace audio_test {

// The value of key in ds_map map: its text ("" for a number or no key), or
// its number (NaN for a text or no key).
inline std::string MapText(int32_t map, const char* key)
{
    const CDS_Map* m = DS_GetMap(map);
    RValue k{};
    RValue_SetString(&k, key);
    const CDS_MapPair* pair = m ? m->Find(k) : nullptr;
    RValue_Release(&k);
    return pair && pair->value.kind == VALUE_STRING ? RValue_GetString(pair->value) : "";
}
inline double MapReal(int32_t map, const char* key)
{
    const CDS_Map* m = DS_GetMap(map);
    RValue k{};
    RValue_SetString(&k, key);
    const CDS_MapPair* pair = m ? m->Find(k) : nullptr;
    RValue_Release(&k);
    return pair && pair->value.kind == VALUE_REAL ? pair->value.val : std::nan("");
}

class AudioEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_switches = g_AudioSwitches;
        g_AudioSwitches = AudioSwitches{.noAudio = false, .available = true};
        AudioDevice_TestSetFactory([]() -> ALCdevice_struct* { return new LoopbackDevice(); });
        AudioClock_TestReset();
        g_FakeNow = 1000000;
        m_timing = Timing_SetHooks({FakeClock, FakeSleep});
        g_FakeNow = 0;
        Timing_Init(); // engine time counts from the fake clock's 0
        g_FakeNow = 1000000;
        Audio_TestResetVoiceIds();
        // The not-built stream and queue steps report once: not here.
        testing::internal::CaptureStdout();
        Audio_Init();
        Tick(0);
        testing::internal::GetCapturedStdout();
        alGetError();
    }
    void TearDown() override
    {
        Audio_Shutdown();
        AudioDevice_TestSetFactory(nullptr);
        Timing_SetHooks(m_timing);
        Timing_Init();
        g_AudioSwitches = m_switches;
        AudioClock_TestReset();
        alGetError();
    }

    LoopbackDevice& Device() { return *static_cast<LoopbackDevice*>(SoundHardware_Context()->device); }
    std::vector<int16_t> Render(int32_t frames = 1600) { return Device().Render16(frames); }

    // The clock moves on, then one audio tick; the device has kept up (its
    // last block ends now), so sources started in this frame start at once.
    void Tick(int64_t microseconds)
    {
        g_FakeNow += microseconds;
        Audio_Tick();
        AudioClock_SetLastBlock(g_FakeNow.load());
    }

    // A plain sound in the next slot of the sound table, playing samples
    // (mono 16-bit) from its own buffer; its id.
    int32_t AddSound(const std::vector<int16_t>& samples, int32_t group = 0, int32_t rate = 48000,
                     const char* name = "snd")
    {
        m_samples.push_back(samples);
        auto sound = std::make_unique<CSoundAsset>();
        sound->Load(SoundRecord{.name = name, .kind = 101, .fileName = name, .audioGroup = group});
        const std::vector<int16_t>& kept = m_samples.back();
        sound->libraryBuffer = AudioBuffer_FromPCM(kept.data(), int32_t(kept.size() * 2), 1, 16, rate);
        return Audio_TestAddSound(std::move(sound), name);
    }
    static std::vector<int16_t> Constant(size_t frames, int16_t value = 16384)
    {
        return std::vector<int16_t>(frames, value);
    }

    // The library source of a voice id.
    int32_t SourceOf(int32_t voiceId)
    {
        for (const auto& voice : g_AudioVoices) {
            if (voice->voiceId == voiceId) return Audio_VoiceSource(*voice);
        }
        return 0;
    }
    int32_t State(int32_t source) { return Get(source, AL_SOURCE_STATE); }
    int32_t Get(int32_t source, int32_t param)
    {
        int32_t value = -1;
        alGetSourcei(source, param, &value);
        return value;
    }
    float GetF(int32_t source, int32_t param)
    {
        float value = -1.0f;
        alGetSourcef(source, param, &value);
        return value;
    }
    ALsource* Record(int32_t source) { return AL_FindSource(alcGetCurrentContext(), source); }

    // Runs f with the output console captured; what it printed.
    template <typename F>
    static std::string Printed(F f)
    {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }

    // Groups from an AGRP chunk of count unnamed groups.
    static void MakeGroups(uint32_t count)
    {
        std::vector<uint8_t> chunk(4 + 4 * size_t(count), 0);
        std::memcpy(chunk.data(), &count, 4);
        ChunkFault fault;
        ChunkReader reader(chunk.data(), chunk.size(), 0, chunk.size(), "AGRP", &fault);
        testing::internal::CaptureStdout();
        AudioGroup_Load(reader);
        testing::internal::GetCapturedStdout();
    }

private:
    AudioSwitches m_switches;
    TimingHooks m_timing{};
    std::deque<std::vector<int16_t>> m_samples;
};

} // namespace audio_test
