// The background, sprite and tile-setter element built-ins called through
// the function table: creation with the defaults, getters' defaults for
// missing and wrong-kind elements, setters and their conversions, exists
// and get_id, destroys of any kind, the sprite frame wrap with a sequence,
// and the exact count and error texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/argument_checks.h"
#include "engine/core/function_table.h"
#include "engine/world/layer.h"
#include "tests/engine/world/world_test_support.h"
#include "tests/engine/world/builtin_runner.h"
#include "engine/assets/sprite_table.h"
#include "engine/sequence/sprite_sequence.h"
#include "tests/engine/sequence/sequence_test_support.h"

namespace {

constexpr int32_t kSequenceSprite = 41;

using world_test::R;
using world_test::Text;

class LayerElementBuiltinsTest : public world_test::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_savedTarget = Layer_TargetRoom;
        Layer_TargetRoom = -1;
        layer = Layer_New(&m_room, 0, "Sky");
        other = Layer_New(&m_room, 10, "Ground");
    }

    void TearDown() override
    {
        Room_FreeLayers(&m_room);
        Layer_TargetRoom = m_savedTarget;
        WorldTest::TearDown();
    }

    static world_test::BuiltinOutcome Run(const char* name, std::vector<RValue> args)
    {
        world_test::BuiltinOutcome out = world_test::RunBuiltin(name, std::move(args), LayerElement_RegisterFunctions);
        EXPECT_EQ(out.console, "") << name; // nothing is printed
        return out;
    }

    static double Real(const char* name, std::vector<RValue> args) { return Run(name, std::move(args)).result.val; }

    template <typename T>
    T* Element(double id)
    {
        return static_cast<T*>(Layer_FindElement(&m_room, int32_t(id), nullptr));
    }

    CLayer* layer = nullptr;
    CLayer* other = nullptr;

private:
    int32_t m_savedTarget = -1;
};

TEST_F(LayerElementBuiltinsTest, NewBackgroundsAndSpritesCarryTheirDefaults)
{
    const double bg = Real("layer_background_create", {Text("sky"), R(7)});
    const auto* b = Element<CLayerBackgroundElement>(bg);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->background, nullptr);
    EXPECT_EQ(b->layer, layer);
    EXPECT_TRUE(b->bound); // the target room is the running room
    struct Case {
        const char* getter;
        double expected;
    };
    const Case backgroundCases[] = {
        {"layer_background_get_visible", 1}, {"layer_background_get_sprite", 7},
        {"layer_background_get_htiled", 0},  {"layer_background_get_vtiled", 0},
        {"layer_background_get_xscale", 1},  {"layer_background_get_yscale", 1},
        {"layer_background_get_stretch", 0}, {"layer_background_get_blend", -1},
        {"layer_background_get_alpha", 1},   {"layer_background_get_index", 0},
        {"layer_background_get_speed", 1},
    };
    for (const Case& c : backgroundCases) EXPECT_EQ(Real(c.getter, {R(bg)}), c.expected) << c.getter;
    EXPECT_FALSE(b->background->foreground);
    EXPECT_EQ(b->background->speedType, 0);

    const double sp = Real("layer_sprite_create", {R(other->id), R(1.5), R(-2), R(9)});
    const Case spriteCases[] = {
        {"layer_sprite_get_sprite", 9}, {"layer_sprite_get_index", 0},  {"layer_sprite_get_speed", 1},
        {"layer_sprite_get_xscale", 1}, {"layer_sprite_get_yscale", 1}, {"layer_sprite_get_angle", 0},
        {"layer_sprite_get_blend", 4294967295.0}, // unsigned
        {"layer_sprite_get_alpha", 1},  {"layer_sprite_get_x", 1.5},    {"layer_sprite_get_y", -2},
    };
    for (const Case& c : spriteCases) EXPECT_EQ(Real(c.getter, {R(sp)}), c.expected) << c.getter;
    EXPECT_EQ(Element<CLayerSpriteElement>(sp)->layer, other);
}

TEST_F(LayerElementBuiltinsTest, GettersOfMissingOrOtherKindsGiveTheRowDefault)
{
    const double bg = Real("layer_background_create", {R(layer->id), R(1)});
    const double sp = Real("layer_sprite_create", {R(layer->id), R(0), R(0), R(1)});
    struct Case {
        const char* getter;
        double expected;
    };
    const Case cases[] = {
        {"layer_background_get_visible", 1}, {"layer_background_get_sprite", -1},
        {"layer_background_get_xscale", 1},  {"layer_background_get_blend", 0},
        {"layer_background_get_alpha", 0},   {"layer_background_get_index", -1},
        {"layer_background_get_speed", 0},   {"layer_background_get_htiled", 0},
        {"layer_sprite_get_sprite", -1},     {"layer_sprite_get_index", -1},
        {"layer_sprite_get_speed", 0},       {"layer_sprite_get_yscale", 1},
        {"layer_sprite_get_blend", 0},       {"layer_sprite_get_alpha", 0},
        {"layer_sprite_get_x", 0},
    };
    for (const Case& c : cases) {
        const bool background = std::strncmp(c.getter, "layer_background", 16) == 0;
        EXPECT_EQ(Real(c.getter, {R(999)}), c.expected) << c.getter << " missing";
        EXPECT_EQ(Real(c.getter, {R(background ? sp : bg)}), c.expected) << c.getter << " other kind";
    }
}

