// The sequence element built-ins and the sequence and curve built-ins
// called through the function table: registration with their counts,
// setters' conversions and bounds, missing and wrong-kind elements, the
// destroy refusals, new objects by type and the keyframe map.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/conversions.h"
#include "engine/data/gen8.h"
#include "engine/ds/ds_map.h"
#include "engine/run/builtin_groups.h"
#include "engine/ds/ds_tables.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/sequence_table.h"
#include "engine/world/layer.h"
#include "engine/world/sequence_builtins.h"
#include "engine/world/sequence_manager.h"
#include "tests/engine/sequence/sequence_test_support.h"
#include "tests/engine/world/builtin_runner.h"
#include "tests/engine/world/world_test_support.h"

using namespace sequence_test;
using world_test::R;
using world_test::Text;

namespace {

// The resource group, whose sequence and curve rows need header major
// version 2.
void RegisterResourceRows()
{
    const int32_t major = g_GameHeader.majorVersion;
    g_GameHeader.majorVersion = 2;
    InitResourceFunctions();
    g_GameHeader.majorVersion = major;
}

class SequenceBuiltins : public world_test::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_savedTarget = Layer_TargetRoom;
        Layer_TargetRoom = -1;
        layer = Layer_New(&m_room, 0, "Seq");
        sequence = g_SequenceManager.CreateSequence();
        sequence->length = 20;
        element = Layer_NewSequenceElement();
        element->sequenceIndex = sequence->index;
        Layer_AddElement(&m_room, layer, element, true);
    }

    void TearDown() override
    {
        Room_FreeLayers(&m_room);
        for (CSequence* s : g_SequenceManager.sequences) {
            if (s) g_SequenceManager.DestroySequence(s);
        }
        Layer_TargetRoom = m_savedTarget;
        WorldTest::TearDown();
    }

    static world_test::BuiltinOutcome Run(const char* name, std::vector<RValue> args)
    {
        auto registerBoth = [] {
            LayerSequence_RegisterFunctions();
            RegisterResourceRows();
        };
        return world_test::RunBuiltin(name, std::move(args), registerBoth);
    }
    static double Real(const char* name, std::vector<RValue> args) { return Run(name, std::move(args)).result.val; }

    CSequenceInstance* Instance() const { return g_SequenceManager.GetInstance(element->instanceId); }

    static RValue Object(QXObjectBase* object)
    {
        RValue v;
        v.pObj = object;
        v.kind = VALUE_OBJECT;
        v.flags = 0;
        return v;
    }

    CLayer* layer = nullptr;
    CSequence* sequence = nullptr;
    CLayerSequenceElement* element = nullptr;

private:
    int32_t m_savedTarget = -1;
};

TEST_F(SequenceBuiltins, EveryBuiltinIsRegisteredWithItsArgumentCount)
{
    struct Row {
        const char* name;
        int32_t count;
    };
    const Row rows[] = {
        {"layer_sequence_create", 4}, {"layer_sequence_destroy", 1}, {"layer_sequence_exists", 2},
        {"layer_sequence_x", 2}, {"layer_sequence_y", 2}, {"layer_sequence_angle", 2},
        {"layer_sequence_xscale", 2}, {"layer_sequence_yscale", 2}, {"layer_sequence_headpos", 2},
        {"layer_sequence_headdir", 2}, {"layer_sequence_pause", 1}, {"layer_sequence_play", 1},
        {"layer_sequence_speedscale", 2}, {"layer_sequence_get_x", 1}, {"layer_sequence_get_y", 1},
        {"layer_sequence_get_angle", 1}, {"layer_sequence_get_xscale", 1}, {"layer_sequence_get_yscale", 1},
        {"layer_sequence_get_headpos", 1}, {"layer_sequence_get_headdir", 1}, {"layer_sequence_get_sequence", 1},
        {"layer_sequence_is_paused", 1}, {"layer_sequence_is_finished", 1}, {"layer_sequence_get_speedscale", 1},
        {"layer_sequence_get_length", 1}, {"layer_sequence_get_instance", 1}, {"sequence_instance_exists", 1},
        {"sequence_create", 0}, {"sequence_destroy", 1}, {"sequence_exists", 1}, {"sequence_get", 1},
        {"sequence_get_name", 1}, {"sequence_get_length", 1}, {"sequence_get_fps", 1},
        {"sequence_get_loopmode", 1}, {"sequence_name", 2}, {"sequence_length", 2}, {"sequence_fps", 2},
        {"sequence_loopmode", 2}, {"sequence_get_tracks", 1}, {"sequence_get_objects", 1},
        {"sequence_instance_override_object", 3}, {"sequence_track_new", 1}, {"sequence_keyframe_new", 1},
        {"sequence_keyframedata_new", 1}, {"sequence_track_get_name", 1}, {"sequence_track_get_type", 1},
        {"sequence_track_get_numkeyframes", 1}, {"sequence_track_get_tracks", 1},
        {"sequence_track_get_animcurves", 1}, {"sequence_track_get_keyframe", 2}, {"animcurve_create", 0},
        {"animcurve_destroy", 1}, {"animcurve_exists", 1}, {"animcurve_get", 1}, {"animcurve_get_channel", 2},
        {"animcurve_get_channel_index", 2}, {"animcurve_channel_evaluate", 2}, {"animcurve_channel_new", 0},
        {"animcurve_point_new", 0},
    };
    EXPECT_EQ(std::size(rows), 27u + 33u);
    LayerSequence_RegisterFunctions();
    RegisterResourceRows();
    for (const Row& row : rows) {
        const BuiltinFunction* entry = world_test::FindBuiltin(row.name);
        ASSERT_NE(entry, nullptr) << row.name;
        EXPECT_EQ(entry->argumentCount, row.count) << row.name;
    }
}

