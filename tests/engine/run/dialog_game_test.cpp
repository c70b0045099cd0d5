// End to end without a display (offscreen video): a writer-built game whose
// Create event adds a highscore, sets the window caption and asks a question
// through show_question_async; its Async Dialog event records the event's map and
// its Step event ends the game once the answer came. The save area is the
// XDG data folder of a temporary root; a second run reads the highscore
// table back from "hiscore.dat".
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/conversions.h"
#include "engine/core/function_table.h"
#include "engine/ds/ds_map.h"
#include "engine/ds/ds_tables.h"
#include "engine/runtime/room_change.h"
#include "engine/runtime/runtime_variables.h"
#include "tests/engine/run/engine_hooks_snapshot.h"
#include "tests/engine/run/run_game_file.h"
#include "tests/gl_leak_check.h"
#include "tests/platform/system/scoped_env.h"
#include "tools/datafile/datafile_writer.h"

namespace dialog_game_test {
namespace {

struct Seen {
    std::string firstName;    // highscore_name(1) at the start of the run
    double questionId = -1;   // what show_question_async answered
    std::string caption;      // window_get_caption after the set
    std::map<std::string, std::string> event; // the dialog event's map, as texts
    int32_t events = 0;
    int32_t steps = 0;
};
Seen g_Seen;

RValue CallByName(const char* name, std::vector<RValue> args = {})
{
    RValue result{};
    int32_t index = -1;
    if (!Function_FindByName(name, &index)) {
        ADD_FAILURE() << name << " is not registered";
        return result;
    }
    g_FunctionTable.entries[index].routine(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    for (RValue& arg : args) RValue_Release(&arg);
    return result;
}

RValue Text(const char* text)
{
    RValue v{};
    RValue_SetString(&v, text);
    return v;
}

RValue Number(double n)
{
    RValue v{};
    RValue_SetReal(&v, n);
    return v;
}

std::string AsText(const RValue& v)
{
    if (v.Kind() == VALUE_STRING) return RValue_GetString(v) ? RValue_GetString(v) : "";
    if (v.Kind() == VALUE_REAL) return std::to_string(v.val);
    return "<kind " + std::to_string(v.Kind()) + ">";
}

DKL_FUNCTION(DialogGame_Create)
{
    g_Seen.firstName = AsText(CallByName("highscore_name", {Number(1)}));
    CallByName("highscore_add", {Text("pilot"), Number(4200)});
    CallByName("window_set_caption", {Text("Dialog game")});
    g_Seen.caption = AsText(CallByName("window_get_caption"));
    g_Seen.questionId = CallByName("show_question_async", {Text("Continue?")}).val;
    return result;
}

DKL_FUNCTION(DialogGame_Step)
{
    if (++g_Seen.steps >= 30 || g_Seen.events > 0) Command_GameEnd();
    return result;
}

DKL_FUNCTION(DialogGame_Dialog)
{
    ++g_Seen.events;
    if (const CDS_Map* map = DS_GetMap(g_AsyncLoadMap)) {
        for (const CDS_MapPair* p = map->FindFirst(); p; p = map->FindNext(p->key)) {
            g_Seen.event[AsText(p->key)] = AsText(p->value);
        }
    }
    return result;
}

const CompiledFunctionEntry kRows[] = {
    {"dkl_DialogGame_Create", DialogGame_Create, nullptr},
    {"dkl_DialogGame_Step", DialogGame_Step, nullptr},
    {"dkl_DialogGame_Dialog", DialogGame_Dialog, nullptr},
};

class DialogGameTest : public testing::Test {
protected:
    void SetUp() override
    {
        Test_MarkGlDriverStarted();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        root = std::filesystem::temp_directory_path() / ("dialog_game_test_" + std::to_string(getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "game");
        m_xdg.emplace("XDG_DATA_HOME", (root / "xdg").c_str());
        m_info.functionCount = int32_t(std::size(kRows));
        m_info.table = kRows;
        CompiledCode_SetInfo(&m_info);
    }
    void TearDown() override
    {
        m_hooks.Restore();
        ResetRunState();
        m_xdg.reset();
        std::filesystem::remove_all(root);
    }

    int Run(std::string* printed)
    {
        g_Seen = Seen{};
        const std::string path = (root / "game" / "game.win").string();
        DataFileWriter w;
        w.Gen8({.gameName = "dialogGame"})
            .Objt({DataFileObject{.name = "oAsk", .events = {{EV_CREATE, 0, 0}, {EV_STEP, 0, 1}, {EV_OTHER, 63, 2}}}})
            .Room({DataFileRoom{.name = "rmAsk", .instances = {{.object = 0, .id = 100001}}}})
            .Code({"dkl_DialogGame_Create", "dkl_DialogGame_Step", "dkl_DialogGame_Dialog"})
            .Vari({.globalCount = 1, .instanceCount = 1})
            .Func({})
            .Strg()
            .Glob({})
            .Dken({});
        EXPECT_TRUE(w.WriteFile(path));
        return RunGameFile(path, {}, printed);
    }

    std::filesystem::path root;

private:
    CompiledCodeInfo m_info;
    EngineHooksSnapshot m_hooks;
    std::optional<ScopedEnv> m_xdg;
};

TEST_F(DialogGameTest, TheQuestionIsAnsweredNoAndTheTableSurvivesTheRestart)
{
    std::string printed;
    ASSERT_EQ(Run(&printed), 0) << printed;
    EXPECT_EQ(g_Seen.firstName, "<nobody>");
    EXPECT_EQ(g_Seen.caption, "Dialog game");
    ASSERT_EQ(g_Seen.events, 1) << printed;
    EXPECT_EQ(g_Seen.event["id"], std::to_string(g_Seen.questionId));
    EXPECT_EQ(g_Seen.event["result"], "");
    EXPECT_EQ(g_Seen.event["value"], std::to_string(0.0));
    EXPECT_EQ(g_Seen.event["status"], std::to_string(0.0));
    EXPECT_NE(printed.find("Finished dialog - IDCANCEL\n"), std::string::npos) << printed;
    EXPECT_TRUE(std::filesystem::exists(root / "xdg" / "dialogGame" / "hiscore.dat"));

    ASSERT_EQ(Run(&printed), 0) << printed;
    EXPECT_EQ(g_Seen.firstName, "pilot");
}

} // namespace
} // namespace dialog_game_test
