// The layer built-ins called through the function table: layers by id and
// by name, missing layers with their console lines, creation and depth
// order, layer_depth and the instances on the layer, the field setters and
// getters, script values, element queries and moves, instances added to and
// found on layers, activation by layer, destroying layers and their
// instances, the forced draw depth, the target room and the exact texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/array.h"
#include "engine/core/function_table.h"
#include "engine/scene/layer_draw_builtins.h"
#include "engine/data/gen8.h"
#include "engine/world/layer.h"
#include "engine/world/object_def.h"
#include "tests/engine/world/world_test_support.h"
#include "tests/engine/world/builtin_runner.h"
#include "engine/world/instance_run_lists.h"

namespace {

constexpr int32_t kDestroyRow = 2;
constexpr int32_t kCleanUpRow = 3;

using world_test::R;
using world_test::Text;

std::vector<double> Items(const RValue& v)
{
    std::vector<double> out;
    if (v.Kind() != VALUE_ARRAY || !v.pArray) return out;
    for (int32_t i = 0; i < Array_GetLength(v.pArray); ++i) out.push_back(v.pArray->items[i].val);
    return out;
}

class LayerBuiltinsTest : public world_test::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_savedMajor = g_GameHeader.majorVersion;
        m_savedTarget = Layer_TargetRoom;
        m_savedOverride = Layer_DepthOverride;
        g_GameHeader.majorVersion = 2;
        Layer_TargetRoom = -1;
        back = Layer_New(&m_room, 100, "Back");
        front = Layer_New(&m_room, -10, "Front");
    }

    void TearDown() override
    {
        Room_FreeLayers(&m_room);
        g_GameHeader.majorVersion = m_savedMajor;
        Layer_TargetRoom = m_savedTarget;
        Layer_DepthOverride = m_savedOverride;
        WorldTest::TearDown();
    }

    static world_test::BuiltinOutcome Run(const char* name, std::vector<RValue> args)
    {
        return world_test::RunBuiltin(name, std::move(args), [] {
            Layer_RegisterFunctions();
            LayerDraw_RegisterFunctions();
        });
    }

    static double Real(const char* name, std::vector<RValue> args) { return Run(name, std::move(args)).result.val; }

    // An instance placed on layer (made active, on the layer's list).
    CInstance* On(CLayer* layer, int32_t objectIndex = 0)
    {
        CInstance* instance = New(objectIndex, float(layer->depth));
        Layer_InsertInstance(&m_room, layer, instance);
        return instance;
    }

    static std::vector<int32_t> ElementIds(const CLayer* layer)
    {
        std::vector<int32_t> ids;
        for (const CLayerElement* e = layer->elements.first; e; e = e->next) ids.push_back(e->id);
        return ids;
    }

    CLayer* back = nullptr;
    CLayer* front = nullptr;

private:
    int32_t m_savedMajor = 0;
    int32_t m_savedTarget = -1;
    LayerDepthOverrideState m_savedOverride;
};

TEST_F(LayerBuiltinsTest, LayersAreFoundByIdOrByNameIgnoringCase)
{
    struct Case {
        const char* name;
        std::vector<RValue> args;
        double expected;
    };
    const Case cases[] = {
        {"layer_exists", {Text("back")}, 1},
        {"layer_exists", {R(front->id)}, 1},
        {"layer_exists", {Text("none")}, 0},
        {"layer_exists", {R(-7)}, 0},
        {"layer_get_id", {Text("FRONT")}, double(front->id)},
        {"layer_get_id", {Text("none")}, -1},
        {"layer_get_depth", {Text("Back")}, 100},
        {"layer_get_depth", {R(front->id)}, -10},
    };
    for (const Case& c : cases) {
        const world_test::BuiltinOutcome out = Run(c.name, c.args);
        EXPECT_EQ(out.result.val, c.expected) << c.name;
        EXPECT_EQ(out.console, "") << c.name;
    }
    const world_test::BuiltinOutcome name = Run("layer_get_name", {R(back->id)});
    ASSERT_EQ(name.result.Kind(), VALUE_STRING);
    EXPECT_STREQ(name.result.pRefString->Get(), "Back");
    CLayer* dynamic = Layer_NewForDepth(&m_room, 5);
    const world_test::BuiltinOutcome unnamed = Run("layer_get_name", {R(dynamic->id)});
    ASSERT_EQ(unnamed.result.Kind(), VALUE_STRING);
    EXPECT_STREQ(unnamed.result.pRefString->Get(), "");
}

