// End to end: a writer-built game with scripts (SCPT), a path (PATH), two
// objects and a room, run through Start_Run on the offscreen driver. The
// mover's Create runs a script by id with two arguments, makes a struct with
// `new` of a constructor script, starts an absolute closed path and raises
// user event 3; its Step records where the path has taken it and ends the
// game with exit code 3 after the last step. An unread EXTN chunk is
// reported once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/builtin_constants.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/compiled_code.h"
#include "engine/core/variable_names.h"
#include "engine/object/object_base.h"
#include "engine/run/start.h"
#include "engine/world/instance.h"
#include "tests/engine/run/compiled_call.h"
#include "tests/engine/run/game_run_fixture.h"
#include "tools/datafile/datafile_writer.h"

namespace scripts_run_test {
namespace {

constexpr int32_t kLastStep = 11;
constexpr float kPathSpeed = 5.0f;

#define SCRIPTS_RUN_BUILTINS(FN) \
    FN(script_execute, "script_execute") FN(new_object, "@@NewDKLObject@@") FN(path_start, "path_start") \
    FN(event_user, "event_user") FN(game_end, "game_end") FN(instance_number, "instance_number")
DKL_DECLARE_BUILTINS(SCRIPTS_RUN_BUILTINS)
DKL_DEFINE_BUILTINS(g_Builtins, SCRIPTS_RUN_BUILTINS)

// What the game's code saw.
struct Seen {
    int32_t scriptArgc = -1;
    int32_t argumentCountInside = -1;
    int32_t argumentCountBefore = -1;
    int32_t argumentCountAfter = -1;
    double sum = 0;
    std::string structClass;
    double structValue = 0;
    bool userEvent13 = false;
    int32_t moverCount = -1; // instance_number from the other object's Create
    std::vector<std::pair<float, float>> positions; // at each Step
    bool hasCleanupConstant = false;
    bool hasPspConstant = true;
};
Seen g_Seen;

double ArgumentCount(QXObjectBase* self)
{
    RValue value;
    Variable_GetBuiltIn(self, Variable_BuiltIn_Find("argument_count"), ARRAY_INDEX_NONE, &value);
    return value.val;
}

RValue Real(double value)
{
    RValue v;
    v.val = value;
    v.kind = VALUE_REAL;
    return v;
}

enum Row : int32_t { kMoverCreate, kMoverUser3, kMoverStep, kAdd, kPoint, kOtherCreate, kRowCount };

DKL_FUNCTION(dkl_Object_oMover_Create_0)
{
    CompiledFrame frame(__func__, self);
    g_Seen.argumentCountBefore = int32_t(ArgumentCount(self));
    const RValue sum = Call(self, g_FUNC_script_execute, {Real(FUNCTION_ID_SCRIPT_BASE + 0), Real(3), Real(4)});
    g_Seen.sum = sum.val;
    g_Seen.argumentCountAfter = int32_t(ArgumentCount(self));

    const RValue point = Call(self, g_FUNC_new_object, {Real(FUNCTION_ID_SCRIPT_BASE + 1)});
    if (point.Kind() == VALUE_OBJECT && point.pObj) {
        g_Seen.structClass = point.pObj->className ? point.pObj->className : "";
        const RValue* value = point.pObj->FindSlotByName("value");
        g_Seen.structValue = value ? value->val : -1;
    }
    Call(self, g_FUNC_path_start, {Real(0), Real(kPathSpeed), Real(0), Real(1)});
    Call(self, g_FUNC_event_user, {Real(3)});
    g_Seen.hasCleanupConstant = Code_Constant_Find("ev_cleanup") != nullptr;
    g_Seen.hasPspConstant = Code_Constant_Find("os_psp") != nullptr;
    return result;
}

DKL_FUNCTION(dkl_Object_oMover_Other_13)
{
    g_Seen.userEvent13 = true;
    return result;
}

DKL_FUNCTION(dkl_Object_oMover_Step_0)
{
    auto* mover = static_cast<CInstance*>(self);
    g_Seen.positions.emplace_back(mover->x, mover->y);
    if (int32_t(g_Seen.positions.size()) == kLastStep) Call(self, g_FUNC_game_end, {Real(3)});
    return result;
}

// add(a, b)
DKL_FUNCTION(dkl_Script_add)
{
    ScriptFrame frame(__func__, self, result);
    g_Seen.scriptArgc = argc;
    g_Seen.argumentCountInside = int32_t(ArgumentCount(self));
    RValue_SetReal(result, Argument(argc, args, 0).val + Argument(argc, args, 1).val);
    return result;
}

// function Point() constructor { value = 7; }
DKL_FUNCTION(dkl_Script_Point)
{
    ScriptFrame frame(__func__, self, result);
    self->AddReal("value", 7, 0);
    return result;
}

DKL_FUNCTION(dkl_Object_oOther_Create_0)
{
    g_Seen.moverCount = int32_t(Call(self, g_FUNC_instance_number, {Real(0)}).val);
    return result;
}

const CompiledFunctionEntry kRows[] = {
    {"dkl_Object_oMover_Create_0", dkl_Object_oMover_Create_0, nullptr},
    {"dkl_Object_oMover_Other_13", dkl_Object_oMover_Other_13, nullptr},
    {"dkl_Object_oMover_Step_0", dkl_Object_oMover_Step_0, nullptr},
    {"dkl_Script_add", dkl_Script_add, nullptr},
    {"dkl_Script_Point", dkl_Script_Point, nullptr},
    {"dkl_Object_oOther_Create_0", dkl_Object_oOther_Create_0, nullptr},
};
static_assert(std::size(kRows) == kRowCount);

class ScriptsRunTest : public GameRunFixture {
protected:
    void SetUp() override
    {
        StartGame("scripts_run_test_", kRows, kRowCount, g_Builtins);
        g_Seen = Seen();
    }

