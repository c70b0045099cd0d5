#include "engine/core/builtin_variables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/hash.h"
#include "engine/core/not_built.h"
#include "engine/input/input_state.h"
#include "engine/runtime/runtime_variables.h"
#include "engine/world/instance_variables.h"
#include "engine/world/layer.h"
#include "tests/engine/core/variable_fixture.h"
#include "engine/assets/sprite_table.h"
#include "engine/world/room.h"
#include "engine/world/instance_run_lists.h"
#include "engine/world/collision_tree.h"

namespace variable_test {
namespace {

constexpr int32_t kNone = ARRAY_INDEX_NONE;

using BuiltinVariableTest = VariableTest;

TEST_F(BuiltinVariableTest, InstanceGroupIsRegisteredInSlotOrderWithItsReadOnlySet)
{
    const std::set<std::string> readOnly = {
        "in_collision_tree", "object_index", "id", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom",
        "image_number", "sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset", "path_index",
        "async_load", "event_data", "iap_data", "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y", "phy_speed",
        "phy_dynamic", "phy_kinematic", "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious",
        "phy_collision_points", "phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y",
        "display_aa", "delta_time", "webgl_enabled", "in_sequence", "sequence_instance"};
    ASSERT_EQ(g_BuiltinVariables.instanceMark, INSTANCE_VARIABLE_COUNT);
    EXPECT_EQ(g_BuiltinVariables.instanceMark, 89);
    int32_t readOnlySeen = 0;
    for (int32_t slot = 0; slot < g_BuiltinVariables.instanceMark; ++slot) {
        const BuiltinVariable* variable = Variable_BuiltIn_Get(slot);
        ASSERT_NE(variable, nullptr);
        const std::string name = variable->name;
        EXPECT_EQ(Variable_BuiltIn_Find(name.c_str()), slot) << name;
        EXPECT_NE(variable->getter, nullptr) << name;
        const bool expectSettable = readOnly.count(name) == 0;
        readOnlySeen += expectSettable ? 0 : 1;
        EXPECT_EQ(variable->settable, expectSettable ? 1 : 0) << name;
        EXPECT_EQ(variable->setter != nullptr, expectSettable) << name;
    }
    EXPECT_EQ(readOnlySeen, int32_t(readOnly.size()));

    const struct {
        const char* name;
        int32_t slot;
    } anchors[] = {{"x", 0}, {"y", 1}, {"alarm", 16}, {"image_number", 28}, {"phy_rotation", 55},
                   {"sequence_instance", 88}};
    for (const auto& anchor : anchors) EXPECT_EQ(Variable_BuiltIn_Find(anchor.name), anchor.slot) << anchor.name;
}

TEST_F(BuiltinVariableTest, NamesOutsideTheTableAreUnknown)
{
    const int32_t listed = INSTANCE_VARIABLE_COUNT + ENGINE_VARIABLE_COUNT;
    ASSERT_EQ(g_BuiltinVariables.count, listed);
    EXPECT_EQ(Variable_BuiltIn_Find("room_"), -1);
    EXPECT_EQ(Variable_BuiltIn_Find("X"), -1);
    for (int32_t slot : {-1, listed, 499, 500, 9999}) {
        EXPECT_STREQ(Variable_BuiltIn_GetName(slot), "<unknown built-in variable>") << slot;
    }
    EXPECT_STREQ(Variable_BuiltIn_GetName(0), "x");
    // The name tables see the built-in slots through the installed look-ups.
    EXPECT_STREQ(Variable_GetName(25), "sprite_index");
}

TEST_F(BuiltinVariableTest, FindComparesTextsNotJustHashes)
{
    // Two names whose map hashes (31 bits) agree.
    std::unordered_map<uint32_t, std::string> seen;
    std::string registered, probe;
    for (int i = 0; i < 400000 && probe.empty(); ++i) {
        std::string name = "v" + std::to_string(i);
        const uint32_t hash = HashString(name.c_str()) & 0x7FFFFFFFu;
        auto [it, inserted] = seen.emplace(hash, name);
        if (!inserted) {
            registered = it->second;
            probe = name;
        }
    }
    ASSERT_FALSE(probe.empty());
    const int32_t next = g_BuiltinVariables.count;
    Variable_BuiltIn_Add(registered.c_str(), [](QXObjectBase*, int32_t, RValue*) { return true; }, nullptr, false);
    EXPECT_EQ(Variable_BuiltIn_Find(registered.c_str()), next);
    EXPECT_EQ(Variable_BuiltIn_Find(probe.c_str()), -1);
}

TEST_F(BuiltinVariableTest, TheFiveHundredAndFirstRegistrationIsRefused)
{
    // Tests run without a display: the message box writes to standard error.
    testing::internal::CaptureStderr();
    const BuiltinGetter getter = [](QXObjectBase*, int32_t, RValue*) { return true; };
    while (g_BuiltinVariables.count < BUILTIN_VARIABLE_MAX) {
        const std::string name = "extra" + std::to_string(g_BuiltinVariables.count);
        Variable_BuiltIn_Add(name.c_str(), getter, nullptr, false);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    Variable_BuiltIn_Add("one_too_many", getter, nullptr, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "INTERNAL ERROR: Adding too many variables\n");
    EXPECT_EQ(g_BuiltinVariables.count, BUILTIN_VARIABLE_MAX);
    EXPECT_EQ(Variable_BuiltIn_Find("one_too_many"), -1);
    EXPECT_EQ(Variable_BuiltIn_Find("extra499"), 499);
}

TEST_F(BuiltinVariableTest, GetBuiltInChecksTheSlotAndTheObjectKind)
{
    CInstance* instance = Spawn(-1, 12.0f, 34.0f);
    QXObjectBase* structure = NewStruct();
    RValue result;
    ASSERT_TRUE(Variable_GetBuiltIn(instance, Slot("y"), kNone, &result));
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(result.val, 34.0);

    const int32_t pastTheTable = INSTANCE_VARIABLE_COUNT + ENGINE_VARIABLE_COUNT;
    const struct {
        QXObjectBase* object;
        int32_t id;
    } refused[] = {{structure, 0}, {nullptr, 0}, {instance, pastTheTable}, {instance, 9999}, {instance, 100000},
                   {instance, -1}};
    for (const auto& c : refused) {
        result = Real(7.0);
        EXPECT_FALSE(Variable_GetBuiltIn(c.object, c.id, kNone, &result)) << c.id;
        EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNSET)) << c.id;
    }
}

// Each case writes one variable of a fresh instance through the table and
// reads it (and, where given, a second variable) back.
TEST_F(BuiltinVariableTest, InstanceVariablesReadBackThroughTheTable)
{
    AddSprite(3, CSprite{.width = 8, .height = 8, .frameCount = 4});
    const struct {
        const char* name;
        double written;
        double expected;
        const char* other; // a variable the write also changes, or null
        double otherExpected;
    } cases[] = {
        {"x", 12.5, 12.5, "y", 2.0},
        {"y", -4.0, -4.0, "x", 1.0},
        {"hspeed", -2.0, -2.0, "direction", 180.0},
        {"vspeed", 3.0, 3.0, "direction", 270.0},
        {"speed", 5.0, 5.0, "hspeed", 5.0},
        {"direction", -90.0, 270.0, "speed", 0.0},
        {"direction", 450.0, 90.0, "speed", 0.0},
        {"depth", 7.5, 7.5, nullptr, 0.0},
        {"visible", 0.0, 0.0, nullptr, 0.0},
        {"visible", -1.0, 1.0, nullptr, 0.0},
        {"sprite_index", 3.0, 3.0, "image_number", 4.0},
        {"image_index", 2.25, 2.25, nullptr, 0.0},
        {"image_speed", 0.5, 0.5, nullptr, 0.0},
        {"friction", 0.25, 0.25, nullptr, 0.0},
        {"gravity_direction", 180.0, 180.0, nullptr, 0.0},
        {"image_xscale", -2.0, -2.0, nullptr, 0.0},
        {"image_blend", 255.0, 255.0, nullptr, 0.0},
    };
    for (const auto& c : cases) {
        CInstance* instance = Spawn(-1, 1.0f, 2.0f);
        ASSERT_TRUE(SetReal(instance, c.name, c.written)) << c.name;
        EXPECT_EQ(GetReal(instance, c.name), c.expected) << c.name;
        if (c.other) {
            EXPECT_EQ(GetReal(instance, c.other), c.otherExpected) << c.name << " -> " << c.other;
        }
    }
}

TEST_F(BuiltinVariableTest, SpeedsAndDirectionStayConsistent)
{
    CInstance* instance = Spawn(-1);
    SetReal(instance, "hspeed", 0.0);
    SetReal(instance, "vspeed", 3.0);
    EXPECT_EQ(GetReal(instance, "direction"), 270.0);
    EXPECT_EQ(GetReal(instance, "speed"), 3.0);
    SetReal(instance, "direction", 90.0);
    EXPECT_EQ(GetReal(instance, "vspeed"), -3.0);
    EXPECT_EQ(GetReal(instance, "hspeed"), 0.0);
}

TEST_F(BuiltinVariableTest, AlarmClampsItsIndexAndTruncates)
{
    const struct {
        int32_t index;
        double written;
        int32_t alarm;
        int32_t stored;
    } cases[] = {
        {kNone, 5.0, 0, 5}, {12, 7.0, 0, 7},  {-1, 4.0, 0, 4},  {3, 2.9, 3, 2},
        {3, -2.9, 3, -2},   {11, 1.0, 11, 1}, {5, 2.5, 5, 2},   {5, 3.5, 5, 3},
    };
    for (const auto& c : cases) {
        CInstance* instance = Spawn(-1);
        ASSERT_TRUE(SetReal(instance, "alarm", c.written, c.index));
        EXPECT_EQ(instance->alarms[c.alarm], c.stored) << c.index << " " << c.written;
        EXPECT_EQ(GetReal(instance, "alarm", c.index), double(c.stored)) << c.index;
    }
    CInstance* instance = Spawn(-1);
    instance->alarms[0] = 9;
    EXPECT_EQ(GetReal(instance, "alarm", 12), 9.0);
}

TEST_F(BuiltinVariableTest, RoundedSettersRoundHalvesToEven)
{
    const struct {
        double written;
        int32_t stored;
    } values[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.6, 3}, {0.5, 0}, {1.5, 2}};
    const struct {
        const char* name;
        int32_t (*read)(CInstance*);
    } variables[] = {
        {"mask_index", [](CInstance* i) { return i->maskIndex; }},
        {"timeline_index", [](CInstance* i) { return i->pathTimeline->timelineIndex; }},
        {"path_endaction", [](CInstance* i) { return i->pathTimeline->pathEndAction; }},
    };
    for (const auto& variable : variables) {
        for (const auto& value : values) {
            CInstance* instance = Spawn(-1);
            ASSERT_TRUE(SetReal(instance, variable.name, value.written));
            EXPECT_EQ(variable.read(instance), value.stored) << variable.name << " " << value.written;
        }
    }
}