TEST_F(LayerBuiltinsTest, MissingLayersGiveTheirNotFoundValueAndConsoleLine)
{
    struct Case {
        const char* name;
        std::vector<RValue> args;
        double expected;
        const char* console;
    };
    const Case cases[] = {
        {"layer_get_name", {R(999)}, -1, ""},
        {"layer_get_depth", {R(999)}, -1, "layer_get_depth() - layer not found in current room\n"},
        {"layer_get_visible", {Text("x")}, 0,
         "layer_get_visible() - could not find specified layer in current room\n"},
        {"layer_set_visible", {R(999), R(1)}, -1,
         "layer_set_visible() - could not find specified layer in current room\n"},
        {"layer_x", {R(999), R(3)}, -1, ""},
        {"layer_get_x", {R(999)}, 0, ""},
        {"layer_get_vspeed", {R(999)}, 0, ""},
        {"layer_get_shader", {R(999)}, -1, ""},
        {"layer_get_script_end", {R(999)}, -1, ""},
        {"layer_depth", {R(999), R(3)}, -1, "layer_depth() - can't find specified layer\n"},
        {"layer_destroy", {R(999)}, -1, "layer_destroy() - layer not found in current room\n"},
        {"layer_destroy_instances", {R(999)}, -1, "layer_destroy_instances() - can't find specified layer\n"},
        {"layer_get_all_elements", {R(999)}, -1, "layer_get_all_elements() - can't find specified layer\n"},
        {"layer_get_element_layer", {R(999)}, -1, "layer_get_element_layer() - can't find specified element\n"},
        {"layer_get_element_type", {R(999)}, -1, "layer_get_element_type() - can't find specified element\n"},
        {"layer_element_move", {R(999), R(back->id)}, -1, "layer_element_move() - can't find specified element\n"},
        {"layer_has_instance", {R(999), R(0)}, -1,
         "layer_has_instance() - could not find specified layer in current room\n"},
        {"layer_has_instance", {R(back->id), R(123456)}, -1,
         "layer_has_instance() - could not find specified instance\n"},
        {"layer_instance_get_instance", {R(999)}, -4, ""},
        {"instance_activate_layer", {R(999)}, 0, ""},
        {"instance_deactivate_layer", {R(999)}, 0, ""},
    };
    for (const Case& c : cases) {
        const world_test::BuiltinOutcome out = Run(c.name, c.args);
        EXPECT_EQ(out.result.val, c.expected) << c.name;
        EXPECT_EQ(out.console, c.console) << c.name;
        EXPECT_EQ(out.error, "") << c.name;
    }
    struct ErrorCase {
        const char* name;
        std::vector<RValue> args;
        const char* error;
    };
    const ErrorCase errors[] = {
        {"layer_add_instance", {R(999), R(200000)}, "layer_add_instance() - could not find specified layer in current room"},
        {"layer_add_instance", {R(back->id), R(123456)}, "layer_add_instance() - could not find specified instance"},
    };
    for (const ErrorCase& c : errors) EXPECT_EQ(Run(c.name, c.args).error, c.error) << c.name;
}

