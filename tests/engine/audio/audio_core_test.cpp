// Audio start-up, the per-frame tick and the channel count, on the
// loopback device: what Audio_Init makes, the order of the tick's steps,
// nothing while audio is off, and the source counts scripts can ask for.
#include "tests/engine/audio/audio_test_support.h"

#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/sound_hardware.h"

namespace audio_test {
namespace {

std::vector<std::string> g_Steps;
void Note(const char* step)
{
    g_Steps.push_back(step);
}

int32_t LiveSources()
{
    int32_t n = 0;
    for (const ALsource* s = alcGetCurrentContext()->sourceHead; s; s = s->next) ++n;
    return n;
}

class AudioCoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_switches = g_AudioSwitches;
        g_AudioSwitches = AudioSwitches{.noAudio = false, .available = true};
        AudioDevice_TestSetFactory([]() -> ALCdevice_struct* { return new LoopbackDevice(); });
        AudioClock_TestReset();
        g_Steps.clear();
        Audio_SetTraceListener(Note);
    }
    void TearDown() override
    {
        Audio_SetTraceListener(nullptr);
        Audio_Shutdown();
        AudioDevice_TestSetFactory(nullptr);
        g_AudioSwitches = m_switches;
        alGetError();
    }
    // Audio_Init with its not-built reports kept out of the log.
    void Init()
    {
        testing::internal::CaptureStdout();
        Audio_Init();
        testing::internal::GetCapturedStdout();
    }

private:
    AudioSwitches m_switches;
};

TEST_F(AudioCoreTest, StartUpMakes128SourcesTheInverseModelAndTheListenerFacingPlusZ)
{
    Init();
    ALCcontext_struct* context = alcGetCurrentContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(g_AudioSources.count, 128);
    EXPECT_EQ(g_AudioSources.voiceLimit, 128);
    EXPECT_EQ(LiveSources(), 128);
    for (int32_t i = 0; i < 128; ++i) EXPECT_EQ(g_AudioSources.ids[i], i + 1);
    EXPECT_EQ(context->distanceModel, AL_INVERSE_DISTANCE);
    const ALlistener& listener = context->listener;
    EXPECT_EQ(std::vector<float>(listener.at, listener.at + 3), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(std::vector<float>(listener.up, listener.up + 3), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(Audio_IsAvailable(), 1);
    EXPECT_EQ(alGetError(), 0);
}

TEST_F(AudioCoreTest, WithoutTheAudioFlagTheHardwareOpensButNoSourceIsMade)
{
    g_AudioSwitches.available = false;
    Init();
    EXPECT_NE(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(alcGetCurrentContext()->sourceHead, nullptr);
    EXPECT_EQ(g_AudioSources.ids, nullptr);
    Audio_Tick();
    EXPECT_EQ(g_Steps, std::vector<std::string>{}) << "the tick does nothing";
    EXPECT_EQ(AudioClock_TickTime(), 0);
}

TEST_F(AudioCoreTest, NoAudioOpensNothingAndSwitchesAudioOff)
{
    g_AudioSwitches.noAudio = true;
    testing::internal::CaptureStdout();
    Audio_Init();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(SoundHardware_Context(), nullptr);
    EXPECT_EQ(Audio_IsAvailable(), 0);
    Audio_Tick();
    EXPECT_EQ(g_Steps, std::vector<std::string>{});
}

TEST_F(AudioCoreTest, TheTickRunsItsStepsInOrderAndStampsTheFrame)
{
    Init();
    testing::internal::CaptureStdout();
    Audio_Tick();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"clock", "groups", "listener", "checkStart", "streams", "ramps",
                                                 "voices", "emitters", "recorders", "queues", "checkEnd"}));
    EXPECT_GT(AudioClock_TickTime(), 0);
    EXPECT_GT(AudioClock_LastBlock(), 0) << "the first tick sets the first-tick time";

    // An error pending when the check runs (the listener step before it
    // reports one of its own).
    Audio_SetTraceListener([](const char* step) {
        if (std::string(step) == "checkStart") AL_SetError(AL_INVALID_ENUM);
    });
    testing::internal::CaptureStdout();
    Audio_Tick();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "OpenAL error: 40962 (Audio_Tick Start)\n");

    AL_SetError(AL_INVALID_ENUM);
    Audio_SetTraceListener(nullptr);
    testing::internal::CaptureStdout();
    Audio_Tick();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error setting listener position 40962\n")
        << "the listener is applied first and reports what it finds";
}

TEST_F(AudioCoreTest, TheChannelCountRoundsUpAndReplacesEverySourceAndVoice)
{
    struct Case {
        int32_t asked;
        int32_t sources;
    };
    for (const Case& c : {Case{1, 4}, Case{2, 4}, Case{3, 6}, Case{4, 4}, Case{5, 6}, Case{6, 8}, Case{7, 10}}) {
        Init();
        g_AudioVoices.push_back(std::make_unique<CAudioVoice>());
        testing::internal::CaptureStdout();
        Audio_SetChannelCount(c.asked);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("Audio setting channel count to " + std::to_string(c.sources) + "\n"),
                  std::string::npos)
            << c.asked << ": " << printed;
        EXPECT_EQ(g_AudioSources.count, c.sources) << c.asked;
        EXPECT_EQ(g_AudioSources.voiceLimit, c.sources) << c.asked;
        EXPECT_EQ(LiveSources(), c.sources) << c.asked;
        EXPECT_TRUE(g_AudioVoices.empty()) << c.asked;
        Audio_Shutdown();
    }
    Init();
    testing::internal::CaptureStdout();
    Audio_SetChannelCount(128);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "already 128 sources";
    EXPECT_EQ(LiveSources(), 128);

    g_AudioSwitches.available = false;
    Audio_SetChannelCount(8);
    EXPECT_EQ(g_AudioSources.count, 128) << "nothing while audio is unavailable";
}

TEST_F(AudioCoreTest, ShutdownClosesTheDeviceAndForgetsEverything)
{
    Init();
    g_AudioVoices.push_back(std::make_unique<CAudioVoice>());
    Audio_Shutdown();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(SoundHardware_Context(), nullptr);
    EXPECT_EQ(g_AudioSources.ids, nullptr);
    EXPECT_EQ(g_AudioSources.count, 128);
    EXPECT_TRUE(g_AudioVoices.empty());
    Init();
    EXPECT_EQ(LiveSources(), 128) << "a second run starts afresh";
}

} // namespace
} // namespace audio_test
