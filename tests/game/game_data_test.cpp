// The game's data file against its manifest: the file make_game's builder
// writes is loaded by the engine's own start-up (headless, no audio) with
// the game's generated compiled-function table, and the first room's
// creation code (replaced here by a checker under the same row name) reads
// back every object, sprite, sound, room and script and compares them with
// the manifest. A manifest whose rows are swapped no longer matches the
// table and is refused at load; two builds give the same bytes; a broken
// manifest is refused with its file and line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/assets/sprite_table.h"
#include "engine/audio/audio_sound.h"
#include "engine/core/code.h"
#include "engine/data/code_binding.h"
#include "engine/core/compiled_code.h"
#include "engine/core/script.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"
#include "game/game_code.h"
#include "tests/engine/run/run_game_file.h"
#include "tools/game_build/game_builder.h"

namespace game_data_test {
namespace {

const GameManifest& Manifest()
{
    static const GameManifest manifest = [] {
        GameManifest m;
        std::string error;
        EXPECT_TRUE(Manifest_Read(GAME_MANIFEST_DIR, &m, &error)) << error;
        return m;
    }();
    return manifest;
}

std::vector<uint8_t> Build(const GameManifest& manifest)
{
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(GameBuild_DataFile(manifest, {.fontFile = GAME_FONT_FILE, .musicFolder = GAME_MUSIC_DIR}, &file, nullptr, &error)) << error;
    return file;
}

std::string RowName(int32_t codeIndex)
{
    const CompiledFunctionEntry* row = CompiledCode_GetEntry(codeIndex);
    return row && row->name ? row->name : "(none)";
}

// Differences between the loaded game and the manifest, one line each.
std::vector<std::string> g_Differences;
bool g_Checked = false;

void Differ(const std::string& what)
{
    if (g_Differences.size() < 40) g_Differences.push_back(what);
}

void CompareObjects(const GameManifest& m)
{
    // The engine's internal object follows the file's objects.
    if (Object_GetInternalIndex() != int32_t(m.objects.size()) || Object_GetCount() != int32_t(m.objects.size()) + 1)
        Differ("object count " + std::to_string(Object_GetCount()));
    for (const ManifestObject& o : m.objects) {
        const CObjectDef* def = Object_GetDef(o.index);
        const std::string at = "object " + std::to_string(o.index) + " ";
        if (!def || !def->name || o.name != def->name) {
            Differ(at + "name");
            continue;
        }
        if (def->parentIndex != o.parentIndex) Differ(at + o.name + " parent");
        if (def->depth != o.depth) Differ(at + o.name + " depth");
        if (def->spriteIndex != o.sprite || def->maskIndex != o.mask) Differ(at + o.name + " sprite or mask");
        if (bool(def->flags & OBJDEF_VISIBLE) != o.visible || bool(def->flags & OBJDEF_SOLID) != o.solid ||
            bool(def->flags & OBJDEF_PERSISTENT) != o.persistent)
            Differ(at + o.name + " flags");
        for (const ManifestEvent& e : o.events) {
            const CEvent* event = Object_GetOwnEvent(def, e.type, e.subtype);
            if (!event || !event->code || RowName(event->code->codeIndex) != Manifest_EventRow(o, e))
                Differ(at + o.name + " event " + e.token);
        }
        // Collision events spread to the other object's descendants; the
        // others are exactly the manifest's.
        int32_t own = 0, listed = 0;
        for (int32_t i = 0; i < def->events.capacity; ++i) {
            const auto& entry = def->events.entries[i];
            if (entry.hash > 0 && entry.value->owner == o.index && Event_KeyType(entry.key) != EVENT_COLLISION) ++own;
        }
        for (const ManifestEvent& e : o.events) listed += e.type != EVENT_COLLISION;
        if (own != listed) Differ(at + o.name + " has " + std::to_string(own) + " own events");
    }
}

void CompareResources(const GameManifest& m)
{
    for (const ManifestSprite& s : m.sprites) {
        const CSprite* sprite = Sprite_Get(s.index);
        const std::string at = "sprite " + std::to_string(s.index);
        if (!sprite) {
            Differ(at + " missing");
            continue;
        }
        if (sprite->width != s.width || sprite->height != s.height) Differ(at + " size");
        if (sprite->originX != s.originX || sprite->originY != s.originY) Differ(at + " origin");
        if (sprite->frameCount != s.frames) Differ(at + " frames");
        if (sprite->bboxLeft != s.bboxLeft || sprite->bboxTop != s.bboxTop || sprite->bboxRight != s.bboxRight ||
            sprite->bboxBottom != s.bboxBottom)
            Differ(at + " bounding box");
    }
    if (Audio_GetSoundCount() != int32_t(m.sounds.size())) Differ("sound count");
    for (const ManifestSound& s : m.sounds) {
        const char* name = Audio_GetSoundName(s.index);
        if (!name || s.name != name) Differ("sound " + std::to_string(s.index) + " name");
        // Music is Ogg decoded at load; effects are plain samples.
        const CSoundAsset* sound = Audio_GetSound(s.index);
        if (!sound || sound->decompressOnLoad != s.music || sound->IsOgg()) Differ("sound " + std::to_string(s.index) + " kind");
    }
    for (const ManifestRoom& r : m.rooms) {
        const CRoom* room = Room_Get(r.index);
        const std::string at = "room " + std::to_string(r.index);
        if (!room || !room->name || r.name != room->name) {
            Differ(at + " name");
            continue;
        }
        if (room->width != r.width || room->height != r.height || room->speed != r.speed || room->persistent != r.persistent)
            Differ(at + " settings");
        const std::string creation = room->creationCode ? RowName(room->creationCode->codeIndex) : "";
        if (creation != (r.creationCode ? Manifest_RoomRow(r) : "")) Differ(at + " creation code " + creation);
    }
    if (Room_GetOrder().empty() || Room_GetOrder().front() != 0) Differ("room order does not start at room 0");
    if (Script_GetCount() != int32_t(m.scripts.size())) Differ("script count");
    for (size_t i = 0; i < m.scripts.size(); ++i) {
        const CScript* script = Script_Get(int32_t(i));
        if (!script || !script->compiled || script->compiled->name != Manifest_ScriptRow(m.scripts[i]))
            Differ("script " + std::to_string(i) + " " + m.scripts[i]);
    }
}

DKL_FUNCTION(CheckLoadedGame)
{
    g_Checked = true;
    const GameManifest& m = Manifest();
    const std::vector<std::string> rows = Manifest_CodeRows(m);
    if (Code_GetEntryCount() != int32_t(rows.size())) Differ("code entry count");
    CompareObjects(m);
    CompareResources(m);
    return result;
}

// The game's table, its first room's creation code row running the checker.
struct CheckedTable {
    std::vector<CompiledFunctionEntry> rows;
    CompiledCodeInfo info;