TEST_F(BuiltinVariableTest, FlagSettersUseTheirOwnTests)
{
    const struct {
        const char* name;
        double written;
        double expected;
    } cases[] = {
        // round(float(value)) != 0
        {"visible", -1.0, 1.0}, {"visible", 0.5, 0.0}, {"visible", 0.6, 1.0}, {"visible", 1.5, 1.0},
        {"persistent", -1.0, 1.0}, {"solid", -1.0, 1.0}, {"solid", 0.4, 0.0},
        // round(value) > 0.5
        {"timeline_running", -1.0, 0.0}, {"timeline_running", 0.5, 0.0}, {"timeline_running", 0.6, 1.0},
        {"timeline_loop", 1.5, 1.0}, {"timeline_loop", -2.0, 0.0},
    };
    for (const auto& c : cases) {
        CInstance* instance = Spawn(-1);
        instance->instanceFlags |= INSTFLAG_VISIBLE | INSTFLAG_TIMELINE_RUNNING;
        ASSERT_TRUE(SetReal(instance, c.name, c.written));
        EXPECT_EQ(GetReal(instance, c.name), c.expected) << c.name << " " << c.written;
    }
}

TEST_F(BuiltinVariableTest, SolidEntersAndLeavesTheCollisionLists)
{
    CInstance* instance = Spawn(-1);
    SetReal(instance, "solid", 1.0);
    EXPECT_EQ(instance->instanceFlags & (INSTFLAG_SOLID | INSTFLAG_BBOX_DIRTY), INSTFLAG_SOLID | INSTFLAG_BBOX_DIRTY);
    EXPECT_TRUE(Collision_IsPending(instance));
    SetReal(instance, "solid", 0.0);
    EXPECT_FALSE(Collision_IsPending(instance));
    SetReal(instance, "solid", 1.0);
    g_CollisionTrackAll = true;
    SetReal(instance, "solid", 0.0);
    EXPECT_TRUE(Collision_IsPending(instance)) << "kept while the tree keeps every instance";
}

