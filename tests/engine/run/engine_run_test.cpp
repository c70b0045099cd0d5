// End to end: a writer-built game run through Start_Run with every module
// installed by start-up (no -headless: with the game window and device): the
// first room's start order, the step phases of each frame, a room_goto during
// the first room's Create, game end from a Step event and a restart that keeps
// the globals. Each compiled row records its name and self; the game ends itself
// from its Step event, so no run can loop for ever.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine_hooks.h"
#include "engine/run/engine_modules.h"
#include "engine/core/function_table.h"
#include "engine/core/compiled_code.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/core/global_scope.h"
#include "engine/world/instance_variables.h"
#include "engine/graphics/camera_manager.h"
#include "engine/world/instance.h"
#include "engine/run/command_line.h"
#include "engine/run/frame_loop.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"
#include "engine/run/start.h"
#include "engine/runtime/step.h"
#include "engine/world/instance_commands.h"
#include "engine/runtime/room_change.h"
#include "engine/runtime/room_switch.h"
#include "engine/world/room.h"
#include "tests/gl_leak_check.h"
#include "tools/datafile/datafile_writer.h"
#include "tests/engine/run/engine_hooks_snapshot.h"

namespace engine_run_test {
namespace {

enum Row : int32_t {
    kPreCreate, kCreate, kGameStart, kRoomStart, kPreCreateCode, kCreationCode, kRoomCode,
    kBeginStep, kStep, kEndStep, kRoomEnd, kGameEnd, kRowCount
};
constexpr const char* kRowNames[kRowCount] = {
    "PreCreate", "Create", "GameStart", "RoomStart", "pre-create code", "creation code", "room code",
    "BeginStep", "Step", "EndStep", "RoomEnd", "GameEnd",
};
constexpr int32_t I1 = 100001, I2 = 100002, I3 = 100003, I4 = 100004;

std::vector<std::string>& Recorded()
{
    static std::vector<std::string> recorded;
    return recorded;
}

// What the rows do besides recording (per test).
using RowAction = void (*)(CInstance* self, int32_t row);
RowAction g_Action = nullptr;

template <int R>
DKL_FUNCTION(EngineRow)
{
    CInstance* instance = self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
    std::string entry = kRowNames[R];
    if (instance && instance->id > 0) entry += " " + std::to_string(instance->id);
    Recorded().push_back(entry);
    if (g_Action) g_Action(instance, R);
    return result;
}

const CompiledFunctionEntry kRows[] = {
    {"dkl_Engine_Row0", EngineRow<0>, nullptr},   {"dkl_Engine_Row1", EngineRow<1>, nullptr},
    {"dkl_Engine_Row2", EngineRow<2>, nullptr},   {"dkl_Engine_Row3", EngineRow<3>, nullptr},
    {"dkl_Engine_Row4", EngineRow<4>, nullptr},   {"dkl_Engine_Row5", EngineRow<5>, nullptr},
    {"dkl_Engine_Row6", EngineRow<6>, nullptr},   {"dkl_Engine_Row7", EngineRow<7>, nullptr},
    {"dkl_Engine_Row8", EngineRow<8>, nullptr},   {"dkl_Engine_Row9", EngineRow<9>, nullptr},
    {"dkl_Engine_Row10", EngineRow<10>, nullptr}, {"dkl_Engine_Row11", EngineRow<11>, nullptr},
};
static_assert(std::size(kRows) == kRowCount);

// Steps seen by the first instance's Step event; the game ends after 3.
int32_t g_Steps = 0;
void EndAfterThreeSteps(CInstance* self, int32_t row)
{
    if (row == kStep && self && self->id == I1 && ++g_Steps == 3) Command_GameEnd();
}

class EngineRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Runs without -headless open the game's window and GL device.
        Test_MarkGlDriverStarted();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        folder = std::filesystem::temp_directory_path() / ("engine_run_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        m_info.functionCount = kRowCount;
        m_info.table = kRows;
        CompiledCode_SetInfo(&m_info);
        Recorded().clear();
        g_Action = EndAfterThreeSteps;
        g_Steps = 0;
        m_hooks = EngineHooksSnapshot();
    }
    void TearDown() override
    {
        m_hooks.Restore();
        ResetRunState();
        g_Action = nullptr;
        std::filesystem::remove_all(folder);
    }