    CheckedTable()
    {
        info = Game_CodeInfo();
        rows.assign(info.table, info.table + info.functionCount);
        for (CompiledFunctionEntry& row : rows) {
            if (row.name == Manifest_RoomRow(Manifest().rooms.front())) row.function = CheckLoadedGame;
        }
        info.table = rows.data();
    }
};

class GameData : public testing::Test {
protected:
    void SetUp() override
    {
        g_Differences.clear();
        g_Checked = false;
        folder = std::filesystem::temp_directory_path() / ("game_data_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        CompiledCode_SetInfo(nullptr);
        std::filesystem::remove_all(folder);
    }

    // Runs the file headless with info as the compiled code; the exit code.
    int Run(const std::vector<uint8_t>& bytes, const CompiledCodeInfo& info, std::string* errors)
    {
        const std::string path = (folder / "data.win").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        CompiledCode_SetInfo(&info);
        std::string printed;
        testing::internal::CaptureStderr();
        const int rc = RunGameFile(path, {"-headless", "-noaudio"}, &printed);
        *errors = testing::internal::GetCapturedStderr() + printed;
        return rc;
    }

    std::filesystem::path folder;
};

TEST_F(GameData, LoadedFileMatchesTheManifestAndTheTable)
{
    const GameManifest& m = Manifest();
    const std::vector<std::string> rows = Manifest_CodeRows(m);
    const CompiledCodeInfo& info = Game_CodeInfo();
    ASSERT_EQ(info.functionCount, int32_t(rows.size()));
    for (size_t n = 0; n < rows.size(); ++n) ASSERT_EQ(std::string(info.table[n].name), rows[n]) << "row " << n;

    CheckedTable table;
    std::string errors;
    EXPECT_EQ(Run(Build(m), table.info, &errors), 0) << errors;
    EXPECT_TRUE(g_Checked) << "the first room did not start\n" << errors;
    EXPECT_TRUE(g_Differences.empty()) << testing::PrintToString(g_Differences);
    EXPECT_EQ(errors.find("Unable to find"), std::string::npos) << errors;
}

TEST_F(GameData, SwappedManifestRowsNoLongerMatchTheTable)
{
    struct Swap {
        const char* what;
        void (*apply)(GameManifest&);
    };
    const Swap swaps[] = {
        {"two scripts", [](GameManifest& m) { std::swap(m.scripts[0], m.scripts[1]); }},
        {"two events of an object", [](GameManifest& m) { std::swap(m.objects[0].events[1], m.objects[0].events[2]); }},
        {"two rooms", [](GameManifest& m) { std::swap(m.rooms[2], m.rooms[3]); }},
    };
    for (const Swap& swap : swaps) {
        SCOPED_TRACE(swap.what);
        GameManifest m = Manifest();
        swap.apply(m);
        CheckedTable table;
        std::string errors;
        EXPECT_EQ(Run(Build(m), table.info, &errors), 1);
        EXPECT_FALSE(g_Checked);
        EXPECT_NE(errors.find("code entry name differs from its compiled function"), std::string::npos) << errors;
    }
}

TEST_F(GameData, TwoBuildsGiveTheSameBytes)
{
    const std::vector<uint8_t> first = Build(Manifest());
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == Build(Manifest()));
}

// Facts the game's code depends on, checked on the manifest itself.
TEST(GameManifest, HoldsWhatTheCodeDependsOn)
{
    const GameManifest& m = Manifest();
    ASSERT_EQ(m.objects.size(), 262u);
    EXPECT_EQ(m.sprites.size(), 558u);
    EXPECT_EQ(m.sounds.size(), 170u);
    EXPECT_EQ(m.rooms.size(), 28u);
    EXPECT_GE(m.fonts.size(), 2u);
    EXPECT_EQ(m.objects[261].name, "menuMasterStart");
    auto object = [&](const char* name) -> const ManifestObject& {
        for (const ManifestObject& o : m.objects) {
            if (o.name == name) return o;
        }
        ADD_FAILURE() << name;
        return m.objects[0];
    };
    auto descends = [&](const char* child, const char* ancestor) {
        for (int32_t at = object(child).parentIndex; at >= 0; at = m.objects[size_t(at)].parentIndex) {
            if (m.objects[size_t(at)].name == ancestor) return true;
        }
        return false;
    };
    const std::pair<const char*, const char*> lineage[] = {
        {"danger", "breakable"}, {"nmeFire", "danger"},    {"nmeFire", "breakable"}, {"pFire", "breakable"},
        {"pSpread", "breakable"}, {"nmeVoru", "nmeSub"},   {"nmeInfinite", "nmeSub"}, {"pControlEX", "pControl"},
        {"pControlHowTo", "pControl"}, {"pCutscene", "pControl"},
    };
    for (const auto& [child, ancestor] : lineage) EXPECT_TRUE(descends(child, ancestor)) << child << " of " << ancestor;
    EXPECT_FALSE(descends("pFire", "danger"));
    EXPECT_FALSE(descends("pSpread", "danger"));

    std::set<std::string> persistent;
    for (const ManifestObject& o : m.objects) {
        if (o.persistent) persistent.insert(o.name);
        EXPECT_FALSE(o.solid) << o.name;
        for (const ManifestEvent& e : o.events) {
            if (e.type == EVENT_DRAW) EXPECT_TRUE(o.visible) << o.name;
        }
        EXPECT_TRUE(std::any_of(o.events.begin(), o.events.end(), [](const ManifestEvent& e) {
            return e.type == EVENT_PRE_CREATE;
        })) << o.name;
    }
    const std::set<std::string> expectedPersistent = {"gameMaster",      "timerMaster",      "pauseMaster", "inputMaster",
                                                      "missionBlotter", "tvDiagnosticOBJ", "tvPromptNEWGAME"};
    EXPECT_EQ(persistent, expectedPersistent);

    size_t depthRows = 0;
    for (const ManifestObject& o : m.objects) depthRows += o.depthRow >= 0;
    EXPECT_EQ(depthRows, 232u);

    const std::pair<int32_t, const char*> rooms[] = {
        {0, "initial_Load"}, {3, "attractIntoMenuRoom"}, {4, "prePlayRoom"}, {5, "pSpace"}, {7, "rivozezevTrial"},
        {14, "aSpace"}, {17, "startMenuRoom"}, {19, "logoCard"}, {23, "demoControls"}, {25, "tvTitleRoom"},
    };
    for (const auto& [index, name] : rooms) EXPECT_EQ(m.rooms[size_t(index)].name, name);

    size_t music = 0;
    for (const ManifestSound& s : m.sounds) music += s.music;
    EXPECT_EQ(music, 22u);
    for (int32_t looped : {110, 111, 112, 113, 114, 115, 116, 135, 169}) EXPECT_TRUE(m.sounds[size_t(looped)].looped);

    // Fixed rows of six script pairs (binder just before its script).
    const std::vector<std::string> rows = Manifest_CodeRows(m);
    const char* fixed[] = {"dec_to_hex", "iff", "epoch", "playStateInit", "playStateConstants", "playStateRefresh"};
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(rows[660 + 2 * k], Manifest_BinderRow(fixed[k]));
        EXPECT_EQ(rows[661 + 2 * k], Manifest_ScriptRow(fixed[k]));
    }
    EXPECT_LE(m.sprites[245].width * m.sprites[245].height, 1);
}

// A broken manifest is refused, naming its file and line.
TEST(GameManifest, RefusesBrokenTables)
{
    struct Case {
        const char* file;
        const char* from; // text replaced once
        const char* to;
        const char* error;
    };
    const Case cases[] = {
        {"objects.tsv", "6\tdanger\tbreakable", "6\tdanger\tbreakabel", "objects.tsv:8: parent \"breakabel\" is no object"},
        {"objects.tsv", "1\tbgMaster\t", "1\tgameMaster\t", "objects.tsv:3: name empty or used twice"},
        {"objects.tsv", "Collision_danger", "Collision_dangr", "collision event names no object: \"dangr\""},
        {"objects.tsv", "PreCreate_0 Create_0 Step_1 Draw_0", "PreCreate_0 Crate_0 Step_1 Draw_0", "unknown event kind \"Crate\""},
        {"objects.tsv", "5\tbreakable\t\t", "5\tbreakable\tdanger\t", "parent chain of \"breakable\" loops"},
        {"sprites.tsv", "\n2\tspr002", "\n3\tspr002", "sprites.tsv:4: index 3 where 2 is due"},
        {"glob.tsv", "__init_action", "__init_acton", "glob.tsv:2: runs \"__init_acton\", which is no script"},
        {"rooms.tsv", "nmeMaster 0 0", "nmeMaster 0", "instances are not \"object x y\" triples"},
        {"sounds.tsv", "\tmusic\t", "\tmusik\t", "kind is neither music nor effect"},
    };
    const auto folder = std::filesystem::temp_directory_path() / ("game_manifest_test_" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::filesystem::remove_all(folder);
        std::filesystem::copy(GAME_MANIFEST_DIR, folder);
        std::ifstream in(folder / c.file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.from), c.to);
        std::ofstream(folder / c.file, std::ios::trunc) << text;
        GameManifest m;
        std::string error;
        EXPECT_FALSE(Manifest_Read(folder.string(), &m, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace game_data_test