TEST_F(BuiltinVariableTest, ReadOnlyVariablesRefuseWrites)
{
    CInstance* instance = Spawn(-1);
    EXPECT_EQ(RaisedBy([&] { SetReal(instance, "image_number", 3.0); }),
              "unable to set built in variable image_number\n");
    EXPECT_EQ(RaisedBy([&] { SetReal(instance, "phy_mass", 3.0); }), "unable to set built in variable phy_mass\n");
    g_ErrorState.silenced = true;
    EXPECT_FALSE(SetReal(instance, "id", 5.0));
    EXPECT_TRUE(g_ErrorState.raised);
    EXPECT_EQ(instance->id, 100000);
}

TEST_F(BuiltinVariableTest, SettersConvertAnyValueAndRefuseWhatIsNoNumber)
{
    CInstance* instance = Spawn(-1, 1.0f, 1.0f);
    ASSERT_TRUE(Set(instance, Slot("x"), Str("12")));
    EXPECT_EQ(instance->x, 12.0f);
    RValue flag = Real(1.0);
    flag.kind = VALUE_BOOL;
    ASSERT_TRUE(Set(instance, Slot("y"), flag));
    EXPECT_EQ(instance->y, 1.0f);
    EXPECT_EQ(RaisedBy([&] { Set(instance, Slot("x"), Str("abc")); }), "unable to convert string \"abc\" to number");
    g_ErrorState.silenced = true;
    EXPECT_FALSE(Set(instance, Slot("depth"), Str("abc")));
    EXPECT_EQ(instance->depth, 0.0f);
    EXPECT_TRUE(g_InstanceRunLists.depthChanged.empty());
}

