// The layer list and element lists of a room: depth order (deepest first,
// later layers of equal depth ahead), moves and merges, instances placed on
// dynamic layers by depth, the element order (active instances, then other
// elements newest first, then deactivated instances), destroys, and layer ids.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/world/layer.h"
#include "tests/engine/world/room_test_support.h"
#include "engine/world/room.h"
#include "engine/world/sequence_manager.h"

namespace room_test {
namespace {

constexpr int32_t kDestroyRow = 1;

class LayerTest : public RoomGameTest {
protected:
    void SetUp() override
    {
        RoomGameTest::SetUp();
        m_savedSequenceDouble = g_SequenceTestDouble;
        DataFileObject object{.name = "oA", .events = {{EV_DESTROY, 0, kDestroyRow}}};
        ASSERT_TRUE(Load(Game({object}, {DataFileRoom{.name = "rm"}})));
        m_room = new CRoom();
    }

    void TearDown() override
    {
        m_room->Reset();
        delete m_room;
        g_SequenceTestDouble = m_savedSequenceDouble;
        RoomGameTest::TearDown();
    }

    CInstance* Make(float depth) { return m_room->CreateInstanceAtDepth(0, 0, int32_t(depth), 0); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (CLayer* l = Room_FirstLayer(m_room); l; l = l->next) names.push_back(l->name ? l->name : "<dyn>");
        return names;
    }

    // Element list of a layer: "i<instance id>", "i<id>-" (deactivated) or
    // "s<element id>" for other kinds.
    static std::vector<std::string> Elements(const CLayer* layer)
    {
        std::vector<std::string> out;
        for (const CLayerElement* e = layer->elements.first; e; e = e->next) {
            if (e->kind == LAYER_ELEMENT_INSTANCE) {
                const auto* ie = static_cast<const CLayerInstanceElement*>(e);
                const bool off = ie->instance && (ie->instance->instanceFlags & INSTFLAG_DEACTIVATED);
                out.push_back("i" + std::to_string(ie->instanceId) + (off ? "-" : ""));
            } else {
                out.push_back("s" + std::to_string(e->id));
            }
        }
        return out;
    }

