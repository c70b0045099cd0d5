// Sequence playback in a running room: head wrapping and advance, message
// and moment events, the sequences' event functions, the first update's
// driven instances, their release on finish and pause, and the instance
// track's transform.
#include "engine/world/sequence_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/conversions.h"
#include "engine/data/gen8.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/object/script_ref.h"
#include "engine/sequence/sequence_playback.h"
#include "engine/sequence/sequence_table.h"
#include "engine/sequence/track_evaluation.h"
#include "engine/world/game_clock.h"
#include "engine/world/instance_commands.h"
#include "engine/world/instance_variables.h"
#include "engine/world/layer.h"
#include "tests/engine/sequence/sequence_test_support.h"
#include "tests/engine/world/world_test_support.h"

using namespace sequence_test;
using world_test::Log;

namespace {

TEST(SequenceWrap, HeadPositionsWrapByLoopMode)
{
    struct Case {
        int32_t loopmode;
        float length;
        float head, direction;
        float wantHead, wantDirection;
        bool finished, wrapped;
    };
    const Case cases[] = {
        {SEQUENCE_LOOP_ONCE, 10, 10.4f, 1, 10, 1, true, true},
        {SEQUENCE_LOOP_ONCE, 10, -0.5f, -1, 0, -1, true, true},
        {SEQUENCE_LOOP_ONCE, 10, 0, 1, 0, 1, false, false},
        {SEQUENCE_LOOP_ONCE, 10, 10.4f, -1, 10, -1, false, false},
        {SEQUENCE_LOOP_REPEAT, 10, 10.5f, 1, 0.5f, 1, false, true},
        {SEQUENCE_LOOP_REPEAT, 10, -0.5f, -1, 9.5f, -1, false, true},
        {SEQUENCE_LOOP_REPEAT, 10, 9.99f, 1, 9.99f, 1, false, false},
        {SEQUENCE_LOOP_PINGPONG, 10, 10.5f, 1, 9.5f, -1, false, true},
        {SEQUENCE_LOOP_PINGPONG, 10, -0.5f, -1, 0.5f, 1, false, true},
        {SEQUENCE_LOOP_PINGPONG, 10, 20.5f, 1, 0.5f, 1, false, true},
        // A zero-length loop keeps the head but wraps in every call.
        {SEQUENCE_LOOP_REPEAT, 0, 3.0f, 1, 3.0f, 1, false, true},
        {7, 10, 12.0f, 1, 12.0f, 1, false, false},
    };
    for (const Case& c : cases) {
        CSequence sequence;
        sequence.loopmode = c.loopmode;
        sequence.length = c.length;
        float head = c.head;
        float direction = c.direction;
        bool finished = true;
        bool wrapped = false;
        CSequence::WrapHeadPosition(&sequence, head, direction, finished, wrapped);
        SCOPED_TRACE(testing::Message() << "mode " << c.loopmode << " head " << c.head);
        EXPECT_NEAR(head, c.wantHead, 1e-5);
        EXPECT_EQ(direction, c.wantDirection);
        EXPECT_EQ(finished, c.finished);
        EXPECT_EQ(wrapped, c.wrapped);
    }
}

TEST(SequenceWrap, FramesPerStepFollowTheSpeedType)
{
    CSequence sequence;
    sequence.playbackSpeed = 30.0f;
    sequence.playbackSpeedType = 0;
    EXPECT_DOUBLE_EQ(Sequence_FramesPerStep(&sequence, 60.0), 0.5);
    sequence.playbackSpeedType = 1;
    EXPECT_DOUBLE_EQ(Sequence_FramesPerStep(&sequence, 60.0), 30.0);
}

// What the test rows saw.
struct Seen {
    std::vector<std::string> messages;
    std::vector<std::string> types;
    std::vector<double> elements;
    std::vector<int32_t> receivers;
    std::vector<QXObjectBase*> selves;
    int32_t spawnObject = -1;
};
Seen& Saw()
{
    static Seen seen;
    return seen;
}

std::string MapText(int32_t map, const char* key)
{
    CDS_Map* m = DS_GetMap(map);
    if (!m) return "<no map>";
    RValue k;
    RValue_SetString(&k, key);
    CDS_MapPair* pair = m->Find(k);
    if (!pair) return "<no key>";
    return pair->value.Kind() == VALUE_STRING ? RValue_GetString(pair->value) : std::to_string(pair->value.val);
}

DKL_FUNCTION(BroadcastRow)
{
    auto* instance = static_cast<CInstance*>(self);
    Saw().messages.push_back(MapText(g_EventDataMap, "message"));
    Saw().types.push_back(MapText(g_EventDataMap, "event_type"));
    Saw().receivers.push_back(instance->id);
    if (Saw().spawnObject >= 0) {
        const int32_t object = Saw().spawnObject;
        Saw().spawnObject = -1;
        Command_InstanceCreateDepth(object, 0, 0, 0, nullptr);
    }
    return result;
}

DKL_FUNCTION(SelfRow)
{
    Saw().selves.push_back(self);
    return result;
}

constexpr int32_t kListener = 0;
constexpr int32_t kDriven = 1;
constexpr int32_t kOther = 2;

class SequencePlayback : public world_test::WorldTest {
public:
    void SetUp() override
    {
        WorldTest::SetUp();
        Saw() = Seen{};
        // Instances go on layers only with the layer system on.
        m_savedMajor = g_GameHeader.majorVersion;
        g_GameHeader.majorVersion = 2;
        m_savedRate = GameClock_GetFPS();
        GameClock_SetFPS(60.0);
        g_EngineHooks.sequence.evaluateInstanceTrack = Sequence_EvaluateInstanceTrack;
        g_EngineHooks.sequence.evaluateGraphicTrack = Sequence_EvaluateGraphicTrack;
        g_EngineHooks.sequence.releaseTrackInstances = SequenceInstance_ReleaseTrackInstancesNow;
        m_rows[0] = {"dkl_Test_Broadcast", BroadcastRow, nullptr};
        m_rows[1] = {"dkl_Test_Self", SelfRow, nullptr};
        m_info.functionCount = 2;
        m_info.table = m_rows;
        CompiledCode_SetInfo(&m_info);
        AddEvent(Def(kListener), EVENT_OTHER, 76, 0);
        Def(kDriven);
        Def(kOther);
        Link();
        Object_BuildEventLists();
        m_layer = Layer_New(&m_room, 0, "seq");
    }

