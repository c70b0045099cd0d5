// Voices on the loopback device: ids, what a centred voice mixes to, the
// soft stop and when its source stops, timed gain ramps, priority stealing,
// pitch and track-position limits, and the refusals of a play.
#include "tests/engine/audio/audio_engine_support.h"

#include "engine/audio/audio_builtins.h"

namespace audio_test {
namespace {

using VoiceTest = AudioEngineTest;

// Every sample of a stereo block equal to value.
bool Steady(const std::vector<int16_t>& block, int16_t value)
{
    for (int16_t sample : block) {
        if (sample != value) return false;
    }
    return true;
}

TEST_F(VoiceTest, VoicesCountFromTheFirstIdAndACentredMonoSoundIsHeardOnBothChannels)
{
    const int32_t sound = AddSound(Constant(4800));
    EXPECT_EQ(Audio_PlaySoundSimple(sound, 10, 0), 400001);
    EXPECT_EQ(Audio_PlaySoundSimple(sound, 10, 0), 400002);
    Audio_StopSound(400002);
    Tick(0);
    Tick(0);
    const std::vector<int16_t> block = Render();
    EXPECT_TRUE(Steady(block, 11585)) << block[0] << " " << block[1];
    EXPECT_TRUE(Audio_IsPlaying(400001));
    EXPECT_TRUE(Audio_IsPlaying(sound));
}

TEST_F(VoiceTest, ASoftStopMutesAtOnceRampsOneBlockAndStopsTheSourceTwoTicksLater)
{
    const int32_t sound = AddSound(Constant(4800));
    const int32_t voice = Audio_PlaySoundSimple(sound, 10, 1);
    const int32_t source = SourceOf(voice);
    EXPECT_TRUE(Steady(Render(), 11585));

    Audio_StopSound(voice); // frame k
    EXPECT_FALSE(Audio_IsPlaying(voice)) << "false from the stop on";
    const std::vector<int16_t> fade = Render();
    EXPECT_GT(fade[0], 11000);
    EXPECT_LT(fade[fade.size() - 2], 20);
    EXPECT_TRUE(Steady(Render(), 0));
    Tick(16000); // frame k + 1
    EXPECT_EQ(State(source), AL_PLAYING);
    Tick(16000); // frame k + 2
    EXPECT_EQ(State(source), AL_STOPPED);
    EXPECT_FALSE(g_AudioVoices[0]->active);
}

TEST_F(VoiceTest, AGainRampIsLinearInEngineTime)
{
    const int32_t sound = AddSound(Constant(4800));
    const int32_t voice = Audio_PlaySoundSimple(sound, 10, 1);
    Render();
    Audio_SetSoundGain(voice, 0.0f, 1000);
    Tick(500000);
    EXPECT_FLOAT_EQ(g_AudioVoices[0]->gain, 0.5f);
    Render(); // the library ramps to the new gain over one block
    EXPECT_TRUE(Steady(Render(), 5792));

    Audio_SetSoundGain(voice, 0.5f, 0);
    EXPECT_EQ(g_AudioVoices[0]->rampEndTime, 0) << "the current value stops the ramp";
    Tick(100000);
    EXPECT_FLOAT_EQ(g_AudioVoices[0]->gain, 0.5f);

    // The end is formed in 64 bits: an hour is not a wrapped negative time.
    Audio_SetSoundGain(voice, 1.0f, 3600000);
    EXPECT_EQ(g_AudioVoices[0]->rampEndTime - g_AudioVoices[0]->rampStartTime, int64_t(3600000) * 1000);
}

TEST_F(VoiceTest, WhenEveryVoiceIsBusyOnlyALowerPriorityOrASoftStopIsStolen)
{
    const int32_t sound = AddSound(Constant(4800));
    for (int32_t i = 0; i < 128; ++i) ASSERT_EQ(Audio_PlaySoundSimple(sound, 1, 1), 400001 + i);
    EXPECT_EQ(Audio_PlaySoundSimple(sound, 1, 1), -1) << "nothing below priority 1";
    EXPECT_EQ(Audio_PlaySoundSimple(sound, 2, 1), 400129);
    EXPECT_EQ(g_AudioVoices[0]->voiceId, 400129) << "the first of the lowest is taken";

    Audio_StopSound(400050);
    EXPECT_EQ(Audio_PlaySoundSimple(sound, 1, 1), 400130);
    EXPECT_EQ(g_AudioVoices[49]->voiceId, 400130) << "a soft-stopping voice goes first";
    EXPECT_EQ(State(SourceOf(400130)), AL_PLAYING);
}

TEST_F(VoiceTest, PitchIsClampedAndATrackStartMustLieInsideTheSound)
{
    const int32_t sound = AddSound(Constant(2400)); // 0.05 s
    Audio_SetSoundPitch(sound, 1000.0f);
    EXPECT_FLOAT_EQ(Audio_GetSoundPitch(sound), 256.0f);
    Audio_SetSoundPitch(sound, 0.0f);
    EXPECT_FLOAT_EQ(Audio_GetSoundPitch(sound), 0.0039f);
    Audio_SetSoundPitch(sound, 1.0f);

    EXPECT_FLOAT_EQ(Audio_GetSoundLength(sound), 0.05f);
    Audio_SetTrackPosition(sound, 0.05f);
    EXPECT_EQ(Audio_GetTrackPosition(sound), 0.0f) << "the length itself is ignored";
    Audio_SetTrackPosition(sound, 0.025f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPosition(sound), 0.025f);
    // A new voice begins there: the second half, 1200 frames.
    const int32_t voice = Audio_PlaySoundSimple(sound, 1, 0);
    EXPECT_EQ(Record(SourceOf(voice))->playPosition, 1200u);
}

TEST_F(VoiceTest, APlayIsRefusedForAnUnknownSoundAndForAGroupNotLoaded)
{
    MakeGroups(2);
    const int32_t loaded = AddSound(Constant(100), 0, 48000, "near");
    const int32_t away = AddSound(Constant(100), 1, 48000, "far");
    int32_t answer = 1;
    EXPECT_EQ(Printed([&] { answer = Audio_PlaySoundSimple(99, 1, 0); }),
              "Error: no sound exists for soundid 99\n");
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Printed([&] { answer = Audio_PlaySoundSimple(away, 1, 0); }), "far: Audio Group 1 is not loaded\n");
    EXPECT_EQ(answer, -1);
    EXPECT_GT(Audio_PlaySoundSimple(loaded, 1, 0), 400000);