    CRoom* m_room = nullptr;

private:
    SequenceManager_TestDouble m_savedSequenceDouble;
};

TEST_F(LayerTest, LayersAreKeptDeepestFirstAndLaterEqualDepthsGoAhead)
{
    struct Case {
        const char* name;
        int32_t depth;
    };
    const Case made[] = {{"a", 0}, {"b", 100}, {"c", -50}, {"d", 100}, {"e", 0}, {"f", -51}};
    for (const Case& c : made) Layer_New(m_room, c.depth, c.name);
    EXPECT_EQ(Names(), (std::vector<std::string>{"d", "b", "e", "a", "c", "f"}));
    EXPECT_EQ(Room_GetLayers(m_room)->count, 6);
    // Lookups prefer the front-most of equal candidates (drawn last).
    EXPECT_STREQ(Layer_FindAtDepth(m_room, 100, false)->name, "b");
    EXPECT_EQ(Layer_FindAtDepth(m_room, 100, true), nullptr);
    EXPECT_EQ(Layer_FindAtDepth(m_room, 1, false), nullptr);
    EXPECT_STREQ(Layer_FindByName(m_room, "E")->name, "e");
    const CLayer* b = Layer_FindByName(m_room, "b");
    EXPECT_EQ(Layer_FindByID(m_room, b->id), b);
    EXPECT_EQ(Layer_FindByID(m_room, -5), nullptr);
}

TEST_F(LayerTest, SetDepthMovesBeforeOrAfterLayersOfEqualDepth)
{
    struct Case {
        const char* name;
        const char* moved;
        int32_t depth;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"higher, equal: ahead of it", "A", 20, {"C", "A", "B"}},
        {"lower, equal: behind it", "C", 20, {"B", "C", "A"}},
        {"to the back", "A", 40, {"A", "C", "B"}},
        {"to the front", "C", 0, {"B", "A", "C"}},
        {"unchanged order", "B", 25, {"C", "B", "A"}},
        {"same depth", "B", 20, {"C", "B", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Room_FreeLayers(m_room);
        Layer_New(m_room, 10, "A");
        Layer_New(m_room, 20, "B");
        Layer_New(m_room, 30, "C");
        CLayer* layer = Layer_FindByName(m_room, c.moved);
        Layer_SetDepth(m_room, layer, c.depth, true);
        EXPECT_EQ(Names(), c.expected);
        EXPECT_EQ(layer->depth, c.depth);
        int32_t count = 0;
        for (CLayer* l = Room_FirstLayer(m_room); l; l = l->next) {
            if (l->next) {
                EXPECT_EQ(l->next->prev, l);
            }
            ++count;
        }
        EXPECT_EQ(count, 3);
    }
}

TEST_F(LayerTest, InstancesAtADepthWithoutALayerGetADynamicLayerOfTheTruncatedDepth)
{
    struct Case {
        float depth;
        int32_t layerDepth;
    };
    const Case cases[] = {{-0.5f, 0}, {10.9f, 10}, {-10.9f, -10}, {0.0f, 0}};
    CLayer* named = Layer_New(m_room, 10, "named");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        auto* instance = new CInstance(0, 0, 900000 + int32_t(c.layerDepth), 0, false);
        instance->depth = c.depth;
        Layer_AddInstance(m_room, instance);
        ASSERT_TRUE(instance->instanceFlags & INSTFLAG_ON_LAYER);
        CLayer* layer = Layer_FindByID(m_room, instance->layerId);
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(layer->dynamic);
        EXPECT_NE(layer, named);
        EXPECT_EQ(layer->depth, c.layerDepth);
        EXPECT_EQ(instance->depth, float(c.layerDepth));
        Layer_RemoveInstance(m_room, instance);
        EXPECT_FALSE(instance->instanceFlags & INSTFLAG_ON_LAYER);
        EXPECT_EQ(instance->layerId, -1);
        // The dynamic layer left empty is destroyed.
        EXPECT_EQ(Layer_FindAtDepth(m_room, c.layerDepth, true), nullptr);
        delete instance;
    }
    // Created in the room: two instances of one depth share one managed layer.
    CInstance* a = Make(5);
    CInstance* b = Make(5);
    ASSERT_EQ(a->layerId, b->layerId);
    EXPECT_EQ(Elements(Layer_FindByID(m_room, a->layerId)),
              (std::vector<std::string>{"i" + std::to_string(b->id), "i" + std::to_string(a->id)}));
}

TEST_F(LayerTest, ElementListKeepsActiveInstancesFirstAndDeactivatedLast)
{
    CLayer* layer = Layer_New(m_room, 0, "Instances");
    CInstance* a = Make(0);
    Layer_RemoveInstance(m_room, a);
    Layer_InsertInstance(m_room, layer, a);
    CInstance* b = Make(0);
    Layer_RemoveInstance(m_room, b);
    Layer_InsertInstance(m_room, layer, b);
    const std::string ia = "i" + std::to_string(a->id);
    const std::string ib = "i" + std::to_string(b->id);

    const int32_t s1 = Layer_AddElement(m_room, layer, Layer_NewElement(LAYER_ELEMENT_SPRITE), false);
    const int32_t s2 = Layer_AddElement(m_room, layer, Layer_NewElement(LAYER_ELEMENT_SPRITE), false);
    const std::string e1 = "s" + std::to_string(s1), e2 = "s" + std::to_string(s2);
    EXPECT_EQ(Elements(layer), (std::vector<std::string>{ib, ia, e2, e1}));

    a->instanceFlags |= INSTFLAG_DEACTIVATED;
    Layer_PlaceInstanceElement(m_room, a);
    EXPECT_EQ(Elements(layer), (std::vector<std::string>{ib, e2, e1, ia + "-"}));
    // A new element goes after the active run, ahead of older elements.
    const int32_t s3 = Layer_AddElement(m_room, layer, Layer_NewElement(LAYER_ELEMENT_TILE), false);
    EXPECT_EQ(Elements(layer), (std::vector<std::string>{ib, "s" + std::to_string(s3), e2, e1, ia + "-"}));

    a->instanceFlags &= ~INSTFLAG_DEACTIVATED;
    Layer_PlaceInstanceElement(m_room, a);
    EXPECT_EQ(Elements(layer)[0], ia);
    EXPECT_EQ(layer->elements.count, 5);

    // Element lookups: the id map and the one-entry cache.
    CLayer* owner = nullptr;
    CLayerElement* found = Layer_FindElement(m_room, s2, &owner);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(owner, layer);
    EXPECT_EQ(Layer_FindElement(m_room, s2, nullptr), found);
    Layer_DestroyElement(m_room, s2, true, false);
    EXPECT_EQ(Layer_FindElement(m_room, s2, nullptr), nullptr);
    EXPECT_EQ(layer->elements.count, 4);
}

TEST_F(LayerTest, DepthChangesMoveALoneDynamicLayerOrTheInstance)
{
    CInstance* a = Make(5);
    CLayer* first = Layer_FindByID(m_room, a->layerId);
    const int32_t firstId = first->id;

    // Alone on its dynamic layer, a small change moves the layer itself.
    a->depth = 15.0f;
    Layer_UpdateInstanceDepth(m_room, a);
    EXPECT_EQ(a->layerId, firstId);
    EXPECT_EQ(first->depth, 15);

    // A move onto another dynamic layer's depth merges the two.
    CInstance* b = Make(30);
    CLayer* other = Layer_FindByID(m_room, b->layerId);
    a->depth = 30.0f;
    Layer_UpdateInstanceDepth(m_room, a);
    EXPECT_EQ(a->layerId, other->id);
    EXPECT_EQ(Layer_FindByID(m_room, firstId), nullptr);
    EXPECT_EQ(other->elements.count, 2);
    EXPECT_EQ(Room_GetLayers(m_room)->count, 1);

    // 20 or more away: the instance leaves for a new dynamic layer.
    a->depth = 100.0f;
    Layer_UpdateInstanceDepth(m_room, a);
    CLayer* far = Layer_FindByID(m_room, a->layerId);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->depth, 100);
    EXPECT_TRUE(far->dynamic);
    EXPECT_EQ(other->elements.count, 1);

