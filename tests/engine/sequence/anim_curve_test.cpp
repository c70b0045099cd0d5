// Animation curves: sampling by type, evaluation, rebuilds on change, the
// script properties' checks and ownership, the curve table and the ACRV
// chunk.
#include "engine/sequence/anim_curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/error.h"
#include "engine/object/object_table.h"
#include "tests/engine/core/object_cleanup.h"
#include "tests/engine/graphics/resource_chunk_loader.h"
#include "tests/engine/sequence/sequence_test_support.h"
#include "tools/datafile/datafile_writer.h"

using namespace sequence_test;
using object_cleanup::RaisedBy;

namespace {

CAnimCurveChannel* MakeChannel(int32_t type, std::initializer_list<std::pair<float, float>> points,
                               int32_t iterations = 16)
{
    auto* channel = new CAnimCurveChannel();
    channel->type = type;
    channel->iterations = iterations;
    for (const auto& [x, value] : points) {
        auto* point = new CCurvePoint();
        point->posx = x;
        point->value = value;
        channel->points.push_back(point);
    }
    return channel;
}

// Calls the class's accessor for property: a write of value (a whole
// property, no index).
void Write(SequenceScriptClass& scriptClass, QXObjectBase* self, const char* property, RValue value)
{
    PropertyWrite(scriptClass.accessors, scriptClass.accessorCount, self, property, value);
}

// Empties an array of ObjectArray before letting go of it: the array stays in
// the object table until a collection, and must not name objects the test
// deletes.
void DropArray(RValue* value)
{
    for (int32_t i = 0; i < value->pArray->length; ++i) RValue_Release(Array_GetElement(value->pArray, i));
    RValue_Release(value);
}

bool IsLive(QXObjectBase* object)
{
    const ObjectTable* table = GC_GetObjectTable();
    for (int32_t i = 0; i < table->capacity; ++i) {
        if (table->entries[i] == object) return true;
    }
    return false;
}

} // namespace

TEST(AnimCurve, LinearChannelInterpolatesAndClamps)
{
    CAnimCurveChannel* channel = MakeChannel(CAnimCurveChannel::kLinear, {{0, 0}, {1, 10}});
    EXPECT_FLOAT_EQ(channel->Evaluate(0.25f), 2.5f);
    EXPECT_FLOAT_EQ(channel->Evaluate(-3), 0.0f);
    EXPECT_FLOAT_EQ(channel->Evaluate(7), 10.0f);
    DeleteTree(channel);
}

TEST(AnimCurve, FewSamplesEvaluateToTheOneOrZero)
{
    CAnimCurveChannel* one = MakeChannel(CAnimCurveChannel::kLinear, {{0.5f, 4}});
    CAnimCurveChannel* none = MakeChannel(CAnimCurveChannel::kLinear, {});
    EXPECT_EQ(one->Evaluate(0.9f), 4.0f);
    EXPECT_EQ(none->Evaluate(0.9f), 0.0f);
    DeleteTree(one);
    DeleteTree(none);
}

TEST(AnimCurve, BezierPairSamplesTwiceItsIterations)
{
    CAnimCurveChannel* channel = MakeChannel(CAnimCurveChannel::kBezier, {{0, 0}, {1, 1}});
    const std::vector<CurveSample>& samples = channel->Samples();
    ASSERT_EQ(samples.size(), 33u);
    EXPECT_EQ(samples[0].x, 0.0f);
    EXPECT_EQ(samples[0].y, 0.0f);
    EXPECT_FLOAT_EQ(samples[16].x, 0.5f);
    EXPECT_FLOAT_EQ(samples[16].y, 0.5f);
    EXPECT_EQ(samples[32].x, 1.0f);
    DeleteTree(channel);
}

TEST(AnimCurve, IterationsAreCappedPerSegment)
{
    const std::pair<int32_t, size_t> cases[] = {
        {CAnimCurveChannel::kBezier, 2 * size_t(CAnimCurveChannel::kMaxIterations) + 1},
        {CAnimCurveChannel::kSmooth, size_t(CAnimCurveChannel::kMaxIterations) + 1},
    };
    for (const auto& [type, count] : cases) {
        CAnimCurveChannel* channel = MakeChannel(type, {{0, 0}, {1, 1}}, 1000000000);
        EXPECT_EQ(channel->Samples().size(), count) << type;
        DeleteTree(channel);
    }
}