    void TearDown() override
    {
        Room_FreeLayers(&m_room);
        for (CSequenceInstance* instance : g_SequenceManager.instances) {
            if (instance) g_SequenceManager.DestroyInstance(instance);
        }
        for (CSequence* sequence : m_made) g_SequenceManager.DestroySequence(sequence);
        g_SequenceMessageQueue.clear();
        g_SequenceMomentQueue.clear();
        g_SpriteMessageQueue.clear();
        GameClock_SetFPS(m_savedRate);
        g_GameHeader.majorVersion = m_savedMajor;
        Object_FreeEventLists();
        WorldTest::TearDown();
    }

    CSequence* NewSequence(float length, int32_t loopmode, float speed = 1.0f, int32_t speedType = 1)
    {
        CSequence* sequence = g_SequenceManager.CreateSequence();
        sequence->length = length;
        sequence->loopmode = loopmode;
        sequence->playbackSpeed = speed;
        sequence->playbackSpeedType = speedType;
        m_made.push_back(sequence);
        return sequence;
    }

    // A bound element of the sequence on the test layer.
    CLayerSequenceElement* Play(CSequence* sequence)
    {
        CLayerSequenceElement* element = Layer_NewSequenceElement();
        element->sequenceIndex = sequence->index;
        Layer_AddElement(&m_room, m_layer, element, true);
        return element;
    }

    static CSequenceInstance* InstanceOf(const CLayerSequenceElement* element)
    {
        return g_SequenceManager.GetInstance(element->instanceId);
    }

