// Track evaluation: parameter tracks read through their sample tables into
// evaluation nodes, creation-only tracks, merging with the parent node,
// colours and curve-shaped keys.
#include "engine/sequence/track_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/sequence/anim_curve.h"
#include "engine/sequence/parameter_track.h"
#include "tests/engine/sequence/sequence_test_support.h"

using namespace sequence_test;

namespace {

constexpr int32_t kGain = 5;
constexpr int32_t kBlendMultiply = 10;
constexpr int32_t kPosition = 14;

// A sequence of length 100 whose tracks the test adds.
class TrackEvaluation : public testing::Test {
protected:
    void SetUp() override
    {
        sequence = Owned(new CSequence());
        sequence->length = 100;
        instance = Owned(new CSequenceInstance());
    }

    // A group track at the top level or under parent.
    CSequenceBaseTrack* Group(CSequenceBaseTrack* parent = nullptr)
    {
        auto* track = new CSequenceGroupTrack();
        if (parent) {
            parent->AddSubTrackAtHead(track);
        } else {
            sequence->AddTrackAtHead(track);
        }
        return track;
    }

    CSequenceRealTrack* Real(CSequenceBaseTrack* parent, int32_t subType)
    {
        auto* track = new CSequenceRealTrack();
        track->subType = subType;
        parent->AddSubTrackAtHead(track);
        return track;
    }

    // The node of track after evaluating every track at head.
    TrackEvalNode* Evaluate(float head, const CSequenceBaseTrack* track)
    {
        Matrix matrix;
        Matrix_SetIdentity(matrix);
        Sequence_EvaluateTracks(nullptr, nullptr, sequence.get(), instance.get(), &instance->activeTracks,
                                instance.get(), &matrix, nullptr, sequence->tracks, head, head, 1.0f, false);
        return Find(instance->activeTracks, track);
    }

    static TrackEvalNode* Find(TrackEvalNode* node, const CSequenceBaseTrack* track)
    {
        for (; node; node = node->next) {
            if (node->track == track) return node;
            if (TrackEvalNode* found = Find(node->activeTracks, track)) return found;
        }
        return nullptr;
    }

    std::shared_ptr<CSequence> sequence;
    std::shared_ptr<CSequenceInstance> instance;
};

} // namespace

TEST_F(TrackEvaluation, RealTrackInterpolatesOrStepsBetweenKeys)
{
    struct Case {
        int32_t interpolation;
        float head;
        float gain;
    };
    const Case cases[] = {
        {1, 5, 0.5f}, {1, 30, 1}, {1, -2, 0}, {1, 0, 0}, {0, 9.9f, 0}, {0, 10, 1}, {0, 5, 0},
    };
    CSequenceBaseTrack* group = Group();
    CSequenceRealTrack* gain = Real(group, kGain);
    AddRealKeyframe(gain->keyframes, 0, 1, false, {{0, 0}});
    AddRealKeyframe(gain->keyframes, 10, 1, false, {{0, 1}});
    for (const Case& c : cases) {
        gain->interpolation = c.interpolation;
        TrackEvalNode* node = Evaluate(c.head, group);
        ASSERT_NE(node, nullptr);
        EXPECT_FLOAT_EQ(node->gain, c.gain) << "interpolation " << c.interpolation << " at " << c.head;
        EXPECT_EQ(node->valuesSet & EVAL_MASK_GAIN, EVAL_MASK_GAIN);
    }
}

TEST_F(TrackEvaluation, AKeyWithALengthHoldsItsValue)
{
    CSequenceBaseTrack* group = Group();
    CSequenceRealTrack* gain = Real(group, kGain);
    AddRealKeyframe(gain->keyframes, 0, 5, false, {{0, 2}});
    AddRealKeyframe(gain->keyframes, 10, 1, false, {{0, 4}});
    const std::pair<float, float> cases[] = {{0, 2}, {3, 2}, {5, 2}, {7.5f, 3}, {10, 4}, {50, 4}};
    for (const auto& [head, value] : cases) EXPECT_FLOAT_EQ(Evaluate(head, group)->gain, value) << head;
}

