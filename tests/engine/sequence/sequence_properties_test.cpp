// Script views of sequence objects through their accessor tables: mode
// bounds with their console lines, clamped lengths and volumes, colour keys
// read and written as [alpha, red, green, blue], track lists in and out of
// their head-first order, head direction writes, node values by track type
// and the errors of wrong array entries.
#include "engine/sequence/sequence_properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/sequence/parameter_track.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/track_evaluation.h"
#include "tests/engine/core/object_cleanup.h"
#include "tests/engine/sequence/sequence_test_support.h"

using namespace sequence_test;
using object_cleanup::RaisedBy;

namespace {

RValue Real(double value)
{
    RValue v;
    RValue_SetReal(&v, value);
    return v;
}


std::vector<QXObjectBase*> ObjectsOf(const RValue& array)
{
    std::vector<QXObjectBase*> out;
    for (int32_t i = 0; array.Kind() == VALUE_ARRAY && i < array.pArray->length; ++i)
        out.push_back(array.pArray->items[i].pObj);
    return out;
}

std::vector<double> RealsOf(const RValue& array)
{
    std::vector<double> out;
    for (int32_t i = 0; array.Kind() == VALUE_ARRAY && i < array.pArray->length; ++i)
        out.push_back(array.pArray->items[i].val);
    return out;
}

#define ON(table) table, table##Count

TEST(SequenceProperties, ModesOutOfBoundsArePrintedAndKept)
{
    auto sequence = Owned(new CSequence());
    sequence->loopmode = 1;
    for (double wrong : {3.0, -1.0}) {
        testing::internal::CaptureStdout();
        PropertyWrite(ON(kSequenceAccessors), sequence.get(), "loopmode", Real(wrong));
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(sequence->loopmode, 1) << wrong;
        char expected[96];
        std::snprintf(expected, sizeof expected, "Trying to set loopmode property of sequence to out-of-bounds value %f\n",
                      wrong);
        EXPECT_NE(printed.find(expected), std::string::npos) << printed;
    }
    PropertyWrite(ON(kSequenceAccessors), sequence.get(), "loopmode", Real(2));
    EXPECT_EQ(sequence->loopmode, 2);
}

TEST(SequenceProperties, NegativeLengthsAndVolumesStoreZero)
{
    auto sequence = Owned(new CSequence());
    PropertyWrite(ON(kSequenceAccessors), sequence.get(), "length", Real(-4));
    EXPECT_EQ(sequence->length, 0.0f);
    auto instance = Owned(new CSequenceInstance());
    PropertyWrite(ON(kSequenceInstanceAccessors), instance.get(), "volume", Real(-1));
    EXPECT_EQ(instance->volume, 0.0f);
    instance->headDirection = -1;
    PropertyWrite(ON(kSequenceInstanceAccessors), instance.get(), "headDirection", Real(0));
    EXPECT_EQ(instance->headDirection, -1.0f) << "0 leaves it";
    PropertyWrite(ON(kSequenceInstanceAccessors), instance.get(), "headDirection", Real(0.2));
    EXPECT_EQ(instance->headDirection, 1.0f);
}

TEST(SequenceProperties, ColourKeysReadAndWriteAlphaRedGreenBlue)
{
    auto sequence = Owned(new CSequence()); // keeps the key's tree collectable in one place
    auto* key = new CColorTrackKey();
    auto* track = new CSequenceColorTrack();
    std::unique_ptr<Keyframe::ChannelMap> map = OneKey(key);
    track->keyframes->AddKeyframe(0, 1, false, false, map);
    sequence->AddTrackAtHead(track);
    key->colour = (128u << 24) | (255u << 16);
    const std::vector<double> read = RealsOf(PropertyRead(ON(kColourKeyAccessors), key, "colour"));
    ASSERT_EQ(read.size(), 4u);
    EXPECT_NEAR(read[0], 128.0 / 255.0, 1e-5);
    EXPECT_EQ(read[1], 0.0);
    EXPECT_EQ(read[2], 0.0);
    EXPECT_EQ(read[3], 1.0);
    EXPECT_EQ(PropertyRead(ON(kColourKeyAccessors), key, "color", 3).val, 1.0);

    RValue written;
    written.pArray = Array_New();
    written.kind = VALUE_ARRAY;
    written.flags = 0;
    Array_Grow(written.pArray, 4);
    for (int32_t i = 0; i < 4; ++i) RValue_SetReal(Array_GetElement(written.pArray, i), i < 2 ? 1.0 : 0.0);
    PropertyWrite(ON(kColourKeyAccessors), key, "color", written);
    EXPECT_EQ(key->colour, 0xFF0000FFu) << "alpha 255 and red 255";
    // NaN and out-of-range channels become 0.
    RValue_SetReal(Array_GetElement(written.pArray, 0), std::nan(""));
    RValue_SetReal(Array_GetElement(written.pArray, 2), 1e12);
    PropertyWrite(ON(kColourKeyAccessors), key, "colour", written);
    EXPECT_EQ(key->colour, 0x000000FFu);
}

TEST(SequenceProperties, TrackListsReadBackInTheirOrder)
{
    auto sequence = Owned(new CSequence());
    auto* parent = new CSequenceGroupTrack();
    sequence->AddTrackAtHead(parent);
    auto* a = new CSequenceGroupTrack();
    auto* b = new CSequenceGroupTrack();
    auto* c = new CSequenceGroupTrack();
    RValue abc = ObjectArray({a, b, c});
    PropertyWrite(ON(kTrackAccessors), parent, "tracks", abc);
    EXPECT_EQ(ObjectsOf(PropertyRead(ON(kTrackAccessors), parent, "tracks")),
              (std::vector<QXObjectBase*>{a, b, c}));
    EXPECT_EQ(a->parent, parent);

    auto other = Owned(new CSequence());
    auto* x = new CSequenceGroupTrack();
    auto* y = new CSequenceGroupTrack();
    auto* z = new CSequenceGroupTrack();
    PropertyWrite(ON(kSequenceAccessors), other.get(), "tracks", ObjectArray({x, y, z}));
    EXPECT_EQ(ObjectsOf(PropertyRead(ON(kSequenceAccessors), other.get(), "tracks")),
              (std::vector<QXObjectBase*>{z, y, x}));

    auto* key = new CRealTrackKey();
    EXPECT_EQ(RaisedBy([&] { PropertyWrite(ON(kTrackAccessors), parent, "tracks", ObjectArray({a, key})); }),
              "Entry 1 in array passed to tracks property is not a track");
    EXPECT_EQ(ObjectsOf(PropertyRead(ON(kTrackAccessors), parent, "tracks")),
              (std::vector<QXObjectBase*>{a, b, c}))
        << "a refused array changes nothing";
    DeleteTree(key);
}

TEST(SequenceProperties, NodeValuesFollowTheirTracksType)
{
    auto sequence = Owned(new CSequence());
    sequence->length = 10;
    auto* graphic = new CSequenceGraphicTrack();
    sequence->AddTrackAtHead(graphic);
    auto instance = Owned(new CSequenceInstance());
    Matrix matrix;
    Matrix_SetIdentity(matrix);
    Sequence_EvaluateTracks(nullptr, nullptr, sequence.get(), instance.get(), &instance->activeTracks, instance.get(),
                            &matrix, nullptr, sequence->tracks, 0, 0, 1, false);
    TrackEvalNode* node = instance->activeTracks;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(PropertyRead(ON(kEvalNodeAccessors), node, "instanceID").val, -4.0);
    EXPECT_EQ(PropertyRead(ON(kEvalNodeAccessors), node, "soundIndex").val, -1.0);
    EXPECT_EQ(PropertyRead(ON(kEvalNodeAccessors), node, "track").pObj, graphic);

    PropertyWrite(ON(kEvalNodeAccessors), node, "posx", Real(5));
    EXPECT_EQ(node->matrix.m[12], 5.0f) << "a position write rebuilds the matrix";
    PropertyWrite(ON(kEvalNodeAccessors), node, "imageindex", Real(2));
    EXPECT_TRUE(node->flags & EVAL_NODE_IMAGE_INDEX_GIVEN);
    EXPECT_EQ(RaisedBy([&] { PropertyWrite(ON(kEvalNodeAccessors), node, "matrix", Real(1), 16); }),
              "Trying to access index 16 from an array with 16 elements");
}

} // namespace