TEST_F(SequenceBuiltins, HeadPositionIsClampedToTheSequenceAndDirectionKeepsItsSignOnly)
{
    const RValue id = R(element->id);
    struct Case {
        double head;
        float want;
    };
    for (const Case c : {Case{-5, 0}, Case{7.5, 7.5f}, Case{99, 20}}) {
        Run("layer_sequence_headpos", {id, R(c.head)});
        EXPECT_EQ(Instance()->headPosition, c.want) << c.head;
        EXPECT_EQ(Instance()->previousHeadPosition, c.want) << c.head;
        EXPECT_EQ(Real("layer_sequence_get_headpos", {id}), c.want);
    }
    Run("layer_sequence_headdir", {id, R(-3)});
    Run("layer_sequence_headdir", {id, R(0)});
    EXPECT_EQ(Instance()->headDirection, -1.0f) << "0 changes nothing";
}

TEST_F(SequenceBuiltins, GettersOfAMissingElementAnswerTheirNotFoundValues)
{
    const RValue missing = R(9999);
    EXPECT_EQ(Real("layer_sequence_get_headdir", {missing}), 1.0);
    for (const char* name : {"layer_sequence_get_headpos", "layer_sequence_get_x", "layer_sequence_get_length",
                             "layer_sequence_is_paused", "layer_sequence_get_instance"}) {
        EXPECT_EQ(Real(name, {missing}), -1.0) << name;
    }
}

TEST_F(SequenceBuiltins, PlacementOfAnotherKindOfElementIsReportedAndChangesNothing)
{
    CLayerElement* sprite = Layer_NewElement(LAYER_ELEMENT_SPRITE);
    const int32_t id = Layer_AddElement(&m_room, layer, sprite, true);
    const world_test::BuiltinOutcome out = Run("layer_sequence_x", {R(id), R(50)});
    EXPECT_EQ(out.console, "layer_sequence_x() - invalid sequence element specified");
    EXPECT_EQ(static_cast<CLayerSpriteElement*>(sprite)->x, 0.0f);

    Run("layer_sequence_x", {R(element->id), R(50)});
    EXPECT_EQ(element->x, 50.0f);
    EXPECT_EQ(element->overrides, SEQUENCE_OVERRIDE_POSITION);
}

TEST_F(SequenceBuiltins, PlayingAFinishedBackwardInstanceRestartsAtTheLastFrame)
{
    CSequenceInstance* instance = Instance();
    instance->finished = true;
    instance->headDirection = -1;
    instance->headPosition = 0;
    Run("layer_sequence_play", {R(element->id)});
    EXPECT_FALSE(instance->finished);
    EXPECT_EQ(instance->headPosition, 19.0f);
    EXPECT_EQ(instance->previousHeadPosition, 19.0f);

    Run("layer_sequence_pause", {R(element->id)});
    EXPECT_EQ(Real("layer_sequence_is_paused", {R(element->id)}), 1.0);
    Run("layer_sequence_play", {R(element->id)});
    EXPECT_EQ(Real("layer_sequence_is_paused", {R(element->id)}), 0.0);
}