TEST_F(TrackEvaluation, ColourKeysPackAndUnpackThroughTheChannels)
{
    CSequenceBaseTrack* group = Group();
    auto* colour = new CSequenceColorTrack();
    colour->subType = kBlendMultiply;
    group->AddSubTrackAtHead(colour);
    auto* key = new CColorTrackKey();
    key->channel = 0;
    key->colour = 0xFF0000FFu; // opaque red
    std::unique_ptr<Keyframe::ChannelMap> map = OneKey(key);
    colour->keyframes->AddKeyframe(0, 1, false, false, map);

    TrackEvalNode* node = Evaluate(3, group);
    EXPECT_FLOAT_EQ(node->colormultiply[0], 1.0f);
    EXPECT_FLOAT_EQ(node->colormultiply[1], 0.0f);
    EXPECT_FLOAT_EQ(node->colormultiply[2], 0.0f);
    EXPECT_FLOAT_EQ(node->colormultiply[3], 1.0f);
    EXPECT_EQ(node->valuesSet & EVAL_MASK_COLOUR_MULTIPLY, EVAL_MASK_COLOUR_MULTIPLY);
}

TEST(TrackEvaluationColour, ComponentsAreClampedBeforeTheyArePacked)
{
    const std::pair<float, uint32_t> cases[] = {
        {0.0f, 0},   {1.0f, 255},  {0.5f, 127}, {-0.5f, 0}, {1.5f, 255},
        {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 255},
    };
    for (const auto& [component, byte] : cases) EXPECT_EQ(ColourComponent_ToByte(component), byte) << component;
}

TEST_F(TrackEvaluation, CreationOnlyTrackKeepsItsFirstValue)
{
    CSequenceBaseTrack* group = Group();
    CSequenceRealTrack* position = Real(group, kPosition);
    position->creationOnly = true;
    AddRealKeyframe(position->keyframes, 0, 1, false, {{0, 0}, {1, 100}});
    AddRealKeyframe(position->keyframes, 10, 1, false, {{0, 10}, {1, 200}});
    TrackEvalNode* node = Evaluate(5, group);
    EXPECT_FLOAT_EQ(node->posx, 5.0f);
    EXPECT_FLOAT_EQ(node->posy, 150.0f);
    node = Evaluate(8, group);
    EXPECT_FLOAT_EQ(node->posx, 5.0f);
    EXPECT_FLOAT_EQ(node->posy, 150.0f);

    // An ordinary position track follows the head.
    position->creationOnly = false;
    node = Evaluate(9, group);
    EXPECT_FLOAT_EQ(node->posx, 9.0f);
}

TEST_F(TrackEvaluation, ChildrenCombineWithOrTakeTheParentsGain)
{
    CSequenceBaseTrack* parent = Group();
    AddRealKeyframe(Real(parent, kGain)->keyframes, 0, 1, false, {{0, 0.5f}});
    CSequenceBaseTrack* withGain = Group(parent);
    AddRealKeyframe(Real(withGain, kGain)->keyframes, 0, 1, false, {{0, 0.5f}});
    CSequenceBaseTrack* withoutGain = Group(parent);

    Evaluate(2, parent);
    EXPECT_FLOAT_EQ(Find(instance->activeTracks, parent)->gain, 0.5f);
    EXPECT_FLOAT_EQ(Find(instance->activeTracks, withGain)->gain, 0.25f);
    EXPECT_FLOAT_EQ(Find(instance->activeTracks, withoutGain)->gain, 0.5f);
    EXPECT_EQ(Find(instance->activeTracks, withoutGain)->valuesSet & EVAL_MASK_GAIN, EVAL_MASK_GAIN);
}

TEST_F(TrackEvaluation, AKeyNamingAMissingCurveIsReported)
{
    CollectorOffScope off;
    AnimCurve_FreeAll();
    CSequenceBaseTrack* group = Group();
    CSequenceRealTrack* gain = Real(group, kGain);
    AddRealKeyframe(gain->keyframes, 0, 10, false, {{0, 0.25f, 3}});
    testing::internal::CaptureStdout();
    TrackEvalNode* node = Evaluate(4, group);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not find anim curve.\n");
    EXPECT_FLOAT_EQ(node->gain, 1.0f); // the failed read left the node's value
}
