// Emitters, the listener and falloff on the loopback device: slots and
// their growth, refused values, pitch and gain reaching the source, voices
// leaving their emitter when done, listener indices and falloff models.
#include "tests/engine/audio/audio_engine_support.h"

#include <cmath>

namespace audio_test {
namespace {

using EmitterTest = AudioEngineTest;

TEST_F(EmitterTest, AFreedSlotIsTakenAgainAndTheTableGrowsByEight)
{
    for (int32_t i = 0; i < 8; ++i) ASSERT_EQ(Audio_CreateEmitter(), i);
    EXPECT_EQ(g_AudioEmitters.size(), 8u);
    Audio_SetEmitterGain(3, 0.25f);
    Audio_FreeEmitter(3);
    EXPECT_FALSE(Audio_EmitterExists(3));
    EXPECT_EQ(Audio_CreateEmitter(), 3);
    EXPECT_FLOAT_EQ(Audio_GetEmitterGain(3), 1.0f) << "taken again, reset";
    EXPECT_EQ(Audio_CreateEmitter(), 8);
    EXPECT_EQ(g_AudioEmitters.size(), 16u);
    EXPECT_EQ(Audio_CountEmitters(), 9);
    EXPECT_FALSE(Audio_EmitterExists(9)) << "a slot of the growth stays empty";
}

TEST_F(EmitterTest, RefusedGainsAndTheMasterGain)
{
    const int32_t e = Audio_CreateEmitter();
    Audio_SetEmitterGain(e, 0.5f);
    Audio_SetEmitterGain(e, -1.0f);
    EXPECT_FLOAT_EQ(Audio_GetEmitterGain(e), 0.5f);
    Audio_SetEmitterGain(e, std::nanf(""));
    EXPECT_FLOAT_EQ(Audio_GetEmitterGain(e), 0.5f);
    EXPECT_FLOAT_EQ(Audio_GetEmitterGain(40), 0.0f);
    EXPECT_FLOAT_EQ(Audio_GetEmitterPitch(40), 1.0f);

    Audio_SetMasterGain(0, -1.0f);
    EXPECT_FLOAT_EQ(Audio_GetMasterGain(0), 0.0f);
    EXPECT_FLOAT_EQ(alcGetCurrentContext()->listener.gain, 0.0f) << "the library at once";
    Audio_SetMasterGain(1, 0.7f);
    EXPECT_FLOAT_EQ(Audio_GetMasterGain(1), 0.0f);
}

TEST_F(EmitterTest, EmitterPitchAndGainMultiplyTheSounds)
{
    const int32_t sound = AddSound(Constant(48000));
    Audio_GetSound(sound)->pitch = 1.5f;
    Audio_GetSound(sound)->gain = 0.5f;
    const int32_t e = Audio_CreateEmitter();
    Audio_SetEmitterGain(e, 0.5f);
    Audio_SetEmitterPosition(e, 10.0f, 20.0f, 30.0f);
    const int32_t voice = Audio_PlaySound(e, sound, 0, 1);
    ASSERT_GT(voice, 400000);
    const int32_t source = SourceOf(voice);
    EXPECT_FLOAT_EQ(Record(source)->gain, 0.25f);
    EXPECT_FLOAT_EQ(Record(source)->position[2], 30.0f);
    Audio_SetEmitterPitch(e, 2.0f);
    EXPECT_FLOAT_EQ(GetF(source, AL_PITCH), 3.0f);
    Audio_SetEmitterGain(e, 1.0f);
    Tick(0);
    EXPECT_FLOAT_EQ(Record(source)->gain, 0.5f) << "the tick: voice x sound x emitter gain";

    Audio_SetEmitterPosition(e, 1.0f, 2.0f, 3.0f);
    Tick(0);
    EXPECT_FLOAT_EQ(Record(source)->position[0], 1.0f) << "voices follow their emitter each tick";
}

TEST_F(EmitterTest, AFinishedVoiceLeavesItsEmitterInTheNextTick)
{
    const int32_t sound = AddSound(Constant(100));
    const int32_t e = Audio_CreateEmitter();
    const int32_t voice = Audio_PlaySound(e, sound, 0, 1);
    CAudioEmitter& emitter = *Audio_GetEmitter(e);
    ASSERT_EQ(emitter.voices.size(), 1u);
    CAudioVoice* record = emitter.voices[0];
    Render(); // plays its 100 frames out
    EXPECT_EQ(State(SourceOf(voice)), AL_STOPPED);
    Tick(16000);
    EXPECT_EQ(emitter.voices[0], nullptr);
    EXPECT_EQ(record->emitter, nullptr);
    EXPECT_FALSE(record->active);
    Audio_PlaySound(e, sound, 0, 1);
    EXPECT_EQ(emitter.voices.size(), 1u) << "the slot is reused";

    int32_t answer = 0;
    EXPECT_EQ(Printed([&] { answer = Audio_PlaySound(40, sound, 0, 1); }), "");
    EXPECT_EQ(answer, -1) << "outside the table";
    Audio_FreeEmitter(e);
    EXPECT_EQ(Printed([&] { answer = Audio_PlaySound(e, sound, 0, 1); }),
              "Audio_PlaySound Attempting to play sound on inactive emitter 0\n");
    EXPECT_EQ(answer, -1);
}

TEST_F(EmitterTest, OnlyListenerZeroExists)
{
    Audio_SetListenerPosition(1, 5.0f, 5.0f, 5.0f);
    Audio_SetListenerPosition(0, 1.0f, 2.0f, 3.0f);
    Tick(0);
    EXPECT_FLOAT_EQ(alcGetCurrentContext()->listener.position[0], 1.0f);
    EXPECT_EQ(Audio_GetListenerInfo(1), -1);
    EXPECT_EQ(Audio_GetListenerData(1), -1);
    const int32_t info = Audio_GetListenerInfo(0);
    ASSERT_GE(info, 0);
    EXPECT_EQ(MapText(info, "name"), "default");
    EXPECT_EQ(MapReal(info, "mask"), 1.0);
    EXPECT_EQ(MapReal(info, "index"), 0.0);
    DS_DestroyMap(info);
    const int32_t data = Audio_GetListenerData(0);
    EXPECT_EQ(MapReal(data, "z"), 3.0);
    EXPECT_EQ(MapReal(data, "lookat_z"), 1.0);
    EXPECT_EQ(MapReal(data, "up_y"), 1.0);
    DS_DestroyMap(data);
    EXPECT_EQ(Audio_GetListenerCount(), 1);
}

TEST_F(EmitterTest, FalloffModels)
{
    const int32_t sound = AddSound(Constant(4800));
    const int32_t voice = Audio_PlaySoundAt(sound, 10, 0, 0, 50, 500, 1, 0, 1);
    EXPECT_EQ(Get(SourceOf(voice), AL_DISTANCE_MODEL), 0) << "model 0 until one is set";
    EXPECT_EQ(alcGetCurrentContext()->distanceModel, AL_INVERSE_DISTANCE);
    EXPECT_EQ(Get(SourceOf(voice), AL_SOURCE_RELATIVE), 0);

    Audio_SetFalloffModel(3);
    EXPECT_EQ(alcGetCurrentContext()->distanceModel, AL_LINEAR_DISTANCE);
    EXPECT_EQ(Printed([] { Audio_SetFalloffModel(9); }), "Attempting to set audio falloff to unknown model\n");
    EXPECT_EQ(alcGetCurrentContext()->distanceModel, AL_LINEAR_DISTANCE) << "unchanged";
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(Printed([&] { Audio_PlaySoundAt(sound, 0, 0, 0, 1, 2, 1, 0, 1); })
                      .find("Audio falloff is an unknown model\n"),
                  std::string::npos);
    }
}

} // namespace
} // namespace audio_test