    static void AddMessages(CSequence* sequence, float frame, std::vector<const char*> texts)
    {
        auto* key = new CMessageEventKey();
        key->channel = 0;
        for (const char* text : texts) key->events.emplace_back(text);
        std::unique_ptr<Keyframe::ChannelMap> map = OneKey(key);
        sequence->messageEventKeyframes->AddKeyframe(frame, 0, false, false, map);
    }

    // An instance track of the object with one keyframe over [frame, frame + length).
    static CSequenceInstanceTrack* AddInstanceTrack(CSequence* sequence, int32_t object, float frame, float length)
    {
        auto* track = new CSequenceInstanceTrack();
        auto* key = new CInstanceTrackKey();
        key->channel = 0;
        key->objectIndex = object;
        std::unique_ptr<Keyframe::ChannelMap> map = OneKey(key);
        track->keyframes->AddKeyframe(frame, length, false, false, map);
        sequence->AddTrackAtHead(track);
        return track;
    }

    static RValue Method(CompiledFunction function)
    {
        RValue method;
        Method_Create(&method, function, nullptr);
        return method;
    }

    std::vector<int32_t> InstancesOf(int32_t object)
    {
        std::vector<int32_t> ids;
        for (CInstance* i = m_room.activeInstances.head; i; i = i->roomNext) {
            if (i->objectIndex == object && !(i->instanceFlags & INSTFLAG_DESTROYED)) ids.push_back(i->id);
        }
        return ids;
    }

