// The sprite built-ins on stand-in sprites of the world fixture: an origin
// change marks every user's box dirty, deactivated ones included; vector
// and skeleton sprites refuse what they cannot do; flushing a missing
// sprite answers like a success while a vector sprite answers -1; the
// multi forms check their array; readings and the speed of a sprite's
// sequence.
#include "engine/world/sprite_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/data/gen8.h"
#include "engine/world/asset_builtins.h"
#include "engine/run/builtin_groups.h"
#include "engine/sequence/sequence.h"
#include "tests/engine/sequence/sequence_test_support.h"
#include "tests/engine/world/collision_test_support.h"

namespace {

using world_test::R;
using world_test::Text;

constexpr int32_t kVectorSprite = 42;
constexpr int32_t kSkeletonSprite = 43;

class SpriteResourceBuiltinsTest : public collision_test::CollisionTest {
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        m_vector = m_box;
        m_vector.spriteKind = SPRITE_KIND_VECTOR;
        m_skeleton = m_box;
        m_skeleton.spriteKind = SPRITE_KIND_SKELETON;
        Sprite_Set(kVectorSprite, &m_vector);
        Sprite_Set(kSkeletonSprite, &m_skeleton);
        // The speed and texture rows exist only for major version 2.
        m_major = g_GameHeader.majorVersion;
        g_GameHeader.majorVersion = 2;
    }
    void TearDown() override
    {
        Sprite_Set(kVectorSprite, nullptr);
        Sprite_Set(kSkeletonSprite, nullptr);
        g_GameHeader.majorVersion = m_major;
        CollisionTest::TearDown();
    }
    static world_test::BuiltinOutcome Run(const char* name, std::vector<RValue> args = {})
    {
        return world_test::RunBuiltin(name, std::move(args), InitResourceFunctions);
    }
    static RValue Ints(std::vector<double> values)
    {
        RValue v;
        Builtin_SetRealArray(&v, values);
        return v;
    }
    static bool Dirty(const CInstance* i) { return (i->instanceFlags & INSTFLAG_BBOX_DIRTY) != 0; }

    CSprite m_vector;
    CSprite m_skeleton;
    int32_t m_major = 0;
};

TEST_F(SpriteResourceBuiltinsTest, OriginChangeMarksActiveAndDeactivatedUsersDirty)
{
    BoxDef(0);
    Def(1);
    CInstance* active = Place(0, 0, 0);
    CInstance* sleeping = Place(0, 50, 0);
    CInstance* other = Place(1, 100, 0);
    Call("instance_deactivate_object", nullptr, {R(sleeping->id)});
    g_RunRoom->MoveActivatedInstances();
    ASSERT_EQ(g_RunRoom->deactivatedInstances.count, 1);
    for (CInstance* i : {active, sleeping, other}) i->instanceFlags &= ~INSTFLAG_BBOX_DIRTY;

    Run("sprite_set_offset", {R(collision_test::kBoxSprite), R(3), R(4)});
    EXPECT_EQ(m_box.originX, 3);
    EXPECT_EQ(m_box.originY, 4);
    EXPECT_TRUE(Dirty(active));
    EXPECT_TRUE(Dirty(sleeping));
    EXPECT_FALSE(Dirty(other));
}

TEST_F(SpriteResourceBuiltinsTest, FlushAndPrefetchAnswerByKind)
{
    struct Case {
        const char* name;
        int32_t sprite;
        double result;
        std::string console;
    };
    const Case cases[] = {
        {"sprite_flush", 99, 0, "sprite_flush: Sprite id 99 not found\n"},
        {"sprite_prefetch", 99, 0, "sprite_prefetch: Sprite id 99 not found\n"},
        {"sprite_flush", kVectorSprite, -1, "sprite_flush: not supported for vector sprites (sprite id 42)\n"},
        {"sprite_prefetch", kSkeletonSprite, -1,
         "sprite_prefetch: spine sprite does not have skeleton (sprite id 43)\n"},
        {"sprite_flush", collision_test::kBoxSprite, 0, ""},
    };
    for (const Case& c : cases) {
        const world_test::BuiltinOutcome out = Run(c.name, {R(c.sprite)});
        EXPECT_EQ(out.result.val, c.result) << c.name << " " << c.sprite;
        EXPECT_EQ(out.console, c.console) << c.name << " " << c.sprite;
    }

    world_test::BuiltinOutcome multi =
        Run("sprite_flush_multi", {Ints({99, collision_test::kBoxSprite, kVectorSprite, 98})});
    EXPECT_EQ(multi.result.val, -1) << "a vector sprite ends the call";
    EXPECT_EQ(multi.console, "sprite_flush_multi: Sprite id 99 not found\n"
                             "sprite_flush_multi: not supported for vector sprites (sprite id 42)\n");
    multi = Run("sprite_prefetch_multi", {Ints({99, collision_test::kBoxSprite})});
    EXPECT_EQ(multi.result.val, 0);
    EXPECT_EQ(Run("sprite_prefetch_multi", {R(40)}).console,
              "sprite_prefetch_multi: parameter should be array of sprite indices\n");
}