TEST(AnimCurve, SmoothSamplesStayInsideTheirSegmentInOrder)
{
    for (int32_t iterations : {1, 4, 16}) {
        SCOPED_TRACE(iterations);
        CAnimCurveChannel* channel = MakeChannel(CAnimCurveChannel::kSmooth, {{0.2f, 3}, {0.9f, -5}}, iterations);
        const std::vector<CurveSample>& samples = channel->Samples();
        ASSERT_EQ(samples.size(), size_t(iterations) + 1);
        for (size_t i = 0; i < samples.size(); ++i) {
            EXPECT_GE(samples[i].x, 0.2f) << i;
            EXPECT_LE(samples[i].x, 0.9f) << i;
            if (i > 0) EXPECT_GE(samples[i].x, samples[i - 1].x) << i;
        }
        EXPECT_FLOAT_EQ(samples.front().y, 3.0f);
        EXPECT_FLOAT_EQ(samples.back().y, -5.0f);
        DeleteTree(channel);
    }
}

TEST(AnimCurve, TooFewPointsForAShapeAreReportedOncePerChange)
{
    const std::pair<int32_t, const char*> cases[] = {
        {CAnimCurveChannel::kBezier, "Cannot evaluate bezier animation curve, a minimum of 2 points is required"},
        {CAnimCurveChannel::kSmooth, "Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required"},
    };
    for (const auto& [type, message] : cases) {
        CAnimCurveChannel* channel = MakeChannel(type, {{0, 1}});
        testing::internal::CaptureStdout();
        EXPECT_EQ(channel->Evaluate(0.5f), 0.0f);
        channel->Evaluate(0.7f);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string(message) + "\n") << type;
        EXPECT_TRUE(channel->samples.empty());
        DeleteTree(channel);
    }
}

TEST(AnimCurve, AnEditedPointRebuildsItsChannelOncePerStep)
{
    auto* curve = new CAnimCurve();
    CAnimCurveChannel* channel = MakeChannel(CAnimCurveChannel::kLinear, {{0, 0}, {1, 10}});
    curve->channels.push_back(channel);
    EXPECT_FLOAT_EQ(channel->Evaluate(0.5f), 5.0f);
    curve->HasChangedSince(curve->changeStamp); // takes the stamps of the parts made after it
    const int64_t built = curve->changeStamp;
    EXPECT_FALSE(curve->HasChangedSince(built));

    Write(g_CurvePointClass, channel->points[1], "value", object_cleanup::Real(20));
    EXPECT_TRUE(curve->HasChangedSince(built));
    EXPECT_FLOAT_EQ(channel->samples[1].y, 20.0f); // rebuilt by the curve's refresh
    EXPECT_FLOAT_EQ(channel->Evaluate(0.5f), 10.0f);
    // No stamp moved: a second evaluation in the step keeps the table.
    channel->points[1]->value = 40;
    EXPECT_FALSE(channel->NeedsRebuild());
    EXPECT_FLOAT_EQ(channel->Evaluate(0.5f), 10.0f);
    DeleteTree(curve);
}

TEST(AnimCurve, ListPropertiesCheckWhatTheyAreGiven)
{
    auto* curve = new CAnimCurve();
    CAnimCurveChannel* channel = MakeChannel(CAnimCurveChannel::kLinear, {{0, 0}});
    auto* point = new CCurvePoint();
    RValue wrong = ObjectArray({channel, point});
    EXPECT_EQ(RaisedBy([&] { Write(g_AnimCurveClass, curve, "channels", wrong); }),
              "Entry 1 in array passed to channels property is not an animation curve channel");
    EXPECT_TRUE(curve->channels.empty());
    EXPECT_EQ(RaisedBy([&] { Write(g_AnimCurveChannelClass, channel, "points", wrong); }),
              "Entry 0 in array passed to points property is not a point");

    RValue hollow = ObjectArray({});
    hollow.pArray->length = 2; // elements, but no storage
    EXPECT_EQ(RaisedBy([&] { Write(g_AnimCurveChannelClass, channel, "points", hollow); }),
              "Invalid array passed to points property");
    hollow.pArray->length = 0;
    RValue_Release(&hollow);
    DropArray(&wrong);
    DeleteTree(curve);
    DeleteTree(channel);
    DeleteTree(point);
}