TEST_F(SequenceBuiltins, CreateBindsAnElementInTheRunningRoomAndDestroyRemovesIt)
{
    const double id = Real("layer_sequence_create", {Text("Seq"), R(4), R(5), R(sequence->index)});
    ASSERT_GE(id, 0.0);
    const auto* made = static_cast<CLayerSequenceElement*>(Layer_FindElement(&m_room, int32_t(id), nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(g_SequenceManager.GetInstance(made->instanceId), nullptr);
    EXPECT_EQ(Real("sequence_instance_exists", {R(sequence->index)}), 1.0);
    EXPECT_EQ(Run("layer_sequence_create", {Text("Seq"), R(0), R(0), Text("nothing")}).error,
              "layer_sequence_create() - couldn't find specified sequence\n");
    Run("layer_sequence_destroy", {R(id)});
    EXPECT_EQ(Layer_FindElement(&m_room, int32_t(id), nullptr), nullptr);
}

TEST_F(SequenceBuiltins, SequenceSettersConvertAndLoadedSequencesCannotBeDestroyed)
{
    const RValue s = Object(sequence);
    Run("sequence_length", {s, R(2.9)});
    EXPECT_EQ(sequence->length, 2.0f);
    Run("sequence_length", {s, R(-4)});
    EXPECT_EQ(sequence->length, 0.0f);
    Run("sequence_name", {s, Text("walk")});
    EXPECT_EQ(Sequence_FromValue(Text("walk")), sequence);

    sequence->loadedFromData = true;
    EXPECT_EQ(Run("sequence_destroy", {s}).error, "sequence_destroy() - can't delete a sequence created in the IDE");
    EXPECT_EQ(Run("sequence_destroy", {R(777)}).error, "sequence_destroy() - specified sequence not valid");
    sequence->loadedFromData = false;
    const int32_t index = sequence->index;
    Run("sequence_destroy", {s});
    EXPECT_EQ(g_SequenceManager.GetSequence(index), nullptr);
}

TEST_F(SequenceBuiltins, NewObjectsByTypeAndUnsupportedTypes)
{
    EXPECT_EQ(Run("sequence_track_new", {R(12)}).error, "Unsupported track type");
    EXPECT_EQ(Run("sequence_keyframe_new", {R(8)}).error, "Unsupported keyframe type");
    EXPECT_EQ(Run("sequence_keyframedata_new", {R(99)}).error, "Unsupported keyframe type");
    const RValue track = Run("sequence_track_new", {R(TRACK_TYPE_INSTANCE)}).result;
    ASSERT_EQ(track.Kind(), VALUE_OBJECT);
    EXPECT_EQ(static_cast<CSequenceBaseTrack*>(track.pObj)->type, TRACK_TYPE_INSTANCE);
    const RValue key = Run("sequence_keyframedata_new", {R(16)}).result;
    ASSERT_EQ(key.Kind(), VALUE_OBJECT);
    EXPECT_EQ(static_cast<CTrackKeyBase*>(key.pObj)->keyKind, SequenceKeyKind::MomentEvent);
}

TEST_F(SequenceBuiltins, TheKeyframeMapOfASequenceTrackHoldsExactlyItsKeys)
{
    auto* track = new CSequenceSequenceTrack();
    auto* key = new CSequenceTrackKey();
    key->channel = 0;
    key->sequence = sequence->index;
    std::unique_ptr<Keyframe::ChannelMap> map = OneKey(key);
    track->keyframes->AddKeyframe(3, 4, true, false, map);
    sequence->AddTrackAtHead(track);

    const double id = Real("sequence_track_get_keyframe", {R(track->trackId), R(0)});
    ASSERT_GE(id, 0.0);
    CDS_Map* result = DS_GetMap(int32_t(id));
    ASSERT_NE(result, nullptr);
    std::set<std::string> keys;
    for (CDS_MapPair* pair = result->FindFirst(); pair; pair = result->FindNext(pair->key))
        keys.insert(RValue_GetString(pair->key));
    EXPECT_EQ(keys, (std::set<std::string>{"key", "length", "stretch", "disabled", "sequence_index"}));
    RValue name;
    RValue_SetString(&name, "stretch");
    EXPECT_EQ(result->Find(name)->value.val, 1.0);
    DS_DestroyMap(int32_t(id));
    EXPECT_EQ(Real("sequence_track_get_keyframe", {R(track->trackId), R(1)}), -1.0);
}

} // namespace
