// Audio tracks of a sequence on the real voices and emitters (loopback
// device): the first update's emitter per key, a voice started at the
// head's place in the keyframe, restarted when the head turns, stopped when
// the head leaves the keyframe, and released with the instance.
#include <gtest/gtest.h>

#include "engine/audio/audio_emitter.h"
#include "engine/audio/audio_voice.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/sequence_playback.h"
#include "engine/sequence/track_evaluation.h"
#include "engine/world/sequence_manager.h"
#include "tests/engine/audio/audio_engine_support.h"
#include "tests/engine/sequence/sequence_test_support.h"

using namespace sequence_test;

namespace {

class SequenceAudio : public audio_test::AudioEngineTest {
protected:
    void SetUp() override
    {
        AudioEngineTest::SetUp();
        sound = AddSound(Constant(48000 * 4));
        sequence = Owned(new CSequence());
        sequence->length = 100;
        sequence->playbackSpeed = 30; // frames per second: 30 frames = 1 s
        track = new CSequenceAudioTrack();
        auto* key = new CAudioTrackKey();
        key->channel = 0;
        key->soundIndex = sound;
        std::unique_ptr<Keyframe::ChannelMap> map = OneKey(key);
        track->keyframes->AddKeyframe(10, 60, false, false, map);
        sequence->AddTrackAtHead(track);
        instance = Owned(new CSequenceInstance());
        SequenceStack_Push(sequence.get());
        SequenceInstance_CreateAudioEmitters(instance.get(), sequence->tracks);
        SequenceStack_Pop();
    }

    void TearDown() override
    {
        SequenceInstance_ReleaseAudio(instance.get());
        instance.reset();
        sequence.reset();
        AudioEngineTest::TearDown();
    }

    // One evaluation from previous to head; the voice the node reports.
    int32_t Step(float previous, float head)
    {
        Matrix matrix;
        Matrix_SetIdentity(matrix);
        SequenceStack_Push(sequence.get());
        Sequence_EvaluateTracks(nullptr, nullptr, sequence.get(), instance.get(), &instance->activeTracks,
                                instance.get(), &matrix, nullptr, sequence->tracks, head, previous,
                                head < previous ? -1.0f : 1.0f, false);
        SequenceStack_Pop();
        return instance->activeTracks->value1;
    }

    int32_t sound = -1;
    std::shared_ptr<CSequence> sequence;
    std::shared_ptr<CSequenceInstance> instance;
    CSequenceAudioTrack* track = nullptr;
};

TEST_F(SequenceAudio, OneEmitterPerKeyAndAVoiceFromTheHeadsPlaceInTheKeyframe)
{
    ASSERT_EQ(instance->audioEmitters.size(), 1u);
    const int32_t emitter = instance->audioEmitters.begin()->second.emitter;
    EXPECT_TRUE(Audio_EmitterExists(emitter));

    EXPECT_EQ(Step(0, 5), -1) << "before the keyframe";
    const int32_t voice = Step(14, 25); // 15 frames in: half a second
    ASSERT_GT(voice, 0);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    EXPECT_NEAR(Audio_GetTrackPosition(voice), 0.5, 0.01);
    EXPECT_EQ(instance->activeTracks->value0, emitter);

    EXPECT_EQ(Step(25, 26), voice) << "the same voice while the head goes on";
    const int32_t turned = Step(26, 24);
    EXPECT_NE(turned, voice) << "turning restarts it";
    EXPECT_FALSE(Audio_IsPlaying(voice));
    ASSERT_GT(turned, 0);
    // Backward, from the keyframe's far end: 10 + 60 - 1 - 24 = 45 frames.
    EXPECT_NEAR(Audio_GetTrackPosition(turned), 1.5, 0.01);

    EXPECT_EQ(Step(24, 5), -1) << "leaving the keyframe stops it";
    EXPECT_FALSE(Audio_IsPlaying(turned));
}

TEST_F(SequenceAudio, PausedInstancesStartNothingAndReleaseFreesTheEmitters)
{
    instance->paused = true;
    EXPECT_EQ(Step(14, 25), -1);
    instance->paused = false;
    const int32_t voice = Step(14, 25);
    ASSERT_GT(voice, 0);
    const int32_t emitter = instance->audioEmitters.begin()->second.emitter;
    SequenceInstance_ReleaseAudio(instance.get());
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_FALSE(Audio_EmitterExists(emitter));
    EXPECT_EQ(instance->audioEmitters.begin()->second.emitter, -1);
}

} // namespace
