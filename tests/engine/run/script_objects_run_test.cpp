// End to end: writer-built games with the header's script-objects option
// (bit 15) run through Start_Run with a window on the offscreen driver.
// Instances carry one shared accessor per non-global built-in variable that
// reads and writes the instance; a second game in the same process finds
// live shared prototypes and built-in objects of its own. With the option,
// "resource" on the global object maps every resource name to its index.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/global_scope.h"
#include "engine/core/script.h"
#include "engine/data/gen8.h"
#include "engine/object/array_objects.h"
#include "engine/object/js_descriptors.h"
#include "engine/object/js_errors.h"
#include "engine/object/js_prototypes.h"
#include "engine/object/object_table.h"
#include "engine/object/gc.h"
#include "engine/object/property_hooks.h"
#include "engine/run/start.h"
#include "engine/world/instance.h"
#include "engine/runtime/room_change.h"
#include "tests/engine/run/engine_hooks_snapshot.h"
#include "tests/gl_leak_check.h"
#include "tools/datafile/audio_files.h"
#include "tools/datafile/datafile_writer.h"
#include "tools/datafile/resource_chunks.h"

namespace script_objects_run_test {
namespace {

struct Seen {
    int32_t id = 0;
    double readX = -1;
    float instanceX = -1;
    float movedX = -1;
    bool roomIsOwn = true;
    QXObjectBase* xAccessor = nullptr;
    bool prototypesLive = false;
    bool arrayWorks = false;
    bool hasResource = false;
    std::vector<std::pair<std::string, double>> resources; // name -> index as "resource" gives it
};

// The "resource" entries of the names the games use (-1: absent).
void ReadResources(Seen* seen)
{
    QXObjectBase* global = Global_GetObject();
    const RValue* names = global ? global->FindSlotByName("resource") : nullptr;
    seen->hasResource = names && names->Kind() == VALUE_OBJECT;
    if (!seen->hasResource) return;
    for (const char* name : {"oShip", "shared", "sOnly", "rmOnly", "missing"}) {
        const RValue* index = names->pObj->FindSlotByName(name);
        seen->resources.emplace_back(name, index && index->Kind() == VALUE_REAL ? index->val : -1);
    }
}
std::vector<Seen> g_seen;

// Whether object is registered in the object table (not freed).
bool Live(QXObjectBase* object)
{
    const ObjectTable* table = GC_GetObjectTable();
    return object && object->tableSlot >= 0 && object->tableSlot < table->capacity &&
           table->entries[object->tableSlot] == object;
}

DKL_FUNCTION(CreateRow)
{
    auto* instance = static_cast<CInstance*>(self);
    Seen seen;
    seen.id = instance->id;
    RValue x;
    JS_GetProperty(instance, &x, "x");
    seen.readX = x.Kind() == VALUE_REAL ? x.val : -1;
    seen.instanceX = instance->x;
    RValue moved = RValue(40 + instance->id % 10);
    JS_PutProperty(instance, moved, "x", false);
    seen.movedX = instance->x;
    RValue room;
    JS_GetOwnViaChain(instance, &room, "room");
    seen.roomIsOwn = room.Kind() != VALUE_UNSET;
    RValue_SetUnset(&room);
    const RValue* accessor = JS_FindOwnSlot(instance, "x");
    seen.xAccessor = accessor && accessor->Kind() == VALUE_OBJECT ? accessor->pObj : nullptr;
    seen.prototypesLive = Live(Instance_GetPrototype()) && Live(Script_GetMethodPrototype()) &&
                          Live(g_JSObjectPrototype) && Live(g_JSArrayPrototype) &&
                          Live(g_JSErrorPrototypes[JS_TYPE_ERROR]) && Live(seen.xAccessor);
    RValue array;
    seen.arrayWorks = JS_CreateArray(&array, 0) && array.pObj->prototype == g_JSArrayPrototype;
    ReadResources(&seen);
    g_seen.push_back(seen);
    return result;
}

DKL_FUNCTION(StepRow)
{
    Command_GameEnd();
    return result;
}

const CompiledFunctionEntry kRows[] = {
    {"dkl_ScriptObjects_Create", CreateRow, nullptr},
    {"dkl_ScriptObjects_Step", StepRow, nullptr},
};

class ScriptObjectsRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        Test_MarkGlDriverStarted();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_folder = std::filesystem::temp_directory_path() / ("script_objects_run_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        m_info.functionCount = int32_t(std::size(kRows));
        m_info.table = kRows;
        CompiledCode_SetInfo(&m_info);
        g_seen.clear();
    }
    void TearDown() override
    {
        m_hooks.Restore();
        ResetRunState();
        g_DataFileSettings.optionFlag = false;
        JS_SetSemanticsOption(false);
        std::filesystem::remove_all(m_folder);
    }