TEST_F(BuiltinVariableTest, DepthQueuesTheInstanceOnlyWhenItChanges)
{
    CInstance* instance = Spawn(-1);
    SetReal(instance, "depth", 5.0);
    EXPECT_EQ(g_InstanceRunLists.depthChanged.size(), 1u);
    g_InstanceRunLists.depthChanged.clear();
    SetReal(instance, "depth", 5.0);
    EXPECT_TRUE(g_InstanceRunLists.depthChanged.empty());
}

TEST_F(BuiltinVariableTest, BoundingBoxAndSpriteMeasuresFollowTheInstance)
{
    AddSprite(1, CSprite{.width = 32, .height = 16, .frameCount = 1, .bboxLeft = 0, .bboxTop = 0, .bboxRight = 31,
                         .bboxBottom = 31, .originX = 16, .originY = 16});
    CInstance* instance = Spawn(-1, 100.0f, 100.0f);
    CInstance* bare = Spawn(-1, 7.0f, 9.0f);
    SetReal(instance, "sprite_index", 1.0);
    EXPECT_EQ(GetReal(instance, "bbox_left"), 84.0);
    EXPECT_EQ(GetReal(instance, "bbox_bottom"), 115.0);
    SetReal(instance, "x", 200.0);
    EXPECT_EQ(GetReal(instance, "bbox_left"), 184.0);
    EXPECT_EQ(GetReal(instance, "bbox_right"), 215.0);
    SetReal(instance, "image_xscale", 2.0);
    EXPECT_EQ(GetReal(instance, "sprite_width"), 64.0);
    EXPECT_EQ(GetReal(instance, "sprite_xoffset"), 32.0);
    EXPECT_EQ(GetReal(instance, "sprite_height"), 16.0);
    EXPECT_EQ(GetReal(bare, "sprite_width"), 0.0);
    EXPECT_EQ(GetReal(bare, "sprite_yoffset"), 0.0);
    // Without a sprite the box is the truncated position.
    SetReal(bare, "y", 9.75);
    EXPECT_EQ(GetReal(bare, "bbox_top"), 9.0);
    EXPECT_EQ(GetReal(bare, "bbox_right"), 7.0);
}