    // oA (0) has every recorded event; oB (1) only Create and the steps.
    // Room 0: I1 (oA, pre-create code, creation code), I2 (oB), I3 (oA) and
    // room creation code; room 1: I4 (oB).
    std::string WriteGame()
    {
        const std::vector<DataFileEvent> all = {
            {EV_PRE_CREATE, 0, kPreCreate}, {EV_CREATE, 0, kCreate},   {EV_OTHER, 2, kGameStart},
            {EV_OTHER, 4, kRoomStart},      {EV_STEP, 1, kBeginStep},  {EV_STEP, 0, kStep},
            {EV_STEP, 2, kEndStep},         {EV_OTHER, 5, kRoomEnd},   {EV_OTHER, 3, kGameEnd},
        };
        const std::vector<DataFileEvent> few = {
            {EV_CREATE, 0, kCreate}, {EV_STEP, 1, kBeginStep}, {EV_STEP, 0, kStep}, {EV_STEP, 2, kEndStep}};
        DataFileRoom first{.name = "rmFirst", .creationCode = kRoomCode,
                           .instances = {{.object = 0, .id = I1, .creationCode = kCreationCode,
                                          .preCreateCode = kPreCreateCode},
                                         {.object = 1, .id = I2},
                                         {.object = 0, .id = I3}}};
        DataFileRoom second{.name = "rmSecond", .instances = {{.object = 1, .id = I4}}};
        std::vector<std::string> names;
        for (const CompiledFunctionEntry& row : kRows) names.emplace_back(row.name);
        const std::string path = (folder / "game.win").string();
        DataFileWriter w;
        w.Gen8({.gameName = "engineRun"})
            .Optn({})
            .Objt({DataFileObject{.name = "oA", .events = all}, DataFileObject{.name = "oB", .events = few}})
            .Room({first, second})
            .Code(names)
            .Vari({.globalCount = 1, .instanceCount = 1})
            .Func({})
            .Strg()
            .Glob({})
            .Dken({});
        EXPECT_TRUE(w.WriteFile(path));
        return path;
    }

    int RunGame(const std::string& game, std::string* out = nullptr)
    {
        std::vector<std::string> texts = {"game", "-game", game};
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        testing::internal::CaptureStdout();
        const int rc = Start_Run(int(argv.size()), argv.data());
        const std::string printed = testing::internal::GetCapturedStdout();
        if (out) *out = printed;
        return rc;
    }

