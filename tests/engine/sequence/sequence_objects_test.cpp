// Sequence objects: kinds and script class names, change stamps, the
// built-in names of tracks, packed colour components and keyframe stores.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/object/builtin_class.h"
#include "engine/sequence/anim_curve.h"
#include "engine/sequence/parameter_track.h"
#include "engine/sequence/sequence.h"
#include "tests/engine/sequence/sequence_test_support.h"

using namespace sequence_test;

TEST(SequenceObjects, EachClassReportsItsKindAndScriptClass)
{
    // Prototypes made by earlier tests without a root container may have
    // been collected since: these are made afresh.
    SharedObjects_Forget();
    struct Case {
        std::function<CSequenceBaseClass*()> make;
        int32_t kind;
        const char* className;
        const char* prototypeName;
    };
    const Case cases[] = {
        {[] { return new CSequence(); }, 8, "Sequence", "SequencePrototype"},
        {[] { return new CSequenceInstance(); }, 9, "SequenceInstance", "SequenceInstancePrototype"},
        {[] { return new CSequenceGroupTrack(); }, 10, "SequenceTrack", "SequenceTrackPrototype"},
        {[] { return new CSequenceGraphicTrack(); }, 10, "SequenceTrack", "SequenceTrackPrototype"},
        {[] { return new CSequenceRealTrack(); }, 10, "SequenceRealTrack", "SequenceRealTrackPrototype"},
        {[] { return new CSequenceColorTrack(); }, 10, "SequenceColourTrack", "SequenceColourPrototype"},
        {[] { return new CSequenceClipMaskTrack(); }, 10, "SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype"},
        {[] { return new CAnimCurve(); }, 11, "AnimationCurve", "AnimationCurvePrototype"},
        {[] { return new CAnimCurveChannel(); }, 12, "AnimationCurveChannel", "AnimationCurveChannelPrototype"},
        {[] { return new CCurvePoint(); }, 13, "CurvePoint", "CurvePointPrototype"},
        {[] { return new CKeyFrameStore<CRealTrackKey>(); }, 14, "SequenceKeyframeStore", "[[Object]]"},
        {[] { return new Keyframe(SequenceKeyKind::Real); }, 15, "SequenceKeyframe", "SequenceKeyframePrototype"},
        {[] { return new CMomentEventKey(); }, 16, "SequenceKeyframeData", "SequenceKeyframeDataPrototype"},
        {[] { return new CMessageEventKey(); }, 16, "SequenceMessageEventKeyframeData",
         "SequenceMessageEventKeyframeDataPrototype"},
        {[] { return new CRealTrackKey(); }, 16, "SequenceRealKeyframeData", "SequenceRealKeyframeDataPrototype"},
        {[] { return new CColorTrackKey(); }, 16, "SequenceColourKeyframeData", "SequenceColourKeyframeDataPrototype"},
        {[] { return new CSpriteFramesTrackKey(); }, 16, "SequenceSpriteFramesKeyframeData",
         "SequenceSpriteFramesKeyframeDataPrototype"},
        {[] { return new TrackEvalNode(); }, 18, "SequenceEvalNode", "SequenceEvalNodePrototype"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        CSequenceBaseClass* object = c.make();
        EXPECT_EQ(object->kind, c.kind);
        EXPECT_STREQ(object->className, c.className);
        ASSERT_NE(object->prototype, nullptr);
        EXPECT_STREQ(object->prototype->className, c.prototypeName);
        DeleteTree(object);
    }
}

TEST(SequenceObjects, ChangeStampsComeFromOneCounter)
{
    auto* first = new CCurvePoint();
    auto* second = new CCurvePoint();
    EXPECT_EQ(first->changeStamp, first->refreshStamp);
    EXPECT_EQ(second->changeStamp, second->refreshStamp);
    EXPECT_EQ(second->changeStamp, first->changeStamp + 1);

    const int64_t own = second->changeStamp;
    EXPECT_FALSE(second->HasChangedSince(own));
    second->MarkChanged();
    EXPECT_TRUE(second->HasChangedSince(own));
    EXPECT_GT(SequenceStamp_Counter(), second->changeStamp);
    DeleteTree(first);
    DeleteTree(second);
}

TEST(SequenceObjects, BuiltinNamesResolveWithoutRegardToCase)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"IMAGE_INDEX", 18}, {"position", 14}, {"Gain", 5}, {"image_blend", 20}, {"width", 0}, {"", 0},
    };
    auto* track = new CSequenceRealTrack();
    for (const auto& [name, subType] : cases) {
        track->name.Set(name);
        track->subType = -7;
        track->ResolveBuiltinName();
        EXPECT_EQ(track->subType, subType) << name;
    }
    track->name.Set(nullptr);
    track->ResolveBuiltinName();
    EXPECT_EQ(track->subType, 0);
    DeleteTree(track);
}