TEST_F(LayerBuiltinsTest, WrongCountsRaiseTheRowTextAfterSettingTheFirstResult)
{
    const world_test::ArgCountCase cases[] = {
        {"layer_exists", 0, "layer_exists() - wrong number of arguments", 0},
        {"layer_get_depth", 2, "layer_get_depth() - wrong number of arguments", -1},
        {"layer_get_visible", 0, "layer_get_visible() - wrong number of arguments", 0},
        {"layer_x", 1, "layer_x() - wrong number of arguments", -1},
        {"layer_depth", 1, "layer_depth() - wrong number of parameters", -1},
        {"layer_create", 0, "layer_create() - must have at least 1 argument", -1},
        {"layer_destroy_instances", 2, "layer_destroy_instances() - takes one argument", -1},
        {"layer_get_all", 1, "layer_get_all() - doesn't take any arguments", -1},
        {"layer_get_id_at_depth", 0, "layer_get_id_at_depth() - takes a single argument", -1},
        {"layer_get_all_elements", 0, "layer_get_all_elements() - takes one argument", -1},
        {"layer_get_element_layer", 2, "layer_get_element_layer() - takes a single parameter", -1},
        {"layer_get_element_type", 0, "layer_get_element_type() - takes a single parameter", -1},
        {"layer_element_move", 1, "layer_element_move() - takes two parameters", -1},
        {"layer_force_draw_depth", 1, "layer_force_draw_depth() - takes two parameters", 0},
        {"layer_instance_get_instance", 0, "layer_instance_get_instance() - wrong number of arguments", -4},
        {"layer_get_target_room", 1, "layer_get_target_room() - wrong number of arguments", -1},
    };
    world_test::ExpectArgCountErrors(cases, Run);
}