    g_AudioSwitches.available = false;
    EXPECT_EQ(Audio_PlaySoundSimple(loaded, 1, 0), -1);
}

TEST_F(VoiceTest, PauseAndResumeKeepThePlaceAndAVoiceMaskReachesItsSource)
{
    const int32_t sound = AddSound(Constant(48000));
    const int32_t voice = Audio_PlaySoundSimple(sound, 1, 0);
    Render();
    Audio_PauseSound(sound);
    EXPECT_TRUE(Audio_IsPaused(voice));
    EXPECT_TRUE(Audio_IsPlaying(voice)) << "a paused voice still plays";
    EXPECT_TRUE(Steady(Render(), 0));
    Audio_ResumeAll();
    EXPECT_EQ(Record(SourceOf(voice))->playPosition, 1600u);

    Audio_SetSoundListenerMask(voice, 0x80000000u);
    EXPECT_EQ(Record(SourceOf(voice))->listenerMask, 0x80000000u);
    EXPECT_GE(Audio_GetSoundListenerMask(voice), 2147483648u);
    EXPECT_EQ(Audio_GetSoundListenerMask(sound), 1u) << "sound ids have no mask";
}

TEST_F(VoiceTest, StopAllAtTheGameEndStopsEveryVoiceAtOnce)
{
    const int32_t sound = AddSound(Constant(4800));
    Audio_PlaySoundSimple(sound, 1, 1);
    Audio_PlaySoundSimple(sound, 1, 1);
    Audio_StopAll(true);
    for (const auto& voice : g_AudioVoices) {
        EXPECT_FALSE(voice->active);
        EXPECT_EQ(State(Audio_VoiceSource(*voice)), AL_STOPPED);
    }
}

} // namespace
} // namespace audio_test