TEST(SequenceObjects, ColourComponentsAreAlphaRedGreenBlue)
{
    const uint32_t colour = 0x80FF4020u; // alpha 0x80, blue 0xFF, green 0x40, red 0x20
    EXPECT_FLOAT_EQ(ColourComponent(colour, 0), 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(ColourComponent(colour, 1), 32.0f / 255.0f);
    EXPECT_FLOAT_EQ(ColourComponent(colour, 2), 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(ColourComponent(colour, 3), 1.0f);
    EXPECT_EQ(ColourComponent(colour, 4), 0.0f);
}

// ---- Keyframe stores -------------------------------------------------------------

namespace {

struct KeyframeSpec {
    float frame;
    float length;
    bool stretch;
};

std::shared_ptr<IKeyframeStore> MakeStore(std::initializer_list<KeyframeSpec> keyframes)
{
    auto* store = new CKeyFrameStore<CRealTrackKey>();
    for (const KeyframeSpec& k : keyframes) AddRealKeyframe(store, k.frame, k.length, k.stretch, {{0, k.frame}});
    return Owned<IKeyframeStore>(store);
}

std::vector<float> Frames(const IKeyframeStore& store)
{
    std::vector<float> frames;
    for (const Keyframe* keyframe : store.keyframes) frames.push_back(keyframe->frame);
    return frames;
}

} // namespace

TEST(KeyframeStore, KeepsFramesAscendingAndRefusesADuplicate)
{
    auto store = MakeStore({{10, 1, false}, {0, 1, false}, {5, 1, false}});
    EXPECT_EQ(Frames(*store), (std::vector<float>{0, 5, 10}));
    const int64_t before = store->changeStamp;
    EXPECT_FALSE(AddRealKeyframe(store.get(), 5, 2, false, {{0, 99}}));
    EXPECT_EQ(store->GetKeyframeCount(), 3);
    EXPECT_EQ(store->At(1)->Key<CRealTrackKey>(0)->value, 5.0f);
    EXPECT_EQ(store->changeStamp, before);
}

TEST(KeyframeStore, KeyLengths)
{
    auto stretching = MakeStore({{0, 1, true}, {10, 1, true}, {20, 1, true}});
    EXPECT_EQ(stretching->GetKeyLength(0, 40), 9.0f);
    EXPECT_EQ(stretching->GetKeyLength(1, 40), 9.0f);
    EXPECT_EQ(stretching->GetKeyLength(2, 40), 19.0f);
    EXPECT_EQ(stretching->GetKeyLength(3, 40), 0.0f);
    EXPECT_EQ(stretching->GetKeyLength(-1, 40), 0.0f);
    auto held = MakeStore({{0, 5, false}});
    EXPECT_EQ(held->GetKeyLength(0, 40), 5.0f);
}

TEST(KeyframeStore, FindsTheKeyframeCoveringAPosition)
{
    struct Case {
        const char* name;
        std::initializer_list<KeyframeSpec> keyframes;
        float position;
        float length;
        int32_t index;
    };
    const std::initializer_list<KeyframeSpec> stretching = {{0, 1, true}, {10, 1, true}, {20, 1, true}};
    const std::initializer_list<KeyframeSpec> held = {{0, 5, false}, {10, 5, false}};
    const Case cases[] = {
        {"stretching, inside the first", stretching, 9.5f, 40, 0},
        {"stretching, on the second's frame", stretching, 10, 40, 1},
        {"stretching, inside the last", stretching, 35, 40, 2},
        {"stretching, far past the end", stretching, 1000, 40, 2},
        {"held, in the gap", held, 7, 20, -1},
        {"held, at the last one's end", held, 15, 20, -1},
        {"held, at the last one's end that is the sequence end", held, 15, 15, 1},
        {"held, before the first", held, -1, 20, -1},
        {"one keyframe", {{3, 2, false}}, 4, 20, 0},
    };
    for (const Case& c : cases) {
        auto store = MakeStore(c.keyframes);
        EXPECT_EQ(store->FindKeyframeIndexAt(c.position, c.length), c.index) << c.name;
    }

    auto store = MakeStore(stretching);
    Keyframe* found = nullptr;
    Keyframe* next = nullptr;
    store->FindKeyframeAt(12, &found, &next);
    EXPECT_EQ(found, store->At(1));
    EXPECT_EQ(next, store->At(2));
}

TEST(KeyframeStore, FindsTheKeyframesAHeadCrossed)
{
    struct Case {
        const char* name;
        std::initializer_list<KeyframeSpec> keyframes;
        int32_t loopMode;
        float stepInverse;
        float length;
        float from, to, direction;
        bool inclusiveEnd;
        bool found;
        int32_t first[2], last[2];
    };
    const Case cases[] = {
        {"once, from 0 to 1", {{0, 1, false}, {1, 1, false}}, 0, 1, 30, 0, 1, 1, false, true, {0, -1}, {0, -1}},
        {"once, from 1 to 2", {{0, 1, false}, {1, 1, false}}, 0, 1, 30, 1, 2, 1, false, true, {1, -1}, {1, -1}},
        {"once, a key at the end without the flag", {{30, 1, false}}, 0, 1, 30, 29, 30, 1, false, false, {-1, -1},
         {-1, -1}},
        {"once, a key at the end with the flag", {{30, 1, false}}, 0, 1, 30, 29, 30, 1, true, true, {0, -1}, {0, -1}},
        {"once, backward", {{2, 1, false}, {5, 1, false}}, 0, 1, 30, 6, 1, -1, false, true, {1, -1}, {0, -1}},
        {"loop, wrapping forward", {{1, 1, false}, {29, 1, false}}, 1, 1, 30, 28, 2, 1, false, true, {1, 0}, {1, 0}},
        {"ping-pong, a short move bounces", {{0, 1, false}}, 2, 1, 30, 0.5f, 0.6f, 1, false, true, {0, 0}, {0, 0}},
        {"ping-pong, a full move does not", {{0, 1, false}}, 2, 1, 30, 0.5f, 1.6f, 1, false, true, {0, -1}, {0, -1}},
        {"unknown mode", {{0, 1, false}}, 3, 1, 30, 0, 1, 1, false, false, {-1, -1}, {-1, -1}},
        {"empty", {}, 0, 1, 30, 0, 10, 1, true, false, {-1, -1}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = MakeStore(c.keyframes);
        int32_t first[2] = {7, 7};
        int32_t last[2] = {7, 7};
        EXPECT_EQ(store->FindKeysInRange(c.loopMode, c.stepInverse, c.length, c.from, c.to, c.direction, first, last,
                                         c.inclusiveEnd, false),
                  c.found);
        EXPECT_EQ(first[0], c.first[0]);
        EXPECT_EQ(first[1], c.first[1]);
        EXPECT_EQ(last[0], c.last[0]);
        EXPECT_EQ(last[1], c.last[1]);
    }
}

TEST(KeyframeStore, AnEmptyStoreFindsNothing)
{
    auto store = MakeStore({});
    EXPECT_EQ(store->FindKeyframeIndexAt(0, 10), -1);
    Keyframe* found = nullptr;
    Keyframe* next = nullptr;
    store->FindKeyframeAt(0, &found, &next);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(next, nullptr);
    int32_t first = 3;
    int32_t last = 3;
    EXPECT_FALSE(store->FindKeysBetween(0, 10, &first, &last, 1, true, 10));
}
