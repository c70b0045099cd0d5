// Asset look-up by name and the tag built-ins: the search order (objects
// before sprites), the fall-back to the built-in constants (byte-exact),
// the asset argument (a name finds its kind, a number needs one), the tags
// argument (strings of an array, others skipped), and the tag manager's
// rules: interned names, no duplicates, removal by moving the last tag,
// empty lists, cleared lists reused and the map walks of tag_get_*.
#include "engine/world/asset_builtins.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/sprite_table.h"
#include "engine/audio/audio_sound.h"
#include "engine/core/array.h"
#include "engine/core/builtin_constants.h"
#include "engine/graphics/shader_manager.h"
#include "engine/sequence/anim_curve.h"
#include "engine/sequence/sequence.h"
#include "engine/sequence/sequence_table.h"
#include "engine/run/builtin_groups.h"
#include "engine/world/asset_lookup.h"
#include "engine/world/tag_manager.h"
#include "tests/engine/world/builtin_runner.h"
#include "tests/engine/world/room_test_support.h"

namespace {

using world_test::R;
using world_test::Text;

RValue Array(std::vector<RValue> items)
{
    RValue v;
    RefDynamicArrayOfRValue* array = Array_New();
    Array_Grow(array, int64_t(items.size()));
    for (size_t i = 0; i < items.size(); ++i) array->items[i] = items[i];
    v.pArray = array;
    v.flags = 0;
    v.kind = VALUE_ARRAY;
    return v;
}

std::vector<std::string> Texts(const RValue& value)
{
    std::vector<std::string> texts;
    if (value.Kind() != VALUE_ARRAY || !value.pArray) return {"<not an array>"};
    for (int32_t i = 0; i < value.pArray->length; ++i) {
        const RValue& item = value.pArray->items[i];
        texts.push_back(item.Kind() == VALUE_STRING ? item.pRefString->Get() : std::to_string(item.val));
    }
    return texts;
}

class AssetBuiltinsTest : public room_test::RoomGameTest {
protected:
    void SetUp() override
    {
        RoomGameTest::SetUp();
        Tags_Reset();
        // Objects 0 "shared" and 1 "enemy"; sprites 0 "shared" and 1 "ship".
        ASSERT_TRUE(Load(Game({{.name = "shared"}, {.name = "enemy"}}, {{.name = "rmOne"}})));
        Sprite_ResetTable(2);
        Sprite_Put(0, std::make_unique<CSprite>(), "shared");
        Sprite_Put(1, std::make_unique<CSprite>(), "ship");
        Code_Constant_Init({});
    }
    void TearDown() override
    {
        Code_Constant_Free();
        Sprite_FreeAll();
        Tags_Reset();
        RoomGameTest::TearDown();
    }
    static world_test::BuiltinOutcome Run(const char* name, std::vector<RValue> args = {})
    {
        return world_test::RunBuiltin(name, std::move(args), InitResourceFunctions);
    }
    static double Real(const char* name, std::vector<RValue> args) { return Run(name, std::move(args)).result.val; }
    static std::vector<std::string> TagsOf(std::vector<RValue> asset)
    {
        return Texts(Run("asset_get_tags", std::move(asset)).result);
    }
};

TEST_F(AssetBuiltinsTest, NamesFindTheFirstTableInOrderThenConstants)
{
    struct Case {
        const char* name;
        double index, type;
    };
    const Case cases[] = {
        {"shared", 0, ASSET_OBJECT}, {"ship", 1, ASSET_SPRITE}, {"rmOne", 0, ASSET_ROOM},
        {"c_red", 255, -1},          {"C_RED", -1, -1},         {"nothing", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real("asset_get_index", {Text(c.name)}), c.index) << c.name;
        EXPECT_EQ(Real("asset_get_type", {Text(c.name)}), c.type) << c.name;
    }
}

TEST_F(AssetBuiltinsTest, ShadersAreFoundAfterTheOtherTablesAndNamedByIndex)
{
    auto shader = std::make_unique<ShaderResource>();
    shader->name = "shBlur";
    const int index = Shader_Add(std::move(shader));
    EXPECT_EQ(Real("asset_get_index", {Text("shBlur")}), index);
    EXPECT_EQ(Real("asset_get_type", {Text("shBlur")}), ASSET_SHADER);
    EXPECT_STREQ(Asset_GetName(index, ASSET_SHADER), "shBlur");
    EXPECT_EQ(Asset_GetName(index + 1, ASSET_SHADER), nullptr);
    EXPECT_EQ(Asset_GetName(0, 9), nullptr) << "kind 9 is not used";
    Shader_FreeAll();
}

TEST_F(AssetBuiltinsTest, SoundsComeAfterSpritesAndHaveNoNameByIndex)
{
    const int32_t sound = Audio_TestAddSound(std::make_unique<CSoundAsset>(), "sndBoom");
    Audio_TestAddSound(std::make_unique<CSoundAsset>(), "ship");
    EXPECT_EQ(Real("asset_get_index", {Text("sndBoom")}), sound);
    EXPECT_EQ(Real("asset_get_type", {Text("sndBoom")}), ASSET_SOUND);
    EXPECT_EQ(Real("asset_get_type", {Text("ship")}), ASSET_SPRITE) << "sprites first";
    EXPECT_EQ(Asset_GetName(sound, ASSET_SOUND), nullptr);
    Audio_FreeSounds();
}

TEST_F(AssetBuiltinsTest, SequencesAndCurvesComeLast)
{
    CSequence* sequence = g_SequenceManager.CreateSequence();
    sequence->name.Set("seqIntro");
    CAnimCurve* curve = AnimCurve_Create();
    curve->name.Set("acEase");
    const int32_t curveIndex = AnimCurve_GetIndexByName("acEase");
    EXPECT_EQ(Real("asset_get_type", {Text("seqIntro")}), ASSET_SEQUENCE);
    EXPECT_EQ(Real("asset_get_index", {Text("seqIntro")}), Sequence_FindIndex("seqIntro"));
    EXPECT_EQ(Real("asset_get_type", {Text("acEase")}), ASSET_ANIMCURVE);
    EXPECT_EQ(Real("asset_get_index", {Text("acEase")}), curveIndex);
    EXPECT_STREQ(Asset_GetName(curveIndex, ASSET_ANIMCURVE), "acEase");
    g_SequenceManager.FreeAll();
    AnimCurve_FreeAll();
}

TEST_F(AssetBuiltinsTest, AnIndexNeedsItsKindAndANameFindsIt)
{
    EXPECT_EQ(Run("asset_add_tags", {R(1), Text("a")}).error, "asset_add_tags() - asset type argument is required");
    EXPECT_EQ(Run("asset_has_tags", {R(1), Text("a")}).error, "asset_has_tag() - asset type argument is required");
    EXPECT_EQ(Run("asset_get_tags", {R(1)}).error, "asset_get_tags() - asset type argument is required");
    EXPECT_EQ(Real("asset_add_tags", {Text("ship"), Text("a")}), 1);
    EXPECT_EQ(TagsOf({R(1), R(ASSET_SPRITE)}), (std::vector<std::string>{"a"}));
    EXPECT_EQ(TagsOf({R(1), R(ASSET_OBJECT)}), (std::vector<std::string>{})) << "another kind, another asset";
}

TEST_F(AssetBuiltinsTest, TagListsKeepStringsOnceAndMoveTheLastIntoARemovedPlace)
{
    EXPECT_EQ(Real("asset_add_tags", {Text("enemy"), Array({Text("a"), R(3), Text("b"), Text(""), Text("a")})}), 1);
    EXPECT_EQ(TagsOf({Text("enemy")}), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Real("asset_add_tags", {Text("enemy"), Text("a")}), 0) << "nothing new";
    Run("asset_add_tags", {Text("enemy"), Array({Text("c"), Text("d")})});
    EXPECT_EQ(Real("asset_remove_tags", {Text("enemy"), Text("b")}), 1);
    EXPECT_EQ(TagsOf({Text("enemy")}), (std::vector<std::string>{"a", "d", "c"}));
    EXPECT_EQ(Real("asset_remove_tags", {Text("enemy"), Text("never")}), 0);

    EXPECT_EQ(Real("asset_has_tags", {Text("enemy"), Array({})}), 1);
    EXPECT_EQ(Real("asset_has_any_tag", {Text("enemy"), Array({})}), 0);
    EXPECT_EQ(Real("asset_has_tags", {Text("enemy"), Array({Text("a"), Text("zzz")})}), 1) << "unknown names drop";
    EXPECT_EQ(Real("asset_has_tags", {Text("enemy"), Array({Text("a"), Text("e")})}), 1) << "e is no tag yet";
    Run("asset_add_tags", {Text("ship"), Text("e")});
    EXPECT_EQ(Real("asset_has_tags", {Text("enemy"), Array({Text("a"), Text("e")})}), 0);
    EXPECT_EQ(Real("asset_has_any_tag", {Text("enemy"), Array({Text("e"), Text("c")})}), 1);
    EXPECT_EQ(Real("asset_has_tags", {Text("shared"), Text("a")}), 0) << "no list";

    EXPECT_EQ(Real("asset_clear_tags", {Text("enemy")}), 1);
    EXPECT_EQ(TagsOf({Text("enemy")}), (std::vector<std::string>{}));
    EXPECT_EQ(Real("asset_add_tags", {Text("enemy"), Text("c")}), 1);
    EXPECT_EQ(TagsOf({Text("enemy")}), (std::vector<std::string>{"c"}));
    EXPECT_EQ(Real("asset_clear_tags", {Text("nothing")}), 0);
}

TEST_F(AssetBuiltinsTest, TagQueriesListEachTaggedAssetOnce)
{
    Run("asset_add_tags", {Text("enemy"), Array({Text("hostile"), Text("big")})});
    Run("asset_add_tags", {Text("ship"), Text("hostile")});
    Run("asset_add_tags", {R(0), Text("friendly"), R(ASSET_SPRITE)});
    Run("asset_add_tags", {R(4), Text("hostile"), R(ASSET_SOUND)});

    std::vector<std::string> names = Texts(Run("tag_get_assets", {Array({Text("hostile"), Text("big")})}).result);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"enemy", "ship"})) << "a sound has no name by index";
    std::vector<std::string> ids = Texts(Run("tag_get_asset_ids", {Text("hostile"), R(-1)}).result);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{std::to_string(1.0), std::to_string(1.0), std::to_string(4.0)}));
    EXPECT_EQ(Texts(Run("tag_get_asset_ids", {Text("hostile"), R(ASSET_SPRITE)}).result),
              (std::vector<std::string>{std::to_string(1.0)}));
    EXPECT_EQ(Texts(Run("tag_get_assets", {Text("never")}).result), (std::vector<std::string>{}));
}