    CLayer* m_layer = nullptr;
    std::vector<CSequence*> m_made;
    CompiledFunctionEntry m_rows[2];
    double m_savedRate = 60.0;
    int32_t m_savedMajor = 0;
};

TEST_F(SequencePlayback, TheHeadAdvancesByTheFramesOfAStep)
{
    struct Case {
        int32_t speedType;
        float want;
    };
    for (const Case c : {Case{0, 0.5f}, Case{1, 30.0f}}) {
        CLayerSequenceElement* element = Play(NewSequence(100, SEQUENCE_LOOP_ONCE, 30.0f, c.speedType));
        Sequence_UpdateRoom(&m_room);
        EXPECT_FLOAT_EQ(InstanceOf(element)->headPosition, c.want) << c.speedType;
    }
}

TEST_F(SequencePlayback, AMessageKeyIsQueuedOnceAsTheHeadPassesIt)
{
    CSequence* sequence = NewSequence(10, SEQUENCE_LOOP_ONCE);
    AddMessages(sequence, 5, {"five"});
    CLayerSequenceElement* element = Play(sequence);
    CSequenceInstance* instance = InstanceOf(element);
    int32_t queued = 0;
    for (float head : {4.0f, 5.0f, 6.0f}) {
        instance->previousHeadPosition = head - 1.0f;
        instance->headPosition = head;
        g_SequenceMessageQueue.clear();
        SequenceInstance_QueueMessageEvents(instance, sequence, element->id, 60.0);
        queued += int32_t(g_SequenceMessageQueue.size());
    }
    EXPECT_EQ(queued, 1);
}

TEST_F(SequencePlayback, ALoopingHeadQueuesTheKeyAtZeroInTheStepThatWraps)
{
    CSequence* sequence = NewSequence(10, SEQUENCE_LOOP_REPEAT);
    AddMessages(sequence, 0, {"start"});
    New(kListener);
    CLayerSequenceElement* element = Play(sequence);
    CSequenceInstance* instance = InstanceOf(element);
    instance->headPosition = 8.5f;
    std::vector<std::string> heard;
    for (int step = 0; step < 3; ++step) {
        Sequence_UpdateRoom(&m_room);
        heard.push_back(std::to_string(Saw().messages.size()));
    }
    // 8.5 -> 9.5 -> 0.5 (wraps, "start") -> 1.5.
    EXPECT_EQ(heard, (std::vector<std::string>{"0", "1", "1"}));
    ASSERT_EQ(Saw().messages.size(), 1u);
    EXPECT_EQ(Saw().messages[0], "start");
}

TEST_F(SequencePlayback, EachMessageTextRaisesItsOwnBroadcastWithItsMap)
{
    CSequence* sequence = NewSequence(10, SEQUENCE_LOOP_ONCE);
    AddMessages(sequence, 0, {"a", "b", "c"});
    CLayerSequenceElement* element = Play(sequence);
    const int32_t first = New(kListener)->id;
    Saw().spawnObject = kListener; // the first handler makes a second listener
    const int32_t maps = DS_CountMaps();
    Sequence_UpdateRoom(&m_room);

    EXPECT_EQ(Saw().messages, (std::vector<std::string>{"a", "b", "b", "c", "c"}));
    EXPECT_EQ(Saw().types, std::vector<std::string>(5, "sequence event"));
    ASSERT_EQ(Saw().receivers.size(), 5u);
    EXPECT_EQ(Saw().receivers[0], first);
    EXPECT_NE(Saw().receivers[2], first) << "the new listener hears the later two";
    EXPECT_EQ(DS_CountMaps(), maps) << "each map is gone after its event";
    EXPECT_EQ(g_EventDataMap, -1);
    (void)element;
}

TEST_F(SequencePlayback, MomentsAndStepFunctionsRunWithTheSequenceInstanceAsSelf)
{
    CSequence* sequence = NewSequence(10, SEQUENCE_LOOP_ONCE);
    auto* key = new CMomentEventKey();
    key->channel = 0;
    key->AddValue("event", Method(SelfRow), 0);
    std::unique_ptr<Keyframe::ChannelMap> map = OneKey(key);
    sequence->momentKeyframes->AddKeyframe(0, 0, false, false, map);
    sequence->AddValue("event_step", Method(SelfRow), 0);
    RValue none;
    RValue_SetReal(&none, -1.0);
    sequence->AddValue("event_step_end", none, 0);
    CLayerSequenceElement* element = Play(sequence);

    Sequence_UpdateRoom(&m_room);
    SequenceManager_BroadcastEvent(&m_room, 3, 0);
    SequenceManager_BroadcastEvent(&m_room, 3, 2); // -1: skipped without a message
    EXPECT_FALSE(g_ErrorState.raised);
    EXPECT_EQ(Saw().selves, (std::vector<QXObjectBase*>{InstanceOf(element), InstanceOf(element)}));
}

TEST_F(SequencePlayback, TheFirstUpdateMakesTheTrackInstancesOnTheElementsLayerEvenWhenPaused)
{
    CSequence* sequence = NewSequence(10, SEQUENCE_LOOP_ONCE);
    AddInstanceTrack(sequence, kDriven, 0, 10);
    CLayerSequenceElement* element = Play(sequence);
    SequenceInstance_Pause(InstanceOf(element));
    Sequence_UpdateRoom(&m_room);
    const std::vector<int32_t> made = InstancesOf(kDriven);
    ASSERT_EQ(made.size(), 1u);
    CInstance* driven = Instance_FindById(made[0]);
    EXPECT_EQ(driven->layerId, m_layer->id);
    EXPECT_EQ(driven->sequenceInstance, InstanceOf(element));
    EXPECT_TRUE(driven->instanceFlags & INSTFLAG_IN_SEQUENCE);
    Sequence_UpdateRoom(&m_room);
    EXPECT_EQ(InstancesOf(kDriven).size(), 1u) << "only the first update makes them";
}

TEST_F(SequencePlayback, FinishingAndPausingReleaseWithoutDestroyingAndResumeDoesNotReclaim)
{
    for (bool pause : {false, true}) {
        CSequence* sequence = NewSequence(2, SEQUENCE_LOOP_ONCE);
        AddInstanceTrack(sequence, kDriven, 0, 2);
        CLayerSequenceElement* element = Play(sequence);
        Sequence_UpdateRoom(&m_room);
        CSequenceInstance* instance = InstanceOf(element);
        const int32_t id = InstancesOf(kDriven).back();
        if (pause) {
            SequenceInstance_Pause(instance);
            SequenceInstance_Resume(instance);
        } else {
            Sequence_UpdateRoom(&m_room); // 1 -> 2: finished
            ASSERT_TRUE(instance->finished);
        }
        CInstance* driven = Instance_FindById(id);
        ASSERT_NE(driven, nullptr) << pause;
        EXPECT_FALSE(driven->instanceFlags & INSTFLAG_DESTROYED) << pause;
        EXPECT_FALSE(driven->instanceFlags & INSTFLAG_IN_SEQUENCE) << pause;
        EXPECT_EQ(driven->sequenceInstance, nullptr) << pause;
    }
}

TEST_F(SequencePlayback, AnOverrideByInstanceIdIsRecordedUnownedAndLaterOverridesDestroyOnlyOwned)
{
    CSequence* sequence = NewSequence(10, SEQUENCE_LOOP_ONCE);
    AddInstanceTrack(sequence, kDriven, 0, 10);
    CLayerSequenceElement* element = Play(sequence);
    CSequenceInstance* instance = InstanceOf(element);
    CInstance* mine = New(kOther);

    SequenceStack_Push(sequence);
    SequenceInstance_ReplaceObject(instance, kDriven, mine->id);
    SequenceStack_Pop();
    ASSERT_EQ(instance->trackInstances.size(), 1u);
    const SequenceTrackInstance entry = instance->trackInstances.begin()->second;
    EXPECT_EQ(entry.instanceId, mine->id);
    EXPECT_FALSE(entry.owned);
    Sequence_UpdateRoom(&m_room);
    EXPECT_TRUE(InstancesOf(kDriven).empty()) << "the override replaces the key's object";

    // An object override made before the first update makes that object.
    SequenceStack_Push(sequence);
    SequenceInstance_ReplaceObject(instance, kDriven, kOther);
    SequenceStack_Pop();
    EXPECT_FALSE(mine->instanceFlags & INSTFLAG_DESTROYED) << "not owned: not destroyed";

    CSequence* second = NewSequence(10, SEQUENCE_LOOP_ONCE);
    AddInstanceTrack(second, kDriven, 0, 10);
    CLayerSequenceElement* other = Play(second);
    SequenceStack_Push(second);
    SequenceInstance_ReplaceObject(InstanceOf(other), kDriven, kOther);
    SequenceStack_Pop();
    const size_t before = InstancesOf(kOther).size();
    Sequence_UpdateRoom(&m_room);
    EXPECT_EQ(InstancesOf(kOther).size(), before + 1);
    EXPECT_TRUE(InstancesOf(kDriven).empty());
}

TEST_F(SequencePlayback, AMirroredElementTurnsTheDrivenInstanceByTheNodesRotation)
{
    struct Case {
        float nodeRotation;
        float xscale, yscale, angle;
    };
    const Case cases[] = {{0.0f, -1.0f, 1.0f, -360.0f}, {-180.0f, 1.0f, -1.0f, -180.0f}};
    for (const Case& c : cases) {
        CSequence* sequence = NewSequence(10, SEQUENCE_LOOP_ONCE);
        CSequenceInstanceTrack* track = AddInstanceTrack(sequence, kDriven, 0, 10);
        CLayerSequenceElement* element = Play(sequence);
        element->overrides = SEQUENCE_OVERRIDE_SCALE | SEQUENCE_OVERRIDE_ROTATION;
        Sequence_UpdateRoom(&m_room);
        CSequenceInstance* instance = InstanceOf(element);
        CInstance* driven = Instance_FindById(InstancesOf(kDriven).back());

        // The world matrix of an element mirrored in x.
        Matrix mirrored;
        Matrix_SetIdentity(mirrored);
        mirrored.m[0] = -1.0f;
        TrackEvalNode* node = instance->activeTracks;
        node->rotation = c.nodeRotation;
        SequenceStack_Push(sequence);
        SequenceStack_Push(track);
        Sequence_EvaluateInstanceTrack(
            {&g_SequenceManager, element, sequence, instance, node, track, nullptr, &mirrored, 1, 0, 1, true, false});
        SequenceStack_Pop();
        SequenceStack_Pop();
        EXPECT_FLOAT_EQ(driven->imageXScale, c.xscale) << c.nodeRotation;
        EXPECT_FLOAT_EQ(driven->imageYScale, c.yscale) << c.nodeRotation;
        EXPECT_FLOAT_EQ(driven->imageAngle, c.angle) << c.nodeRotation;
        EXPECT_EQ(node->value0, driven->id);
    }
}

TEST_F(SequencePlayback, AKeyThatIsNotActiveLeavesItsInstanceAndClearsItsActiveFlag)
{
    CSequence* sequence = NewSequence(10, SEQUENCE_LOOP_ONCE);
    AddInstanceTrack(sequence, kDriven, 5, 5);
    CLayerSequenceElement* element = Play(sequence);
    element->x = 40;
    element->overrides = SEQUENCE_OVERRIDE_POSITION;
    Sequence_UpdateRoom(&m_room); // head 1: the key at 5 is not active
    CInstance* driven = Instance_FindById(InstancesOf(kDriven).back());
    EXPECT_EQ(driven->x, 0.0f);
    EXPECT_FALSE(driven->instanceFlags & INSTFLAG_SEQUENCE_ACTIVE_KEY);
    InstanceOf(element)->headPosition = 5;
    Sequence_UpdateRoom(&m_room);
    EXPECT_EQ(driven->x, 40.0f);
    EXPECT_TRUE(driven->instanceFlags & INSTFLAG_SEQUENCE_ACTIVE_KEY);
}

TEST_F(SequencePlayback, SelfNestedSequencesAreSkipped)
{
    CSequence* sequence = NewSequence(10, SEQUENCE_LOOP_ONCE);
    AddInstanceTrack(sequence, kDriven, 0, 10);
    auto* nest = new CSequenceSequenceTrack();
    auto* key = new CSequenceTrackKey();
    key->channel = 0;
    key->sequence = sequence->index;
    std::unique_ptr<Keyframe::ChannelMap> map = OneKey(key);
    nest->keyframes->AddKeyframe(0, 10, false, false, map);
    sequence->AddTrackAtHead(nest);
    EXPECT_EQ(Sequence_GetObjects(sequence), std::vector<int32_t>{kDriven});
    Play(sequence);
    Sequence_UpdateRoom(&m_room);
    EXPECT_EQ(InstancesOf(kDriven).size(), 1u);
}

TEST_F(SequencePlayback, GetObjectsListsEachObjectOnceInFirstMetOrder)
{
    CSequence* sequence = NewSequence(10, SEQUENCE_LOOP_ONCE);
    // Tracks read from the head: 3, then 5, then 3 again.
    AddInstanceTrack(sequence, 3, 0, 1);
    AddInstanceTrack(sequence, 5, 0, 1);
    AddInstanceTrack(sequence, 3, 0, 1);
    EXPECT_EQ(Sequence_GetObjects(sequence), (std::vector<int32_t>{3, 5}));
}

TEST_F(SequencePlayback, InstanceSlotsAreReusedAndDestroyingTheElementRunsCleanUp)
{
    CSequence* sequence = NewSequence(10, SEQUENCE_LOOP_ONCE);
    sequence->AddValue("event_clean_up", Method(SelfRow), 0);
    CLayerSequenceElement* element = Play(sequence);
    const int32_t id = element->instanceId;
    CSequenceInstance* instance = InstanceOf(element);
    Layer_DestroyElement(&m_room, element->id, false, false);
    EXPECT_EQ(Saw().selves, std::vector<QXObjectBase*>{instance});
    EXPECT_EQ(g_SequenceManager.GetInstance(id), nullptr);
    CLayerSequenceElement* again = Play(sequence);
    EXPECT_EQ(again->instanceId, id);
}

} // namespace