    // A room layer keeps its other instances when one of them leaves.
    CLayer* room = Layer_New(m_room, 50, "room");
    CInstance* c = Make(0);
    Layer_RemoveInstance(m_room, c);
    Layer_InsertInstance(m_room, room, c);
    c->depth = 51.0f;
    Layer_UpdateInstanceDepth(m_room, c);
    EXPECT_NE(c->layerId, room->id);
    EXPECT_EQ(Layer_FindByID(m_room, c->layerId)->depth, 51);
    EXPECT_EQ(Layer_FindByID(m_room, room->id), room);
}

TEST_F(LayerTest, InsertingAnInstanceTwiceIsRefusedAndIntegrityIsChecked)
{
    CLayer* one = Layer_New(m_room, 0, "one");
    CLayer* two = Layer_New(m_room, 0, "two");
    CInstance* a = Make(0);
    Layer_RemoveInstance(m_room, a);
    Layer_InsertInstance(m_room, one, a);
    // The flag is cleared by hand: the map still holds a bound element.
    a->instanceFlags &= ~INSTFLAG_ON_LAYER;
    testing::internal::CaptureStdout();
    Layer_InsertInstance(m_room, two, a);
    a->instanceFlags |= INSTFLAG_ON_LAYER;
    a->layerId = two->id;
    Layer_RemoveInstance(m_room, a);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Attempting to add instance " + std::to_string(a->id) + " multiple times to a layer"),
              std::string::npos);
    EXPECT_NE(out.find("Layer system integrity compromised, instance " + std::to_string(a->id) + " not on layer " +
                       std::to_string(two->id)),
              std::string::npos);
    EXPECT_EQ(two->elements.count, 0);
    EXPECT_EQ(one->elements.count, 1);
    a->layerId = one->id;
}

TEST_F(LayerTest, DestroyingALayerDestroysItsInstancesWithTheirEvents)
{
    // Events run in a started game.
    Run_StartGame();
    CRoom* room = g_RunRoom;
    ASSERT_NE(room, nullptr);
    CLayer* layer = Layer_New(room, 7, "doomed");
    CInstance* a = room->CreateInstanceAtDepth(0, 0, 0, 0);
    Layer_RemoveInstance(room, a);
    Layer_InsertInstance(room, layer, a);
    Layer_AddElement(room, layer, Layer_NewElement(LAYER_ELEMENT_BACKGROUND), true);
    const int32_t id = layer->id;
    Log().clear();
    Layer_Destroy(room, id);
    EXPECT_EQ(Layer_FindByID(room, id), nullptr);
    EXPECT_EQ(Room_GetLayers(room)->count, 0);
    EXPECT_TRUE(a->instanceFlags & INSTFLAG_DESTROYED);
    EXPECT_FALSE(a->instanceFlags & INSTFLAG_ON_LAYER);
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log()[0].row, kDestroyRow);
    EXPECT_EQ(Log()[0].self, a->id);
}