TEST(AnimCurve, NewPointsDeleteTheOldOnesLeftOutWithTheCollectorOff)
{
    CollectorOffScope off;
    CAnimCurveChannel* channel = MakeChannel(CAnimCurveChannel::kLinear, {{0, 0}, {0.5f, 1}, {1, 2}});
    CCurvePoint* dropped = channel->points[0];
    CCurvePoint* kept = channel->points[2];
    CCurvePoint* droppedToo = channel->points[1];
    auto* added = new CCurvePoint();
    added->posx = 0.2f;
    RValue fresh = ObjectArray({added, kept});
    Write(g_AnimCurveChannelClass, channel, "points", fresh);
    DropArray(&fresh);
    EXPECT_EQ(channel->points, (std::vector<CCurvePoint*>{added, kept}));
    EXPECT_FALSE(IsLive(dropped));
    EXPECT_FALSE(IsLive(droppedToo));
    EXPECT_TRUE(IsLive(kept));
    EXPECT_TRUE(IsLive(added));
    EXPECT_FLOAT_EQ(channel->Evaluate(0.2f), 0.0f); // the table was rebuilt from the new points
    delete channel;
}

TEST(AnimCurve, TableReusesTheSlotOfARemovedCurve)
{
    CollectorOffScope off;
    AnimCurve_FreeAll();
    CAnimCurve* first = AnimCurve_Create();
    CAnimCurve* second = AnimCurve_Create();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const int32_t slot = first->index;
    first->name.Set("gone");
    AnimCurve_Remove(first);
    EXPECT_FALSE(AnimCurve_Exists(slot));
    EXPECT_EQ(AnimCurve_GetIndexByName("gone"), -1);
    CAnimCurve* third = AnimCurve_Create();
    EXPECT_EQ(third->index, slot);
    EXPECT_EQ(AnimCurve_Get(slot), third);
    EXPECT_EQ(AnimCurve_Count(), 2);
    AnimCurve_FreeAll();
}

TEST(AnimCurve, AcrvChunkFillsTheTable)
{
    CollectorOffScope off;
    struct Case {
        const char* name;
        std::vector<DataFileCurve> curves;
        int32_t loaded;
    };
    DataFileCurve shaped{"shape",
                         {{"x", 2, 8, {{0, 0, 0, 0, 0.1f, 0.2f}, {1, 5, -0.1f, 0, 0, 0}}}, {"y", 0, 16, {{0, 1}}}}};
    const Case cases[] = {{"no curves", {}, 0}, {"two curves", {shaped, DataFileCurve{}}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimCurve_FreeAll();
        std::vector<uint8_t> file = DataFileWriter().Acrv(c.curves).Strg().Finish();
        EXPECT_EQ(ReadChunks(file, {{"ACRV", AnimCurve_LoadChunk}}), nullptr);
        EXPECT_EQ(AnimCurve_LoadedCount(), c.loaded);
        EXPECT_EQ(AnimCurve_Count(), c.loaded);
    }
    CAnimCurve* curve = AnimCurve_Get(0);
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(curve->loadedFromData);
    EXPECT_STREQ(curve->name.Get(), "shape");
    ASSERT_EQ(curve->ChannelCount(), 2);
    const CAnimCurveChannel* x = curve->channels[0];
    EXPECT_STREQ(x->name.Get(), "x");
    EXPECT_EQ(x->type, 2);
    EXPECT_EQ(x->iterations, 8);
    ASSERT_EQ(x->points.size(), 2u);
    EXPECT_EQ(x->points[0]->outHandleX, 0.1f);
    EXPECT_EQ(x->points[0]->outHandleY, 0.2f);
    EXPECT_EQ(x->points[1]->value, 5.0f);
    EXPECT_EQ(x->points[1]->inHandleX, -0.1f);
    EXPECT_EQ(AnimCurve_Get(1)->name.Get(), nullptr);
    AnimCurve_FreeAll();
}
