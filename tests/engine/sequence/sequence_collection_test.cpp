// Sequence objects under the collector: a sequence's tree lives while the
// sequence is reachable and is freed by the collector (not by its owners)
// once it is not; freed tracks leave the track-id map and let go of their
// owned curves, which leave the curve table.
#include <gtest/gtest.h>

#include "engine/object/builtin_class.h"
#include "engine/sequence/anim_curve.h"
#include "engine/sequence/parameter_track.h"
#include "engine/sequence/sequence.h"
#include "tests/engine/object/gc_test_support.h"
#include "tests/engine/sequence/sequence_test_support.h"

namespace {

class SequenceCollection : public GcCollectorTest {
protected:
    // The sequence classes' shared prototypes are made inside these tests,
    // outside the roots, and collected with them: later tests make their own.
    void TearDown() override
    {
        GcCollectorTest::TearDown();
        SharedObjects_Forget();
    }

    static void Collect()
    {
        GC_Collect(0);
        GC_WaitForThread();
    }
};

} // namespace

TEST_F(SequenceCollection, AnUnreachableTreeIsFreedByTheCollector)
{
    ASSERT_TRUE(GC_StartThread());
    auto* sequence = new CSequence();
    GC_RegisterRoot(sequence);
    auto* group = new CSequenceGroupTrack();
    sequence->AddTrackAtHead(group);
    auto* real = new CSequenceRealTrack();
    group->AddSubTrackAtHead(real);
    CAnimCurve* owned = AnimCurve_Create();
    real->AddOwnedResource(owned);
    sequence_test::AddRealKeyframe(real->keyframes, 0, 1, false, {{0, 1, owned->index}});
    Keyframe* keyframe = real->keyframes->At(0);
    const int32_t groupId = group->trackId;
    const int32_t realId = real->trackId;
    const int32_t curveIndex = owned->index;
    CWeakRef* watched[] = {Watch(sequence), Watch(group), Watch(real), Watch(real->keyframes), Watch(keyframe),
                           Watch(keyframe->KeyAt(0)), Watch(sequence->messageEventKeyframes)};
    CWeakRef* curve = Watch(owned);

    Collect();
    for (CWeakRef* weak : watched) EXPECT_TRUE(Alive(weak));
    EXPECT_EQ(SequenceTrack_FindById(realId), real);

    GC_UnregisterRoot(sequence);
    Collect();
    for (CWeakRef* weak : watched) EXPECT_FALSE(Alive(weak));
    EXPECT_EQ(SequenceTrack_FindById(groupId), nullptr);
    EXPECT_EQ(SequenceTrack_FindById(realId), nullptr);
    EXPECT_FALSE(AnimCurve_Exists(curveIndex)); // let go of by its track
    Collect();
    EXPECT_FALSE(Alive(curve));
}