// A Destroy event that destroys the element's own layer and makes a new
// dynamic layer (which takes the freed record): the element goes back to its
// pool once, and the new layer is not taken for the emptied one.
struct LayerScriptState {
    CRoom* room = nullptr;
    int32_t doomed = -1;
    int32_t made = -1;
};
LayerScriptState g_LayerScript;

TEST_F(LayerTest, ADestroyEventThatDestroysTheLayerLeavesPoolsAndNewLayersIntact)
{
    Run_StartGame();
    CRoom* room = g_RunRoom;
    ASSERT_NE(room, nullptr);
    CLayer* layer = Layer_NewForDepth(room, 7);
    CInstance* a = room->CreateInstanceAtDepth(0, 0, 0, 0);
    Layer_RemoveInstance(room, a);
    Layer_InsertInstance(room, layer, a);
    const int32_t elementId = Room_GetLayers(room)->instanceElements.at(a->id)->id;
    g_LayerScript = {room, layer->id, -1};
    OnRun() = [](CInstance*, int32_t row) {
        if (row != kDestroyRow) return;
        Layer_Destroy(g_LayerScript.room, g_LayerScript.doomed);
        g_LayerScript.made = Layer_NewForDepth(g_LayerScript.room, 3)->id;
    };
    Layer_DestroyElement(room, elementId, true, true);
    OnRun() = nullptr;
    EXPECT_TRUE(a->instanceFlags & INSTFLAG_DESTROYED);
    EXPECT_EQ(Layer_FindByID(room, g_LayerScript.doomed), nullptr);
    ASSERT_NE(g_LayerScript.made, -1);
    EXPECT_NE(Layer_FindByID(room, g_LayerScript.made), nullptr);
    CLayerElement* one = Layer_NewElement(LAYER_ELEMENT_INSTANCE);
    CLayerElement* two = Layer_NewElement(LAYER_ELEMENT_INSTANCE);
    EXPECT_NE(one, two);
    Layer_ReleaseElement(one);
    if (two != one) Layer_ReleaseElement(two);
}

// Unbinding at room end may run a script (a sequence's Clean Up) that
// destroys its own element: the walk goes on with the next element, and no
// element is unbound twice.
struct UnbindScriptState {
    int32_t selfDestroy = -1;
    std::vector<int32_t> unbound;
};
UnbindScriptState g_Unbind;

TEST_F(LayerTest, RoomEndUnbindsEveryElementWhenAnUnbindDestroysItsElement)
{
    g_SequenceTestDouble.createElementInstance = [](CRoom*, CLayerSequenceElement*) { return true; };
    g_SequenceTestDouble.destroyElementInstance = [](CRoom* room, CLayerSequenceElement* element) {
        g_Unbind.unbound.push_back(element->id);
        if (element->id != g_Unbind.selfDestroy) return;
        g_Unbind.selfDestroy = -1;
        Layer_DestroyElement(room, element->id, false, false);
    };
    CLayer* front = Layer_New(m_room, 0, "front");
    CLayer* back = Layer_New(m_room, 10, "back");
    auto add = [&](CLayer* layer) {
        return Layer_AddElement(m_room, layer, Layer_NewElement(LAYER_ELEMENT_SEQUENCE), true);
    };
    const int32_t f1 = add(front);
    const int32_t f0 = add(front); // listed first
    const int32_t b1 = add(back);
    const int32_t b0 = add(back);
    g_Unbind = {f0, {}};
    Room_CleanupLayerElements(m_room);
    // Layers from the front-most, each list in order.
    EXPECT_EQ(g_Unbind.unbound, (std::vector<int32_t>{f0, f1, b0, b1}));
    EXPECT_EQ(Layer_FindElement(m_room, f0, nullptr), nullptr);
    EXPECT_EQ(front->elements.count, 1);
    for (int32_t id : {f1, b0, b1}) EXPECT_EQ(Layer_FindElement(m_room, id, nullptr)->bound, 0);
    EXPECT_TRUE(Room_GetLayers(m_room)->sequenceElements.empty());
}

// Releasing a room whose elements are still bound: an unbind script that
// destroys the layer being released finds nothing, and every record goes
// back to its pool once.
int32_t g_LayerToDestroy = -1;