    std::filesystem::path folder;
    CompiledCodeInfo m_info;

private:
    EngineHooksSnapshot m_hooks;
};

const std::vector<std::string> kFirstRoomStart = {
    "PreCreate 100001", "pre-create code 100001", "Create 100001", "creation code 100001",
    "Create 100002",
    "PreCreate 100003", "Create 100003",
    "GameStart 100001", "GameStart 100003",
    "room code",
    "RoomStart 100001", "RoomStart 100003",
};
// One frame's step phases: each phase over the objects in index order.
const std::vector<std::string> kFrame = {
    "BeginStep 100001", "BeginStep 100003", "BeginStep 100002",
    "Step 100001",      "Step 100003",      "Step 100002",
    "EndStep 100001",   "EndStep 100003",   "EndStep 100002",
};
// The third frame: game end from I1's Step stops the step there.
const std::vector<std::string> kLastFrame = {
    "BeginStep 100001", "BeginStep 100003", "BeginStep 100002", "Step 100001",
};
const std::vector<std::string> kGameEnding = {
    "RoomEnd 100001", "RoomEnd 100003", "GameEnd 100001", "GameEnd 100003",
};

std::vector<std::string> Concat(std::initializer_list<const std::vector<std::string>*> parts)
{
    std::vector<std::string> all;
    for (const std::vector<std::string>* part : parts) all.insert(all.end(), part->begin(), part->end());
    return all;
}

TEST_F(EngineRunTest, FirstRoomStartsThenThreeFramesOfStepPhasesThenGameEndExitsWithZero)
{
    std::string out;
    EXPECT_EQ(RunGame(WriteGame(), &out), 0) << out;
    EXPECT_EQ(Recorded(), Concat({&kFirstRoomStart, &kFrame, &kFrame, &kLastFrame, &kGameEnding}));
    EXPECT_NE(out.find("Entering main loop."), std::string::npos);
    EXPECT_FALSE(g_RunState.running);
    EXPECT_EQ(g_RunRoom, nullptr);
}

// Start-up registers every built-in group once: while the game runs, no
// name stands twice in the table.
TEST_F(EngineRunTest, StartUpRegistersEveryBuiltinOnce)
{
    static std::vector<std::string> twice;
    static std::set<std::string> names;
    twice.clear();
    names.clear();
    g_Action = [](CInstance* self, int32_t row) {
        if (names.empty()) {
            for (int32_t i = 0; i < g_FunctionTable.count; ++i) {
                const char* name = g_FunctionTable.entries[i].name;
                if (name && !names.insert(name).second) twice.push_back(name);
            }
        }
        EndAfterThreeSteps(self, row);
    };
    EXPECT_EQ(RunGame(WriteGame()), 0);
    EXPECT_EQ(twice, std::vector<std::string>{});
    for (const char* name :
         {"array_sort", "string_copy", "surface_create", "collision_rectangle", "gc_collect", "tilemap_get",
          "layer_get_id", "layer_background_sprite", "draw_tilemap"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

// Once the game runs, every engine hook is installed but those whose owner
// is a module not built yet.
TEST_F(EngineRunTest, AfterStartUpOnlyHooksOfModulesNotBuiltAreUnset)
{
    static std::vector<HookState> unset;
    static bool seen;
    unset.clear();
    seen = false;
    g_Action = [](CInstance* self, int32_t row) {
        if (!seen) unset = EngineHooks_Unset();
        seen = true;
        EndAfterThreeSteps(self, row);
    };
    EXPECT_EQ(RunGame(WriteGame()), 0);
    ASSERT_TRUE(seen);
    for (const HookState& hook : unset) {
        EXPECT_TRUE(EngineModules_IsNotBuilt(hook.owner.c_str())) << hook.name << " of " << hook.owner;
    }
    EXPECT_LT(unset.size(), EngineHooks_All().size());
}

TEST_F(EngineRunTest, RoomGotoInTheFirstCreateFinishesTheRoomStartAndSwitchesBeforeTheFirstStep)
{
    g_Action = [](CInstance* self, int32_t row) {
        if (row == kCreate && self && self->id == I1) Room_RequestChange(1);
        if (row == kStep && self && self->id == I4 && ++g_Steps == 3) Command_GameEnd();
    };
    EXPECT_EQ(RunGame(WriteGame()), 0);
    const std::vector<std::string> switched = {
        "RoomEnd 100001", "RoomEnd 100003", "Create 100004",
    };
    const std::vector<std::string> frame = {"BeginStep 100004", "Step 100004", "EndStep 100004"};
    const std::vector<std::string> last = {"BeginStep 100004", "Step 100004"};
    EXPECT_EQ(Recorded(), Concat({&kFirstRoomStart, &switched, &frame, &frame, &last}));
}

TEST_F(EngineRunTest, RestartRunsTheGameAgainAndKeepsTheGlobals)
{
    // Game Start of I1 counts the starts in global 0; the first Step of the
    // first game asks for a restart.
    static std::vector<double> counts;
    counts.clear();
    g_Action = [](CInstance* self, int32_t row) {
        if (!self || self->id != I1) return;
        if (row == kGameStart) {
            RValue count;
            Variable_Global_Get(VARIABLE_USER_BASE, ARRAY_INDEX_NONE, &count, false, false);
            RValue next(count.Kind() == VALUE_REAL ? count.val + 1 : 1.0);
            Variable_Global_Set(VARIABLE_USER_BASE, ARRAY_INDEX_NONE, &next);
            counts.push_back(next.val);
        }
        if (row == kStep && ++g_Steps == 1) Command_GameRestart();
        if (row == kStep && g_Steps == 3) Command_GameEnd();
    };
    EXPECT_EQ(RunGame(WriteGame()), 0);
    EXPECT_EQ(counts, (std::vector<double>{1, 2}));
    // The restart ended the first game (Room End, Game End) and started the
    // first room again from its template.
    const std::vector<std::string> firstFrame = {
        "BeginStep 100001", "BeginStep 100003", "BeginStep 100002", "Step 100001",
    };
    EXPECT_EQ(Recorded(), Concat({&kFirstRoomStart, &firstFrame, &kGameEnding, &kFirstRoomStart, &kFrame,
                                  &kLastFrame, &kGameEnding}));
}

TEST_F(EngineRunTest, HeadlessRunsNoFrame)
{
    std::vector<std::string> texts = {"game", "-headless", "-game", WriteGame()};
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    testing::internal::CaptureStdout();
    const int rc = Start_Run(int(argv.size()), argv.data());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Recorded(), kFirstRoomStart);
}

} // namespace
} // namespace engine_run_test