TEST_F(BuiltinVariableTest, PathAndTimelineVariablesWithoutAndWithTheirBlock)
{
    CInstance* instance = Spawn(-1);
    const struct {
        const char* name;
        double value;
    } defaults[] = {{"path_index", -1.0}, {"path_position", 0.0}, {"path_speed", 0.0}, {"path_endaction", 0.0},
                    {"timeline_index", -1.0}, {"timeline_position", -1.0}, {"timeline_speed", -1.0}};
    for (const auto& d : defaults) EXPECT_EQ(GetReal(instance, d.name), d.value) << d.name;
    EXPECT_EQ(instance->pathTimeline, nullptr);

    const struct {
        const char* name;
        double written;
        double expected;
    } writes[] = {{"path_position", 1.5, 1.0}, {"path_position", -0.5, 0.0}, {"path_positionprevious", 0.25, 0.25},
                  {"path_speed", 4.0, 4.0}, {"timeline_position", 12.0, 12.0}};
    for (const auto& w : writes) {
        ASSERT_TRUE(SetReal(instance, w.name, w.written));
        EXPECT_EQ(GetReal(instance, w.name), w.expected) << w.name << " " << w.written;
    }
    // The block was made with its defaults: the timeline speed is now 1.
    EXPECT_EQ(GetReal(instance, "timeline_speed"), 1.0);
}

TEST_F(BuiltinVariableTest, ImageSingleAndThePlainDrawFlag)
{
    CInstance* instance = Spawn(-1);
    instance->imageIndex = 2.0f;
    EXPECT_EQ(GetReal(instance, "image_single"), -1.0);
    SetReal(instance, "image_single", -3.0);
    EXPECT_EQ(instance->imageSpeed, 1.0f);
    EXPECT_EQ(instance->imageIndex, 2.0f);
    SetReal(instance, "image_single", 1.0);
    EXPECT_EQ(instance->imageSpeed, 0.0f);
    EXPECT_EQ(GetReal(instance, "image_single"), 1.0);

    instance->UpdatePlainTransform();
    ASSERT_TRUE(instance->instanceFlags & INSTFLAG_PLAIN_TRANSFORM);
    SetReal(instance, "image_alpha", 0.5);
    EXPECT_FALSE(instance->instanceFlags & INSTFLAG_PLAIN_TRANSFORM);
    SetReal(instance, "image_alpha", 1.0);
    EXPECT_TRUE(instance->instanceFlags & INSTFLAG_PLAIN_TRANSFORM);
    SetReal(instance, "image_blend", 255.0);
    EXPECT_FALSE(instance->instanceFlags & INSTFLAG_PLAIN_TRANSFORM);
}