TEST_F(LayerTest, FreeingARoomIsSafeFromScriptsRunByItsUnbinds)
{
    g_SequenceTestDouble.createElementInstance = [](CRoom*, CLayerSequenceElement*) { return true; };
    g_SequenceTestDouble.destroyElementInstance = [](CRoom* room, CLayerSequenceElement*) {
        Layer_Destroy(room, g_LayerToDestroy);
    };
    CLayer* back = Layer_New(m_room, 10, "back");
    Layer_New(m_room, 0, "front");
    Layer_AddElement(m_room, back, Layer_NewElement(LAYER_ELEMENT_SEQUENCE), true);
    Layer_AddElement(m_room, back, Layer_NewElement(LAYER_ELEMENT_SPRITE), true);
    g_LayerToDestroy = back->id;
    Room_FreeLayers(m_room);
    EXPECT_EQ(Room_GetLayers(m_room), nullptr);
    // A record released twice would come out of its pool again and again.
    std::set<CLayer*> layers;
    std::set<CLayerElement*> elements;
    for (int32_t i = 0; i < 100; ++i) {
        layers.insert(Layer_TakeRecord());
        elements.insert(Layer_NewSequenceElement());
    }
    EXPECT_EQ(layers.size(), 100u);
    EXPECT_EQ(elements.size(), 100u);
    for (CLayer* layer : layers) Layer_ReleaseRecord(layer);
    for (CLayerElement* element : elements) Layer_ReleaseElement(element);
}

TEST_F(LayerTest, NewLayerIdsFollowTheHighestLoadedIdAndNeverRepeat)
{
    const int32_t base = Layer_New(m_room, 0, "x")->id;
    Layer_NoteLoadedId(base + 12);
    CLayer* first = Layer_New(m_room, 0, "y");
    EXPECT_EQ(first->id, base + 13);
    Layer_Destroy(m_room, first->id);
    EXPECT_EQ(Layer_NewForDepth(m_room, 3)->id, base + 14);
    // Element ids only grow.
    const int32_t e1 = Layer_AddElementAtDepth(m_room, 3, Layer_NewElement(LAYER_ELEMENT_SPRITE), false, false);
    const int32_t e2 = Layer_AddElementAtDepth(m_room, 99, Layer_NewElement(LAYER_ELEMENT_SPRITE), false, true);
    EXPECT_EQ(e2, e1 + 1);
    EXPECT_EQ(Layer_FindAtDepth(m_room, 99, true)->elements.count, 1);
    CLayerElement* orphan = Layer_NewElement(LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(Layer_AddElementAtDepth(m_room, 1234, orphan, false, false), -1);
    Layer_ReleaseElement(orphan);
}

TEST_F(LayerTest, ScriptSettersCheckTheValueAndMethodsGetAProxy)
{
    CLayer* layer = Layer_New(m_room, 0, "scripted");
    Layer_SetBeginScript(layer, RValue(3));
    EXPECT_EQ(layer->beginScript.val, 3.0);
    EXPECT_TRUE(Layer_IsScript(layer->beginScript));
    EXPECT_FALSE(Layer_IsScript(layer->endScript));
    EXPECT_EQ(layer->proxy, nullptr);
    RValue text;
    RValue_NewString(&text, "no");
    try {
        Layer_SetEndScript(layer, text);
        ADD_FAILURE() << "no error raised";
    } catch (const QXDKLException& e) {
        EXPECT_EQ(RaisedMessage(e), "layer_script_end :: invalid script reference");
    }
    EXPECT_EQ(layer->endScript.val, -1.0);
}

// The room's deactivation pass moves an instance's element behind the
// active ones, and activation brings it back to the front.
TEST_F(LayerTest, RoomDeactivationMovesTheElementBehindTheActiveOnes)
{
    CLayer* layer = Layer_New(m_room, 0, "Instances");
    CInstance* a = Make(0);
    Layer_RemoveInstance(m_room, a);
    Layer_InsertInstance(m_room, layer, a);
    CInstance* b = Make(0);
    Layer_RemoveInstance(m_room, b);
    Layer_InsertInstance(m_room, layer, b);
    const std::string ia = "i" + std::to_string(a->id);
    const std::string ib = "i" + std::to_string(b->id);
    ASSERT_EQ(Elements(layer), (std::vector<std::string>{ib, ia}));

    b->instanceFlags |= INSTFLAG_DEACTIVATED;
    m_room->MoveActivatedInstances();
    EXPECT_EQ(Elements(layer), (std::vector<std::string>{ia, ib + "-"}));

    b->instanceFlags &= ~INSTFLAG_DEACTIVATED;
    m_room->MoveActivatedInstances();
    EXPECT_EQ(Elements(layer)[0], ib);
}

} // namespace
} // namespace room_test
