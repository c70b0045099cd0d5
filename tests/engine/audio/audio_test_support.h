// Audio tests without a sound card: a loopback device that mixes on the
// calling thread (Render mixes one block and advances the sources), a
// fixture that makes a fresh context on it current, and a fake engine clock.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/audio/al_buffer.h"
#include "engine/audio/al_context.h"
#include "engine/audio/al_device.h"
#include "engine/audio/al_source.h"
#include "engine/audio/mixer.h"
#include "engine/audio/speaker_panning.h"
#include "engine/core/timing.h"

namespace audio_test {

class LoopbackDevice : public ALCdevice_struct {
public:
    explicit LoopbackDevice(int32_t deviceFormat = AL_FORMAT_STEREO16, int32_t rate = 48000)
        : m_format(deviceFormat), m_rate(rate)
    {
    }
    void OpenPlayback(const char*) override
    {
        format = m_format;
        frequency = m_rate;
        outputChannels = AudioFormat_Channels(m_format);
    }
    // One block as raw bytes of the device format.
    std::vector<uint8_t> Render(int32_t frames)
    {
        std::vector<uint8_t> out(size_t(frames) * size_t(AudioFormat_Channels(format)) *
                                 size_t(AudioFormat_BytesPerSample(format)));
        Mixer_MixBlock(this, out.data(), frames);
        Mixer_AdvanceSources(this, frames);
        return out;
    }
    std::vector<int16_t> Render16(int32_t frames)
    {
        const std::vector<uint8_t> bytes = Render(frames);
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), bytes.size());
        return samples;
    }
    std::vector<float> RenderFloat(int32_t frames)
    {
        const std::vector<uint8_t> bytes = Render(frames);
        std::vector<float> samples(bytes.size() / 4);
        std::memcpy(samples.data(), bytes.data(), bytes.size());
        return samples;
    }

private:
    int32_t m_format;
    int32_t m_rate;
};

// The engine clock under the test's hand (microseconds).
inline std::atomic<int64_t> g_FakeNow{0};
inline int64_t FakeClock()
{
    return g_FakeNow.load();
}
inline void FakeSleep(int64_t) {}

// A current context on a fresh loopback device, opened and panned as
// AudioDevice_Open does; the clocks start from 0.
class AudioLibraryTest : public testing::Test {
protected:
    void MakeCurrent(int32_t deviceFormat)
    {
        Release();
        device = new LoopbackDevice(deviceFormat);
        device->OpenPlayback("null");
        Speaker_SetupPanning(device);
        context = AudioContext_Create(device);
        alcMakeContextCurrent(context);
    }
    void SetUp() override
    {
        alGetError();
        AudioClock_TestReset();
        MakeCurrent(AL_FORMAT_STEREO16);
    }
    void TearDown() override
    {
        Release();
        AudioClock_TestReset();
        alGetError();
    }
    void Release()
    {
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        delete device;
        context = nullptr;
        device = nullptr;
    }

    int32_t GenSource()
    {
        int32_t id = 0;
        alGenSources(1, &id);
        return id;
    }
    // A buffer over samples (kept alive by the caller).
    int32_t Buffer(int32_t format, const void* data, int32_t size, int32_t rate = 48000)
    {
        int32_t id = 0;
        alGenBuffers(1, &id);
        alBufferData(id, format, data, size, rate);
        return id;
    }
    int32_t Mono16(const std::vector<int16_t>& samples, int32_t rate = 48000)
    {
        return Buffer(AL_FORMAT_MONO16, samples.data(), int32_t(samples.size() * 2), rate);
    }
    int32_t Get(int32_t source, int32_t param)
    {
        int32_t value = -1;
        alGetSourcei(source, param, &value);
        return value;
    }
    ALsource* Record(int32_t source) { return AL_FindSource(context, source); }

    LoopbackDevice* device = nullptr;
    ALCcontext_struct* context = nullptr;
};

} // namespace audio_test