TEST_F(LayerBuiltinsTest, FieldSettersAndGetters)
{
    struct Case {
        const char* setter;
        const char* getter;
        double value;
        double expected;
    };
    const Case cases[] = {
        {"layer_x", "layer_get_x", 12.5, 12.5},
        {"layer_y", "layer_get_y", -3, -3},
        {"layer_hspeed", "layer_get_hspeed", 0.25, 0.25},
        {"layer_vspeed", "layer_get_vspeed", -2, -2},
        {"layer_shader", "layer_get_shader", 4.7, 4}, // int: truncated
        {"layer_set_visible", "layer_get_visible", 0, 0},
        {"layer_set_visible", "layer_get_visible", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        EXPECT_EQ(Real(c.setter, {Text("back"), R(c.value)}), -1);
        EXPECT_EQ(Real(c.getter, {R(back->id)}), c.expected);
        EXPECT_EQ(Real(c.getter, {R(front->id)}), c.getter == std::string("layer_get_shader") ? -1
                                                  : c.getter == std::string("layer_get_visible") ? 1 : 0);
    }
}

TEST_F(LayerBuiltinsTest, CreatedLayersAreNamedByIdAndListedByAscendingDepth)
{
    const int32_t id = int32_t(Real("layer_create", {R(50)}));
    CLayer* made = Layer_FindByID(&m_room, id);
    ASSERT_NE(made, nullptr);
    char expected[16];
    std::snprintf(expected, sizeof expected, "_layer_%x", uint32_t(id));
    EXPECT_STREQ(made->name, expected);
    EXPECT_FALSE(made->dynamic);
    const int32_t named = int32_t(Real("layer_create", {R(100), Text("Mid")}));
    EXPECT_STREQ(Layer_FindByID(&m_room, named)->name, "Mid");
    Layer_NewForDepth(&m_room, 100); // dynamic: never listed
    Layer_NewForDepth(&m_room, 7);

    EXPECT_EQ(Items(Run("layer_get_all", {}).result),
              (std::vector<double>{double(front->id), double(id), double(back->id), double(named)}));
    EXPECT_EQ(Items(Run("layer_get_id_at_depth", {R(100)}).result),
              (std::vector<double>{double(back->id), double(named)}));
    EXPECT_EQ(Items(Run("layer_get_id_at_depth", {R(7)}).result), (std::vector<double>{-1}));
    EXPECT_EQ(Items(Run("layer_get_id_at_depth", {R(8)}).result), (std::vector<double>{-1}));
}

TEST_F(LayerBuiltinsTest, LayerDepthMovesTheLayerAndItsInstances)
{
    CInstance* a = On(back);
    CInstance* b = On(back);
    EXPECT_EQ(Real("layer_depth", {Text("back"), R(100)}), -1);
    EXPECT_TRUE(g_InstanceRunLists.depthChanged.empty()); // unchanged depth: nothing
    EXPECT_EQ(Real("layer_depth", {R(back->id), R(-20)}), -1);
    EXPECT_EQ(back->depth, -20);
    EXPECT_EQ(Room_Layers(&m_room).last, back); // now the front-most
    EXPECT_EQ(a->depth, -20.0f);
    EXPECT_EQ(b->depth, -20.0f);
    EXPECT_EQ(g_InstanceRunLists.depthChanged, (std::vector<CInstance*>{b, a}));
    // No merge: a dynamic layer moved onto another dynamic layer's depth stays.
    CLayer* d1 = Layer_NewForDepth(&m_room, 30);
    CLayer* d2 = Layer_NewForDepth(&m_room, 10);
    Real("layer_depth", {R(d2->id), R(30)});
    EXPECT_EQ(Layer_FindByID(&m_room, d2->id), d2);
    EXPECT_EQ(Layer_FindByID(&m_room, d1->id), d1);
    g_InstanceRunLists.depthChanged.clear();
}

TEST_F(LayerBuiltinsTest, ScriptValuesAreStoredAndCopiedBack)
{
    const bool hadInstance = Layer_HasScriptInstance();
    Layer_ReleaseScriptInstance();
    EXPECT_EQ(Real("layer_get_script_begin", {R(back->id)}), -1);
    EXPECT_EQ(Real("layer_script_begin", {R(back->id), R(3)}), -1);
    EXPECT_EQ(Real("layer_get_script_begin", {R(back->id)}), 3);
    EXPECT_TRUE(Layer_HasScriptInstance());
    EXPECT_EQ(Real("layer_script_end", {Text("back"), R(5)}), -1);
    EXPECT_EQ(Real("layer_get_script_end", {R(back->id)}), 5);
    EXPECT_EQ(Real("layer_get_script_end", {R(front->id)}), -1);
    if (!hadInstance) Layer_ReleaseScriptInstance();
}

TEST_F(LayerBuiltinsTest, ElementQueriesAndMoves)
{
    CInstance* a = On(back);
    auto* sprite = Layer_NewElement(LAYER_ELEMENT_SPRITE);
    const int32_t spriteId = Layer_AddElement(&m_room, back, sprite, true);
    const int32_t instanceElement = Room_Layers(&m_room).instanceElements.at(a->id)->id;

    EXPECT_EQ(Items(Run("layer_get_all_elements", {R(back->id)}).result),
              (std::vector<double>{double(instanceElement), double(spriteId)}));
    EXPECT_EQ(Items(Run("layer_get_all_elements", {R(front->id)}).result), std::vector<double>{});
    EXPECT_EQ(Real("layer_get_element_type", {R(spriteId)}), LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(Real("layer_get_element_type", {R(instanceElement)}), LAYER_ELEMENT_INSTANCE);
    EXPECT_EQ(Real("layer_get_element_layer", {R(spriteId)}), back->id);
    EXPECT_EQ(Real("layer_instance_get_instance", {R(instanceElement)}), a->id);
    EXPECT_EQ(Real("layer_instance_get_instance", {R(spriteId)}), -4);

    EXPECT_EQ(Run("layer_element_move", {R(spriteId), R(999)}).console,
              "layer_element_move() - can't find target layer\n");
    EXPECT_EQ(Real("layer_element_move", {R(instanceElement), R(front->id)}), -1);
    EXPECT_EQ(a->layerId, front->id);
    EXPECT_EQ(a->depth, 100.0f); // keeps its depth
    EXPECT_EQ(ElementIds(front), std::vector<int32_t>{instanceElement});
    EXPECT_EQ(ElementIds(back), std::vector<int32_t>{spriteId});
    EXPECT_EQ(Real("layer_get_element_layer", {R(instanceElement)}), front->id);
    // Moving onto its own layer changes nothing.
    Real("layer_element_move", {R(spriteId), R(back->id)});
    EXPECT_EQ(ElementIds(back), std::vector<int32_t>{spriteId});
    // A moved instance is removed cleanly from its new layer later.
    Layer_RemoveInstance(&m_room, a);
    EXPECT_TRUE(ElementIds(front).empty());
}

TEST_F(LayerBuiltinsTest, InstancesAreAddedToAndFoundOnLayers)
{
    Def(0);
    Def(1, 0); // child of 0
    Def(2);
    Link();
    CInstance* child = On(back, 1);
    CInstance* loose = New(2, 0);
    Layer_AddInstance(&m_room, loose); // onto a dynamic layer of depth 0
    ASSERT_TRUE(loose->instanceFlags & INSTFLAG_ON_LAYER);
    const int32_t dynamicId = loose->layerId;

    struct Case {
        const char* what;
        RValue layer;
        int32_t value;
        double expected;
    };
    const Case cases[] = {
        {"instance on it", R(back->id), child->id, 1},
        {"instance elsewhere", R(front->id), child->id, -1},
        {"its object", Text("back"), 1, 1},
        {"a parent object", R(back->id), 0, 1},
        {"another object", R(back->id), 2, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real("layer_has_instance", {c.layer, R(c.value)}), c.expected) << c.what;
    }

    EXPECT_EQ(Real("layer_add_instance", {Text("front"), R(loose->id)}), -1);
    EXPECT_EQ(loose->layerId, front->id);
    EXPECT_EQ(loose->depth, -10.0f);
    EXPECT_EQ(Layer_FindByID(&m_room, dynamicId), nullptr); // the emptied dynamic layer went
    EXPECT_EQ(Real("layer_has_instance", {R(front->id), R(loose->id)}), 1);
    // Adding it to the layer it is on changes nothing.
    Real("layer_add_instance", {R(front->id), R(loose->id)});
    EXPECT_EQ(front->elements.count, 1);
}

TEST_F(LayerBuiltinsTest, ActivationByLayerStopsAtTheFirstInstanceAlreadyChanged)
{
    CInstance* a = On(back);
    CInstance* b = On(back);
    CInstance* off = On(back);
    off->SetDeactivated(true);
    Layer_PlaceInstanceElement(&m_room, off);
    auto* sprite = Layer_NewElement(LAYER_ELEMENT_SPRITE);
    Layer_AddElement(&m_room, back, sprite, true); // skipped by the walks
    g_InstanceRunLists.activationChanged.clear();

    EXPECT_EQ(Real("instance_deactivate_layer", {R(back->id)}), 0);
    EXPECT_TRUE(a->instanceFlags & INSTFLAG_DEACTIVATED);
    EXPECT_TRUE(b->instanceFlags & INSTFLAG_DEACTIVATED);
    EXPECT_EQ(g_InstanceRunLists.activationChanged.size(), 2u);

    EXPECT_TRUE(off->instanceFlags & INSTFLAG_DEACTIVATED);

    // The list is b, a, the sprite, off. Walking back from off: off comes
    // back, the sprite is skipped, and a (active again) stops the walk.
    g_InstanceRunLists.activationChanged.clear();
    a->SetDeactivated(false);
    EXPECT_EQ(Real("instance_activate_layer", {Text("back")}), 0);
    EXPECT_FALSE(off->instanceFlags & INSTFLAG_DEACTIVATED);
    EXPECT_TRUE(b->instanceFlags & INSTFLAG_DEACTIVATED);
    EXPECT_EQ(g_InstanceRunLists.activationChanged, std::vector<CInstance*>{off});
    g_InstanceRunLists.activationChanged.clear();
}

TEST_F(LayerBuiltinsTest, DestroyingLayersAndTheirInstancesRunsTheirEvents)
{
    CObjectDef* def = Def(0);
    AddEvent(def, EVENT_DESTROY, 0, kDestroyRow);
    AddEvent(def, EVENT_CLEAN_UP, 0, kCleanUpRow);
    Link();
    CInstance* a = On(back);
    auto* sprite = Layer_NewElement(LAYER_ELEMENT_SPRITE);
    const int32_t spriteId = Layer_AddElement(&m_room, back, sprite, true);

    EXPECT_EQ(Real("layer_destroy_instances", {R(back->id)}), -1);
    EXPECT_EQ(world_test::LoggedSelves(), (std::vector<int32_t>{a->id, a->id}));
    EXPECT_EQ(world_test::LoggedRows(), (std::vector<int32_t>{kDestroyRow, kCleanUpRow}));
    EXPECT_EQ(ElementIds(back), std::vector<int32_t>{spriteId});

    // An emptied dynamic layer stays.
    CInstance* b = New(0, 40);
    Layer_AddInstance(&m_room, b);
    const int32_t dynamicId = b->layerId;
    Real("layer_destroy_instances", {R(dynamicId)});
    EXPECT_NE(Layer_FindByID(&m_room, dynamicId), nullptr);

    world_test::Log().clear();
    CInstance* c = On(front);
    EXPECT_EQ(Real("layer_destroy", {Text("front")}), -1);
    EXPECT_EQ(Layer_FindByID(&m_room, front->id), nullptr);
    EXPECT_EQ(world_test::LoggedSelves(), (std::vector<int32_t>{c->id, c->id}));
    front = nullptr;
}

TEST_F(LayerBuiltinsTest, ForcedDepthAndTargetRoom)
{
    struct Case {
        bool force;
        double depth;
        double stored;
    };
    const Case cases[] = {{true, 20000, 16000}, {true, -16001, -16000}, {false, 15999.9, 15999}, {true, 0, 0}};
    for (const Case& c : cases) {
        Run("layer_force_draw_depth", {R(c.force ? 1 : 0), R(c.depth)});
        EXPECT_EQ(Real("layer_is_draw_depth_forced", {}), c.force ? 1 : 0);
        EXPECT_EQ(Real("layer_get_forced_depth", {}), c.stored);
    }

    // A target room that is not running: its stored layers are used, and an
    // instance added there gets an unbound element.
    auto* other = new CRoom();
    Room_SetTemplate(3, other);
    CLayer* there = Layer_New(other, 0, "There");
    Run("layer_set_target_room", {R(3)});
    EXPECT_EQ(Real("layer_get_target_room", {}), 3);
    EXPECT_EQ(Real("layer_exists", {Text("back")}), 0);
    EXPECT_EQ(Real("layer_get_id", {Text("there")}), there->id);
    EXPECT_EQ(Real("layer_add_instance", {R(there->id), R(300000)}), -1);
    ASSERT_EQ(there->elements.count, 1);
    auto* e = static_cast<CLayerInstanceElement*>(there->elements.first);
    EXPECT_EQ(e->instanceId, 300000);
    EXPECT_EQ(e->instance, nullptr);
    // Added again onto another layer: the old element leaves.
    CLayer* second = Layer_New(other, 5, "Second");
    Real("layer_add_instance", {R(second->id), R(300000)});
    EXPECT_EQ(there->elements.count, 0);
    EXPECT_EQ(second->elements.count, 1);

    Run("layer_reset_target_room", {});
    EXPECT_EQ(Real("layer_get_target_room", {}), -1);
    EXPECT_EQ(Real("layer_exists", {Text("back")}), 1);
    // A target index naming no room falls back to the running room.
    Run("layer_set_target_room", {R(77)});
    EXPECT_EQ(Real("layer_exists", {Text("back")}), 1);
    Room_FreeLayers(other);
    Room_SetTemplate(3, nullptr);
}

TEST_F(LayerBuiltinsTest, DrawTileAndTilemapCheckTheirArguments)
{
    auto* map = static_cast<CLayerTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_TILEMAP));
    const int32_t mapId = Layer_AddElement(&m_room, back, map, true);
    auto* sprite = Layer_NewElement(LAYER_ELEMENT_SPRITE);
    const int32_t spriteId = Layer_AddElement(&m_room, back, sprite, true);
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* console;
        const char* error;
    };
    const Case cases[] = {
        {"draw_tile", {R(-1), R(1), R(0), R(0), R(0)}, "draw_tile() - couldn't find specified tilemap\n", ""},
        {"draw_tile", {R(0)}, "", "draw_tile() - wrong number of arguments"},
        {"draw_tilemap", {R(999), R(0), R(0)}, "draw_tilemap() - couldn't find specified tilemap\n", ""},
        {"draw_tilemap", {R(spriteId), R(0), R(0)}, "draw_tilemap() - couldn't find specified tilemap\n", ""},
        {"draw_tilemap", {R(mapId), R(0), R(0)}, "", "draw_tilemap() - tilemap element corrupted"},
        {"draw_tilemap", {R(mapId)}, "", "draw_tilemap() - wrong number of arguments"},
    };
    for (const Case& c : cases) {
        const world_test::BuiltinOutcome out = Run(c.name, c.args);
        EXPECT_EQ(out.result.val, -1) << c.name;
        EXPECT_EQ(out.console, c.console) << c.name;
        EXPECT_EQ(out.error, c.error) << c.name;
    }
}

} // namespace