    std::string WriteGame()
    {
        std::vector<std::string> names;
        for (const CompiledFunctionEntry& row : kRows) names.emplace_back(row.name);
        std::vector<std::string> functions;
        for (FunctionRecord* const* f = g_Builtins; *f; ++f) functions.emplace_back((*f)->name);
        DataFileObject mover{.name = "oMover",
                             .events = {{EV_CREATE, 0, kMoverCreate}, {EV_OTHER, 13, kMoverUser3},
                                        {EV_STEP, 0, kMoverStep}}};
        DataFileObject other{.name = "oOther", .events = {{EV_CREATE, 0, kOtherCreate}}};
        DataFileRoom room{.name = "rmPath", .width = 400, .height = 300,
                          .instances = {{.x = 10, .y = 10, .object = 0}, {.x = 50, .y = 50, .object = 1}}};
        DataFilePath path{.name = "pTriangle", .kind = 0, .closed = true, .precision = 4,
                          .points = {{100, 100, 100}, {200, 100, 100}, {200, 200, 100}}};
        const std::string file = (m_folder / "game.win").string();
        DataFileWriter w;
        w.Gen8({.gameName = "scriptsRun"})
            .Optn({})
            .Path({path})
            .Scpt({{.name = "add", .codeIndex = kAdd}, {.name = "Point", .codeIndex = kPoint, .constructor = true}})
            .Raw("EXTN", {0, 0, 0, 0})
            .Objt({mover, other})
            .Room({room})
            .Code(names)
            .Vari({.globalCount = 1, .instanceCount = 1})
            .Func({.names = functions})
            .Strg()
            .Glob({})
            .Dken({});
        EXPECT_TRUE(w.WriteFile(file));
        return file;
    }

};

TEST_F(ScriptsRunTest, CreateRunsScriptsBuildsAStructAndFollowsThePathUntilGameEnd)
{
    const std::string game = WriteGame();
    std::vector<std::string> texts = {"game", "-game", game};
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int rc = Start_Run(int(argv.size()), argv.data());
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    EXPECT_EQ(rc, 3) << out;
    EXPECT_EQ(g_Seen.scriptArgc, 2);
    EXPECT_EQ(g_Seen.argumentCountInside, 2);
    EXPECT_EQ(g_Seen.argumentCountAfter, g_Seen.argumentCountBefore);
    EXPECT_EQ(g_Seen.sum, 7);
    EXPECT_EQ(g_Seen.structClass, "Point");
    EXPECT_EQ(g_Seen.structValue, 7);
    EXPECT_TRUE(g_Seen.userEvent13);
    EXPECT_EQ(g_Seen.moverCount, 1);
    EXPECT_TRUE(g_Seen.hasCleanupConstant) << "a major-2 game's table";
    EXPECT_FALSE(g_Seen.hasPspConstant);

    // Absolute: placed at A, then 5 pixels along A -> B per step; the first
    // Step comes before the first move.
    ASSERT_EQ(g_Seen.positions.size(), size_t(kLastStep));
    for (size_t i = 0; i < g_Seen.positions.size(); ++i) {
        EXPECT_FLOAT_EQ(g_Seen.positions[i].first, 100 + kPathSpeed * float(i)) << "step " << i + 1;
        EXPECT_FLOAT_EQ(g_Seen.positions[i].second, 100) << "step " << i + 1;
    }

    size_t fontLines = 0;
    for (size_t at = out.find("Chunk EXTN has no reader yet, skipped\n"); at != std::string::npos;
         at = out.find("Chunk EXTN has no reader yet, skipped\n", at + 1)) {
        ++fontLines;
    }
    EXPECT_EQ(fontLines, 1u);
}

} // namespace
} // namespace scripts_run_test
