// End to end: writer-built games with TAGS and LANG chunks run through
// Start_Run on the offscreen driver. An object's Create asks for the assets
// tagged "enemy" (an object and a room are), looks up a script by name
// (its script index), reads the language table and ends the game. A TAGS
// chunk of another version fails the load with its line; a LANG chunk
// without languages leaves the current language -1.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/object/object_base.h"
#include "engine/world/asset_lookup.h"
#include "engine/world/tag_manager.h"
#include "tests/engine/run/compiled_call.h"
#include "tests/engine/run/game_run_fixture.h"
#include "tests/engine/run/run_game_file.h"
#include "tools/datafile/datafile_writer.h"

namespace tags_run_test {
namespace {

#define TAGS_RUN_BUILTINS(FN) \
    FN(tag_get_assets, "tag_get_assets") FN(asset_get_index, "asset_get_index") FN(game_end, "game_end")
DKL_DECLARE_BUILTINS(TAGS_RUN_BUILTINS)
DKL_DEFINE_BUILTINS(g_Builtins, TAGS_RUN_BUILTINS)

struct Seen {
    std::vector<std::string> tagged;
    double scriptIndex = -99;
    int32_t language = -99;
    size_t languageKeys = 0;
};
Seen g_Seen;

RValue Text(const char* text)
{
    RValue v;
    RValue_SetString(&v, text);
    return v;
}

RValue Real(double value)
{
    RValue v;
    v.val = value;
    v.kind = VALUE_REAL;
    return v;
}

enum Row : int32_t { kTaggedCreate, kHelper, kRowCount };

DKL_FUNCTION(dkl_Object_oTagged_Create_0)
{
    CompiledFrame frame(__func__, self);
    const RValue names = Call(self, g_FUNC_tag_get_assets, {Text("enemy")});
    if (names.Kind() == VALUE_ARRAY && names.pArray) {
        for (int32_t i = 0; i < names.pArray->length; ++i) {
            const RValue& name = names.pArray->items[i];
            g_Seen.tagged.emplace_back(name.Kind() == VALUE_STRING ? name.pRefString->Get() : "<not a string>");
        }
    }
    g_Seen.scriptIndex = Call(self, g_FUNC_asset_get_index, {Text("helper")}).val;
    g_Seen.language = Language_Table().current;
    g_Seen.languageKeys = Language_Table().keys.size();
    Call(self, g_FUNC_game_end, {Real(4)});
    return result;
}

DKL_FUNCTION(dkl_Script_helper)
{
    ScriptFrame frame(__func__, self, result);
    return result;
}

const CompiledFunctionEntry kRows[] = {
    {"dkl_Object_oTagged_Create_0", dkl_Object_oTagged_Create_0, nullptr},
    {"dkl_Script_helper", dkl_Script_helper, nullptr},
};
static_assert(std::size(kRows) == kRowCount);

class TagsRunTest : public GameRunFixture {
protected:
    void SetUp() override
    {
        StartGame("tags_run_test_", kRows, kRowCount, g_Builtins);
        g_Seen = Seen();
    }
    void TearDown() override
    {
        GameRunFixture::TearDown();
        Tags_Reset();
    }

    // Runs a game with these chunks; answers the exit code, *out the output.
    int RunGame(const DataFileTags& tags, const DataFileLanguages& languages, std::string* out)
    {
        std::vector<std::string> names;
        for (const CompiledFunctionEntry& row : kRows) names.emplace_back(row.name);
        std::vector<std::string> functions;
        for (FunctionRecord* const* f = g_Builtins; *f; ++f) functions.emplace_back((*f)->name);
        const std::string file = (m_folder / "game.win").string();
        DataFileWriter w;
        w.Gen8({.gameName = "tagsRun"})
            .Optn({})
            .Lang(languages)
            .Scpt({{.name = "helper", .codeIndex = kHelper}})
            .Objt({{.name = "oTagged", .events = {{EV_CREATE, 0, kTaggedCreate}}}, {.name = "oPlain"}})
            .Room({{.name = "rmTags", .instances = {{.x = 10, .y = 10, .object = 0}}}})
            .Tags(tags)
            .Code(names)
            .Vari({.globalCount = 1, .instanceCount = 1})
            .Func({.names = functions})
            .Strg()
            .Glob({})
            .Dken({});
        EXPECT_TRUE(w.WriteFile(file));
        return RunGameFile(file, {}, out);
    }

};

const DataFileTags kTags = {
    .names = {"enemy", "boss"},
    .assets = {{.key = ASSET_OBJECT << 24 | 0, .tags = {"enemy"}},
               {.key = ASSET_OBJECT << 24 | 1, .tags = {"boss"}},
               {.key = ASSET_ROOM << 24 | 0, .tags = {"boss", "enemy"}}},
};

TEST_F(TagsRunTest, TaggedAssetsAndTheLanguageTableReachTheGame)
{
    std::string out;
    const int rc = RunGame(kTags, {.keys = {"hello", "bye"}, .languages = {{{"English", "en"}, {"Hello", "Bye"}}}},
                           &out);
    ASSERT_EQ(rc, 4) << out;
    std::sort(g_Seen.tagged.begin(), g_Seen.tagged.end());
    EXPECT_EQ(g_Seen.tagged, (std::vector<std::string>{"oTagged", "rmTags"}));
    EXPECT_EQ(g_Seen.scriptIndex, 0) << "a script's index, not its function id";
    EXPECT_EQ(g_Seen.language, 0);
    EXPECT_EQ(g_Seen.languageKeys, 2u);
}

TEST_F(TagsRunTest, ALanguageChunkWithoutLanguagesLeavesNoCurrentLanguage)
{
    std::string out;
    ASSERT_EQ(RunGame(kTags, {.keys = {"hello"}}, &out), 4) << out;
    EXPECT_EQ(g_Seen.language, -1);
    EXPECT_EQ(g_Seen.languageKeys, 0u);
}

TEST_F(TagsRunTest, AnotherTagsVersionFailsTheLoad)
{
    DataFileTags tags = kTags;
    tags.version = 2;
    std::string out;
    EXPECT_NE(RunGame(tags, {}, &out), 4);
    EXPECT_NE(out.find("unknown TAGS_VERSION:2 expected:1\n"), std::string::npos) << out;
    EXPECT_TRUE(g_Seen.tagged.empty()) << "no room ran";
}

} // namespace
} // namespace tags_run_test