TEST_F(BuiltinVariableTest, IdentityAndSequenceVariables)
{
    AddObject(4, Def("oThing"));
    CInstance* instance = Spawn(4);
    EXPECT_EQ(GetReal(instance, "id"), 100000.0);
    EXPECT_EQ(GetReal(instance, "object_index"), 4.0);
    EXPECT_EQ(GetReal(instance, "in_sequence"), 0.0);
    EXPECT_EQ(Get(instance, Slot("sequence_instance")).Kind(), uint32_t(VALUE_UNDEFINED));
    QXObjectBase* sequence = NewStruct();
    instance->sequenceInstance = sequence;
    instance->instanceFlags |= INSTFLAG_SEQUENCE;
    const RValue read = Get(instance, Slot("sequence_instance"));
    EXPECT_EQ(read.Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(read.pObj, sequence);
    EXPECT_EQ(GetReal(instance, "in_sequence"), 1.0);
    EXPECT_EQ(GetReal(instance, "webgl_enabled"), 1.0);
    g_AsyncLoadMap = 17;
    EXPECT_EQ(GetReal(instance, "async_load"), 17.0);
    g_AsyncLoadMap = -1;
    instance->sequenceInstance = nullptr;
}

TEST_F(BuiltinVariableTest, LayerGoesThroughTheRoomsLayers)
{
    g_RunRoom = &m_room;
    CLayer* first = Layer_New(&m_room, 0, "first");
    CLayer* removing = Layer_New(&m_room, 10, "removing");
    removing->beingDestroyed = true;
    const int32_t noLayer = removing->id + 100;
    ASSERT_EQ(Layer_FindByID(&m_room, noLayer), nullptr);
    const auto onLayer = [](const CLayer* layer, const CInstance* instance) {
        for (const CLayerElement* e = layer->elements.first; e; e = e->next) {
            if (Layer_ElementInstance(e) == instance) return true;
        }
        return false;
    };

    CInstance* instance = Spawn(-1);
    EXPECT_EQ(GetReal(instance, "layer"), -1.0);
    SetReal(instance, "layer", first->id + 0.9);
    EXPECT_EQ(instance->layerId, first->id);
    EXPECT_TRUE(onLayer(first, instance));
    EXPECT_EQ(GetReal(instance, "layer"), double(first->id));
    SetReal(instance, "layer", removing->id);
    EXPECT_FALSE(onLayer(first, instance)); // taken off before the move
    EXPECT_TRUE(onLayer(removing, instance));
    EXPECT_EQ(GetReal(instance, "layer"), -1.0); // being removed
    SetReal(instance, "layer", noLayer);
    EXPECT_FALSE(onLayer(removing, instance));
    EXPECT_FALSE(instance->instanceFlags & INSTFLAG_ON_LAYER);
    EXPECT_EQ(instance->layerId, noLayer);
    Room_FreeLayers(&m_room);
}

TEST_F(BuiltinVariableTest, PhysicsVariablesNeedABodyAndAWorld)
{
    AddObject(2, Def("oBall"));
    CInstance* instance = Spawn(2);
    EXPECT_EQ(Get(instance, Slot("phy_mass")).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(RaisedBy([&] { SetReal(instance, "phy_rotation", 10.0); }),
              "Can not set the physics property for object \"oBall\", as physics have not been enabled for this "
              "object.");
    // Without a room the position setters do nothing and succeed.
    EXPECT_TRUE(SetReal(instance, "phy_position_x", 10.0));
    g_RunRoom = &m_room;
    EXPECT_EQ(RaisedBy([&] { SetReal(instance, "phy_speed_x", 1.0); }),
              "Can not set any physics properties as physics has not been in this room.");

    // The physics module is not built: a stand-in body with a world scale of
    // half a metre per pixel, in a room of two steps per second.
    static PhysicsBodyStandIn body;
    body = PhysicsBodyStandIn{};
    body.state.x = 2.0f;
    body.state.y = 3.0f;
    body.state.linearVelocityX = 1.0f;
    body.state.linearVelocityY = 2.0f;
    body.state.mass = 4.0f;
    body.state.awake = false;
    body.state.bullet = true;
    body.worldScale = 0.5f;
    m_room.speed = 2;
    InstanceVariables_TestSetPhysics(&body);
    instance->physicsObject = reinterpret_cast<CPhysicsObject*>(&body);

    EXPECT_EQ(GetReal(instance, "phy_mass"), 4.0);
    EXPECT_EQ(GetReal(instance, "phy_sleeping"), 1.0);
    // Getters that need the world give undefined without one.
    EXPECT_EQ(Get(instance, Slot("phy_position_x")).Kind(), uint32_t(VALUE_UNDEFINED));
    int worldStandIn = 0;
    m_room.physicsWorld = reinterpret_cast<CPhysicsWorld*>(&worldStandIn);
    EXPECT_EQ(GetReal(instance, "phy_position_x"), 4.0);
    EXPECT_EQ(GetReal(instance, "phy_speed_y"), 2.0);
    ASSERT_TRUE(SetReal(instance, "phy_position_y", 10.0));
    EXPECT_EQ(body.state.x, 2.0f);
    EXPECT_EQ(body.state.y, 5.0f);
    ASSERT_TRUE(SetReal(instance, "phy_bullet", 0.5));
    EXPECT_FALSE(body.state.bullet);
    // No contact point: the result is left as it was.
    EXPECT_EQ(Get(instance, Slot("phy_collision_x"), 0).Kind(), uint32_t(VALUE_UNSET));
    instance->physicsObject = nullptr;
    m_room.physicsWorld = nullptr;
}

// The composition root leaves no listed slot with the kernel's reporting
// pair: every owner attached its accessors.
TEST_F(BuiltinVariableTest, TheRunAttachesEverySlot)
{
    Variable_BuiltIn_Init();
    std::vector<BuiltinGetter> unattached;
    for (int32_t slot = 0; slot < g_BuiltinVariables.count; ++slot) {
        unattached.push_back(Variable_BuiltIn_Get(slot)->getter);
    }
    ASSERT_EQ(unattached.size(), size_t(INSTANCE_VARIABLE_COUNT + ENGINE_VARIABLE_COUNT));
    EngineModules_AttachBuiltinVariables();
    ASSERT_EQ(g_BuiltinVariables.count, int32_t(unattached.size()));
    for (int32_t slot = 0; slot < g_BuiltinVariables.count; ++slot) {
        const BuiltinVariable* variable = Variable_BuiltIn_Get(slot);
        EXPECT_NE(variable->getter, unattached[size_t(slot)]) << variable->name;
    }
}

// A slot whose owner attached nothing reports once by name and gives
// nothing; reads and writes stay harmless.
TEST_F(BuiltinVariableTest, AnUnattachedSlotReportsOnceAndGivesNothing)
{
    Variable_BuiltIn_Init(); // names only, no accessors
    const int32_t slot = Slot("keyboard_key");
    const BuiltinVariable* variable = Variable_BuiltIn_Get(slot);
    ASSERT_NE(variable, nullptr);
    EXPECT_STREQ(variable->owner, "the input variables (engine/input)");
    NotBuilt_TestReset();
    RValue result;
    EXPECT_FALSE(Variable_GetValue(nullptr, slot, kNone, &result, false, false));
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNSET));
    EXPECT_EQ(NotBuilt_ReportedCount(), 1);
    EXPECT_FALSE(Set(nullptr, slot, Real(5.0)));
    EXPECT_EQ(NotBuilt_ReportedCount(), 1); // once per name
    EXPECT_FALSE(Variable_GetValue(nullptr, Slot("mouse_button"), kNone, &result, false, false));
    EXPECT_EQ(NotBuilt_ReportedCount(), 2);
    EXPECT_EQ(IO_GetKeyboardKey(), 0);
    NotBuilt_TestReset();
}

TEST(InputStateTest, KeyboardSeamKeepsWhatTheVariablesReadBack)
{
    IO_SetKeyboardKey(65);
    IO_SetKeyboardKey(300);
    EXPECT_EQ(IO_GetKeyboardKey(), 65);
    IO_SetLastKey(13);
    EXPECT_EQ(IO_GetLastKey(), 13);
    std::string text;
    for (int i = 0; i < 1030; ++i) text += "\xC3\xA9"; // two bytes per character
    IO_SetKeyboardString(text.c_str());
    EXPECT_EQ(std::strlen(IO_GetKeyboardString()), 2048u);
    IO_SetKeyboardString(nullptr);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    IO_SetKeyboardKey(0);
    IO_SetLastKey(0);
}

} // namespace
} // namespace variable_test