TEST_F(LayerElementBuiltinsTest, SettersConvertAndStoreOnlyOnTheirKind)
{
    const double bg = Real("layer_background_create", {R(layer->id), R(1)});
    const double sp = Real("layer_sprite_create", {R(layer->id), R(0), R(0), R(1)});
    struct Case {
        const char* setter;
        const char* getter;
        double value;
        double expected;
        double result;
    };
    const Case cases[] = {
        {"layer_background_visible", "layer_background_get_visible", 0, 0, -1},
        {"layer_background_htiled", "layer_background_get_htiled", 1, 1, -1},
        {"layer_background_vtiled", "layer_background_get_vtiled", 1, 1, -1},
        {"layer_background_stretch", "layer_background_get_stretch", 1, 1, -1},
        {"layer_background_xscale", "layer_background_get_xscale", 2.5, 2.5, -1},
        {"layer_background_yscale", "layer_background_get_yscale", -1, -1, -1},
        {"layer_background_blend", "layer_background_get_blend", 255.9, 255, -1},
        {"layer_background_alpha", "layer_background_get_alpha", 0.5, 0.5, -1},
        {"layer_background_index", "layer_background_get_index", 3.25, 3.25, -1},
        {"layer_background_speed", "layer_background_get_speed", 0.5, 0.5, -1},
        {"layer_background_sprite", "layer_background_get_sprite", 4, 4, -1},
        {"layer_background_change", "layer_background_get_sprite", 6, 6, -1},
        {"layer_sprite_change", "layer_sprite_get_sprite", 3, 3, -1},
        {"layer_sprite_index", "layer_sprite_get_index", 7.5, 7.5, 0}, // no sequence: unchanged
        {"layer_sprite_speed", "layer_sprite_get_speed", 2, 2, -1},
        {"layer_sprite_xscale", "layer_sprite_get_xscale", 0.5, 0.5, -1},
        {"layer_sprite_yscale", "layer_sprite_get_yscale", 3, 3, -1},
        {"layer_sprite_angle", "layer_sprite_get_angle", 90, 90, -1},
        {"layer_sprite_blend", "layer_sprite_get_blend", 255, 255, -1},
        {"layer_sprite_alpha", "layer_sprite_get_alpha", 0.25, 0.25, -1},
        {"layer_sprite_x", "layer_sprite_get_x", 10, 10, -1},
        {"layer_sprite_y", "layer_sprite_get_y", -4, -4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        const bool background = std::strncmp(c.setter, "layer_background", 16) == 0;
        const double own = background ? bg : sp;
        const double wrong = background ? sp : bg;
        const double before = Real(c.getter, {R(wrong)});
        EXPECT_EQ(Real(c.setter, {R(wrong), R(c.value)}), c.result);
        EXPECT_EQ(Real(c.getter, {R(wrong)}), before);
        EXPECT_EQ(Real(c.setter, {R(999), R(c.value)}), c.result);
        EXPECT_EQ(Real(c.setter, {R(own), R(c.value)}), c.result);
        EXPECT_EQ(Real(c.getter, {R(own)}), c.expected);
    }
}

TEST_F(LayerElementBuiltinsTest, ExistsGetIdAndDestroy)
{
    const double bg = Real("layer_background_create", {R(layer->id), R(1)});
    const double sp = Real("layer_sprite_create", {R(layer->id), R(0), R(0), R(1)});
    Layer_SetElementName(Element<CLayerElement>(sp), "Cloud", false);
    struct Case {
        const char* name;
        std::vector<RValue> args;
        double expected;
    };
    const Case cases[] = {
        {"layer_background_exists", {Text("sky"), R(bg)}, 1},
        {"layer_background_exists", {R(layer->id), R(sp)}, 0},
        {"layer_background_exists", {R(other->id), R(bg)}, 0},
        {"layer_background_exists", {R(999), R(bg)}, 0},
        {"layer_sprite_exists", {R(layer->id), R(sp)}, 1},
        {"layer_sprite_exists", {R(layer->id), R(bg)}, 0},
        {"layer_sprite_get_id", {R(layer->id), Text("CLOUD")}, sp},
        {"layer_sprite_get_id", {R(layer->id), Text("rain")}, -1},
        {"layer_sprite_get_id", {R(other->id), Text("cloud")}, -1},
        // A created background has no name: it is not the layer's own.
        {"layer_background_get_id", {R(layer->id)}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Real(c.name, c.args), c.expected) << c.name;

    // The layer's own background: named as the layer.
    Layer_SetElementName(Element<CLayerElement>(bg), "SKY", false);
    EXPECT_EQ(Real("layer_background_get_id", {Text("sky")}), bg);

    // Destroy removes any kind; an emptied dynamic layer goes too.
    EXPECT_EQ(Real("layer_sprite_destroy", {R(bg)}), -1);
    EXPECT_EQ(Element<CLayerElement>(bg), nullptr);
    CLayer* dynamic = Layer_NewForDepth(&m_room, 50);
    const double lone = Real("layer_sprite_create", {R(dynamic->id), R(0), R(0), R(0)});
    const int32_t dynamicId = dynamic->id;
    EXPECT_EQ(Real("layer_background_destroy", {R(lone)}), -1);
    EXPECT_EQ(Layer_FindByID(&m_room, dynamicId), nullptr);
    EXPECT_EQ(Real("layer_sprite_destroy", {R(sp)}), -1);
    EXPECT_EQ(Layer_FindByID(&m_room, layer->id), layer); // not dynamic: stays
}

TEST_F(LayerElementBuiltinsTest, SpriteFramesWrapThroughTheSequence)
{
    CSprite sprite;
    sprite.frameCount = 4;
    sprite.sequence = sequence_test::MakeSpriteSequence({{0, 2}, {2, 2}, {4, 4}, {8, 2}}, 30, 0, 0, 10);
    Sprite_Set(kSequenceSprite, &sprite);
    const double sp = Real("layer_sprite_create", {R(layer->id), R(0), R(0), R(kSequenceSprite)});
    struct Case {
        double value;
        float index;
        float head;
    };
    const Case cases[] = {
        {7.5, 3.5f, 9.0f}, // frame 3 starts at 8, half of 2
        {2.25, 2.25f, 5.0f},
        {-1, 3.0f, 8.0f},  // positive modulo
        {-4.5, 3.5f, 9.0f},
        {4, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real("layer_sprite_index", {R(sp), R(c.value)}), 0);
        const auto* e = Element<CLayerSpriteElement>(sp);
        EXPECT_FLOAT_EQ(e->imageIndex, c.index) << c.value;
        EXPECT_FLOAT_EQ(e->sequencePosition, c.head) << c.value;
    }
    Sprite_Set(kSequenceSprite, nullptr);
}

TEST_F(LayerElementBuiltinsTest, TileSetters)
{
    auto* tile = static_cast<CLayerTileElement*>(Layer_NewElement(LAYER_ELEMENT_TILE));
    const int32_t id = Layer_AddElement(&m_room, layer, tile, true);
    const double sp = Real("layer_sprite_create", {R(layer->id), R(0), R(0), R(1)});
    EXPECT_EQ(Real("layer_tile_alpha", {R(id), R(0.5)}), -1);
    EXPECT_EQ(tile->alpha, 0.5f);
    EXPECT_EQ(Real("layer_tile_blend", {R(id), R(16777215.9)}), -1);
    EXPECT_EQ(tile->blend, 16777215u);
    EXPECT_EQ(Real("layer_tile_change", {R(id), R(12)}), -1);
    EXPECT_EQ(tile->spriteIndex, 12);
    // Another kind is left alone.
    Real("layer_tile_alpha", {R(sp), R(0.1)});
    EXPECT_EQ(Element<CLayerSpriteElement>(sp)->alpha, 1.0f);
}

TEST_F(LayerElementBuiltinsTest, WrongCountsAndMissingLayersRaiseTheirTexts)
{
    const world_test::ArgCountCase cases[] = {
        {"layer_background_get_id", 2, "layer_background_get_id() - wrong number of arguments", -1},
        {"layer_background_exists", 1, "layer_background_exists() - wrong number of arguments", 0},
        {"layer_background_create", 3, "layer_background_create() - wrong number of arguments", -1},
        // One routine under both names: its text names the first.
        {"layer_background_change", 1, "layer_background_sprite() - wrong number of arguments", -1},
        {"layer_background_get_alpha", 0, "layer_background_get_alpha() - wrong number of arguments", -1},
        {"layer_sprite_create", 3, "layer_sprite_create() - wrong number of arguments", -1},
        {"layer_sprite_index", 1, "layer_sprite_index() - wrong number of arguments", 0},
        {"layer_sprite_get_x", 2, "layer_sprite_get_x() - wrong number of arguments", -1},
        {"layer_sprite_destroy", 0, "layer_sprite_destroy() - wrong number of arguments", -1},
        {"layer_tile_alpha", 1, "\"layer_tile_alpha\"() - wrong number of arguments", -1},
        {"layer_tile_blend", 3, "\"layer_tile_blend\"() - wrong number of arguments", -1},
        {"layer_tile_change", 0, "\"layer_tile_change\"() - wrong number of arguments", -1},
    };
    world_test::ExpectArgCountErrors(cases, Run);
    EXPECT_EQ(Run("layer_background_create", {Text("none"), R(0)}).error,
              "layer_background_create() - could not find specified layer in current room");
    EXPECT_EQ(Run("layer_sprite_create", {R(999), R(0), R(0), R(0)}).error,
              "layer_sprite_create() - could not find specified layer in current room\n");
}

} // namespace