TEST_F(AssetBuiltinsTest, WrongArgumentsRaiseOrWriteTheirLines)
{
    const world_test::ArgCountCase cases[] = {
        {"asset_add_tags", 1, "asset_add_tags() - wrong number of arguments", 0},
        {"asset_remove_tags", 4, "asset_remove_tags() - wrong number of arguments", 0},
        {"asset_has_tags", 1, "asset_has_tag() - wrong number of arguments", 0},
        {"asset_has_any_tag", 1, "asset_has_any_tag() - wrong number of arguments", 0},
        {"asset_clear_tags", 3, "asset_clear_tags() - wrong number of arguments", 0},
    };
    world_test::ExpectArgCountErrors(cases, Run);
    for (const char* name : {"tag_get_assets", "tag_get_asset_ids"}) {
        const world_test::BuiltinOutcome out = Run(name, {});
        EXPECT_EQ(out.error, std::string(name) + "() - wrong number of arguments");
        EXPECT_EQ(Texts(out.result), (std::vector<std::string>{})) << "an empty array";
    }
    EXPECT_EQ(Run("asset_has_any_tag", {Text("ship"), R(3)}).console,
              "asset_has_tag: parameter 2 should be string or array of strings\n");
    EXPECT_EQ(Run("tag_get_assets", {R(1)}).console, "tag_get_assets: parameter 1 should be string or array of strings\n");
}

TEST_F(AssetBuiltinsTest, TilesetNamesComeFromTheBackgroundTable)
{
    RValue name;
    RValue index = R(7);
    F_tileset_get_name(&name, nullptr, nullptr, 1, &index);
    EXPECT_EQ(Texts(Array({name})), (std::vector<std::string>{"<undefined>"}));
}

} // namespace