TEST_F(SpriteResourceBuiltinsTest, VectorAndSkeletonSpritesAreRefused)
{
    struct Case {
        const char* name;
        std::vector<RValue> args;
        std::string error;
    };
    const int32_t box = collision_test::kBoxSprite;
    const Case cases[] = {
        {"sprite_collision_mask",
         {R(kVectorSprite), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(1)},
         "sprite_collision_mask: not supported for vector sprites"},
        {"sprite_duplicate", {R(kSkeletonSprite)}, "sprite_duplicate: not supported for skeleton based sprites"},
        {"sprite_assign", {R(kVectorSprite), R(kSkeletonSprite)},
         "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite"},
        {"sprite_assign", {R(box), R(kSkeletonSprite)},
         "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
        {"sprite_merge", {R(box), R(77)}, "Cannot merge to or from non-existing sprite"},
        {"sprite_save", {R(kVectorSprite), R(0), Text("a.png")}, "sprite_save: not supported for vector sprites"},
        {"sprite_add_from_surface", {R(kVectorSprite), R(0), R(0), R(0), R(1), R(1), R(0), R(0)},
         "sprite_add_from_surface: not supported with vector sprites"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.name, c.args).error, c.error) << c.name;
    // A sprite without frames is left alone.
    m_vector.frameCount = 0;
    EXPECT_EQ(Run("sprite_collision_mask", {R(kVectorSprite), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(1)}).error,
              "");
}

TEST_F(SpriteResourceBuiltinsTest, ReadingsSpeedAndNineSliceArguments)
{
    m_box.originX = 7;
    m_box.bboxRight = 12;
    struct Case {
        const char* name;
        int32_t sprite;
        double value;
    };
    const Case cases[] = {
        {"sprite_get_width", collision_test::kBoxSprite, 16}, {"sprite_get_xoffset", collision_test::kBoxSprite, 7},
        {"sprite_get_bbox_right", collision_test::kBoxSprite, 12}, {"sprite_get_number", 99, -1},
        {"sprite_exists", 99, 0}, {"sprite_exists", collision_test::kBoxSprite, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.name, {R(c.sprite)}).result.val, c.value) << c.name;

    m_box.sequence = sequence_test::MakeSpriteSequence({{0, 1}}, 30, 0, 0, 1);
    CSequence& sequence = *m_box.sequence;
    Run("sprite_set_speed", {R(collision_test::kBoxSprite), R(12.5), R(1)});
    EXPECT_EQ(sequence.playbackSpeed, 12.5f);
    EXPECT_EQ(sequence.playbackSpeedType, 1);
    sequence.playbackSpeed = 3;
    EXPECT_EQ(Run("sprite_get_speed", {R(collision_test::kBoxSprite)}).result.val, 3) << "the sequence's own";
    m_box.sequence = nullptr;
    EXPECT_EQ(Run("sprite_get_speed", {R(collision_test::kBoxSprite)}).result.val, 12.5);
    const world_test::BuiltinOutcome missing = Run("sprite_get_speed", {R(99)});
    EXPECT_EQ(missing.result.val, -1);
    EXPECT_EQ(missing.console, "Sprite id 99 not found\n");

    EXPECT_EQ(Run("sprite_get_nineslice", {}).error,
              "Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
    EXPECT_EQ(Run("sprite_set_nineslice", {R(1)}).error,
              "Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
    m_box.nineSlice = std::make_shared<CNineSliceData>();
    EXPECT_EQ(Run("sprite_set_nineslice", {R(collision_test::kBoxSprite), R(5)}).console,
              "Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n");
    EXPECT_NE(m_box.nineSlice, nullptr) << "kept";
    Run("sprite_set_nineslice", {R(collision_test::kBoxSprite), R(-1)});
    EXPECT_EQ(m_box.nineSlice, nullptr) << "detached";
}

TEST_F(SpriteResourceBuiltinsTest, TextureGroupListsOfAMissingGroupAreEmpty)
{
    const world_test::BuiltinOutcome out = Run("texturegroup_get_fonts", {Text("nope")});
    ASSERT_EQ(out.result.Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(out.result.pArray->length, 0);
    EXPECT_EQ(Run("texturegroup_get_sprites", {}).error,
              "texturegroup_get_sprites() - needs the name of the texture group");
}

} // namespace