    // With named, two sprites ("shared", "sOnly"), a sound "sOnly" and a
    // second room named "shared".
    std::string WriteGame(uint32_t infoFlags, bool named = false)
    {
        const std::vector<DataFileEvent> events = {{EV_CREATE, 0, 0}, {EV_STEP, 0, 1}};
        DataFileRoom room{.name = "rmOnly",
                          .instances = {{.x = 12, .y = 5, .object = 0, .id = 100001},
                                        {.x = 30, .y = 7, .object = 0, .id = 100002}}};
        std::vector<DataFileRoom> rooms = {room};
        if (named) rooms.push_back(DataFileRoom{.name = "shared"});
        const std::string path = (m_folder / "game.win").string();
        DataFileWriter w;
        w.Gen8({.gameName = "scriptObjects", .infoFlags = infoFlags})
            .Optn({})
            .Objt({DataFileObject{.name = "oShip", .events = events}})
            .Room(rooms)
            .Code({kRows[0].name, kRows[1].name})
            .Vari({.globalCount = 1, .instanceCount = 1})
            .Func({})
            .Strg()
            .Glob({})
            .Dken({});
        if (named) {
            w.Sond({{.name = "sOnly", .kind = 101, .fileName = "only.wav", .audioIndex = 0}})
                .Audo({DataFile_WaveImage16(1, 48000, std::vector<int16_t>(480, 0))});
        }
        if (!named) {
            EXPECT_TRUE(w.WriteFile(path));
            return path;
        }
        DataFileResources resources;
        resources.sprites = {{.name = "shared", .width = 1, .height = 1}, {.name = "sOnly", .width = 1, .height = 1}};
        const DataFileTextures textures;
        DataFile_AddResourceChunks(w, resources, textures);
        const std::vector<uint8_t> file = DataFile_FinishWithResources(w, textures, resources);
        FILE* out = std::fopen(path.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        if (out) {
            EXPECT_EQ(std::fwrite(file.data(), 1, file.size(), out), file.size());
            std::fclose(out);
        }
        return path;
    }

    int RunGame(const std::string& game)
    {
        std::vector<std::string> texts = {"game", "-game", game};
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        testing::internal::CaptureStdout();
        const int rc = Start_Run(int(argv.size()), argv.data());
        testing::internal::GetCapturedStdout();
        return rc;
    }

    std::filesystem::path m_folder;
    CompiledCodeInfo m_info;
    EngineHooksSnapshot m_hooks;
};

TEST_F(ScriptObjectsRunTest, InstancesReadAndWriteTheirBuiltInVariablesThroughSharedAccessors)
{
    ASSERT_EQ(RunGame(WriteGame(HEADER_INFO_SCRIPT_OBJECTS)), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    for (const Seen& seen : g_seen) {
        EXPECT_EQ(seen.readX, double(seen.instanceX)) << seen.id;
        EXPECT_EQ(seen.movedX, float(40 + seen.id % 10)) << seen.id;
        EXPECT_FALSE(seen.roomIsOwn) << seen.id;
        EXPECT_NE(seen.xAccessor, nullptr) << seen.id;
    }
    EXPECT_EQ(g_seen[0].readX, 12.0);
    EXPECT_EQ(g_seen[1].readX, 30.0);
    EXPECT_EQ(g_seen[0].xAccessor, g_seen[1].xAccessor);
}

TEST_F(ScriptObjectsRunTest, WithoutTheOptionInstancesHaveNoAccessors)
{
    ASSERT_EQ(RunGame(WriteGame(0)), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].xAccessor, nullptr);
    EXPECT_EQ(g_seen[0].readX, -1.0);
}

// The first game's shutdown frees its shared objects; the second game must
// make its own rather than use freed ones.
TEST_F(ScriptObjectsRunTest, ASecondGameInTheProcessMakesItsOwnSharedObjects)
{
    const std::string game = WriteGame(HEADER_INFO_SCRIPT_OBJECTS);
    ASSERT_EQ(RunGame(game), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_TRUE(g_seen[0].prototypesLive);
    ResetRunState();
    CompiledCode_SetInfo(&m_info);
    ASSERT_EQ(RunGame(game), 0);
    ASSERT_EQ(g_seen.size(), 4u);
    for (const Seen& seen : g_seen) {
        EXPECT_TRUE(seen.prototypesLive) << seen.id;
        EXPECT_TRUE(seen.arrayWorks) << seen.id;
        EXPECT_EQ(seen.readX, double(seen.instanceX)) << seen.id;
    }
}

// Names shared across kinds go to the later kind: rooms after sprites,
// sounds after sprites.
TEST_F(ScriptObjectsRunTest, ResourceMapsEveryNameToItsIndex)
{
    ASSERT_EQ(RunGame(WriteGame(HEADER_INFO_SCRIPT_OBJECTS, true)), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    ASSERT_TRUE(g_seen[0].hasResource);
    const std::vector<std::pair<std::string, double>> expected = {
        {"oShip", 0}, {"shared", 1}, {"sOnly", 0}, {"rmOnly", 0}, {"missing", -1}};
    EXPECT_EQ(g_seen[0].resources, expected);
}

TEST_F(ScriptObjectsRunTest, WithoutTheOptionThereIsNoResourceObject)
{
    ASSERT_EQ(RunGame(WriteGame(0, true)), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_FALSE(g_seen[0].hasResource);
}

} // namespace
} // namespace script_objects_run_test
