#include "engine/run/start.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/compiled_code.h"
#include "engine/core/function_table.h"
#include "engine/core/timing.h"
#include "engine/run/command_line.h"
#include "engine/runtime/room_change.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"
#include "engine/object/object_table.h"
#include "engine/world/instance_commands.h"
#include "engine/world/room.h"
#include "tests/gl_leak_check.h"
#include "tools/datafile/datafile_writer.h"
#include "tests/engine/run/engine_hooks_snapshot.h"

namespace start_test {

std::vector<int> g_Ran; // rows in the order they ran
int g_MarginAtRowA = -1; // the sleep margin while row 0 ran

DKL_FUNCTION(dkl_GlobalScript_a)
{
    g_Ran.push_back(0);
    g_MarginAtRowA = Timing_GetSleepMargin();
    return result;
}
DKL_FUNCTION(dkl_GlobalScript_b) { g_Ran.push_back(1); return result; }
DKL_FUNCTION(dkl_GlobalScript_c) { g_Ran.push_back(2); return result; }
// The room's creation code: the game ends as soon as its room has started.
DKL_FUNCTION(dkl_Room_rmStart_Create)
{
    Command_GameEnd();
    return result;
}
constexpr int32_t kEndingRoomCode = 3;

#define START_ROWS(ROW) ROW(dkl_GlobalScript_a) ROW(dkl_GlobalScript_b) ROW(dkl_GlobalScript_c) \
    ROW(dkl_Room_rmStart_Create)
DKL_DEFINE_ROWS(g_StartRows, START_ROWS)
#define START_VARIABLES(VAR) VAR(score, "score_user")
#define START_BOUND(VAR)
DKL_DECLARE_VARIABLES(START_VARIABLES, START_BOUND)
DKL_DEFINE_VARIABLES(g_StartVariables, START_VARIABLES, START_BOUND)
#define START_BUILTINS(FN) FN(twice, "start_test_twice")
DKL_DEFINE_BUILTINS(g_StartBuiltins, START_BUILTINS)

void Twice(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}
void RegisterBuiltins()
{
    Function_Add("start_test_twice", Twice, 1, false);
}

std::vector<std::string> RowNames()
{
    std::vector<std::string> names;
    for (const CompiledFunctionEntry& row : g_StartRows) names.emplace_back(row.name);
    return names;
}

// Runs Start_Run with args after the program name; out and err receive
// what it printed.
int RunGame(const std::vector<std::string>& args, std::string* out = nullptr, std::string* err = nullptr)
{
    std::vector<std::string> texts = {"game"};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int rc = Start_Run(int(argv.size()), argv.data());
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    if (out) *out = printed;
    if (err) *err = errors;
    return rc;
}

int RunHeadless(const std::string& game)
{
    std::vector<std::string> texts = {"game", "-headless", "-game", game};
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    return Start_Run(int(argv.size()), argv.data());
}

// Index of the first line at or after from that begins with text, or npos.
size_t FindLine(const std::vector<std::string>& lines, const std::string& text, size_t from)
{
    for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i].rfind(text, 0) == 0) return i;
    }
    return std::string::npos;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

class StartTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Runs without -headless open the game's window and GL device.
        Test_MarkGlDriverStarted();
        folder = std::filesystem::temp_directory_path() / ("start_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        info = CompiledCode_MakeInfo(g_StartRows, DKL_USER_VARIABLE_COUNT, g_StartVariables, g_StartBuiltins);
        CompiledCode_SetInfo(&info);
        InitDKLFunctions_AddGroup(DKLFunctionGroup::Math, RegisterBuiltins);
        g_Ran.clear();
        // Runs install every module's hooks; later tests expect their own.
        saved = EngineHooksSnapshot();
    }
    void TearDown() override
    {
        Start_TestFailPrepareStep(PrepareStep::Count);
        Start_TestFailGraphics(false);
        saved.Restore();
        CompiledCode_SetInfo(nullptr);
        InitDKLFunctions_TestReset();
        Chunk_TestResetRegistrations();
        g_CommandLine = CommandLineSettings{};
        std::filesystem::remove_all(folder);
    }

    // A game whose GLOB list is glob and whose FUNC names functions.
    std::string WriteGame(const std::string& name, const std::vector<int32_t>& glob,
                          const std::vector<std::string>& functions = {"start_test_twice"})
    {
        const std::string path = (folder / name).string();
        DataFileWriter w;
        w.Gen8({.gameName = "startTest"})
            .Room({{.name = "rmStart", .creationCode = kEndingRoomCode}})
            .Code(RowNames())
            .Vari({.globalCount = 1, .instanceCount = 1})
            .Func({.names = functions})
            .Strg()
            .Glob(glob)
            .Dken({});
        EXPECT_TRUE(w.WriteFile(path));
        return path;
    }

    std::filesystem::path folder;
    CompiledCodeInfo info;
    EngineHooksSnapshot saved;
};

} // namespace start_test

using namespace start_test;

TEST(Start, MissingGameFileFailsWithExitCodeOne)
{
    struct Case {
        const char* label;
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {"no display", {"-game", "/nonexistent/data.win"},
         "Unable to find game!!: /nonexistent/data.win (No such file or directory)\n"},
        {"headless", {"-headless", "-game", "/nonexistent/data.win"},
         "Unable to find game!!: /nonexistent/data.win (No such file or directory)\n"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(RunGame(c.args, &out, &err), 1) << c.label;
        EXPECT_EQ(err, c.message) << c.label;
        EXPECT_NE(out.find("FAILED to load File /nonexistent/data.win\n"), std::string::npos) << c.label;
        EXPECT_EQ(out.find("Get Resolution"), std::string::npos) << c.label;
    }
    g_CommandLine = CommandLineSettings{};
}

TEST_F(StartTest, AHeadlessRunLeavesNoScriptObjectsForTheNext)
{
    // The exit's collection also runs headless: a game run again in the
    // process (a restart, a fuzz input) would otherwise keep every built-in
    // prototype and global of the runs before it.
    const std::string game = WriteGame("data.win", {2, 0, 1});
    std::string out;
    ASSERT_EQ(RunGame({"-game", game, "-headless"}, &out), 0) << out;
    const int32_t liveAfterFirst = GC_GetObjectTable()->liveCount;
    ASSERT_EQ(RunGame({"-game", game, "-headless"}, &out), 0) << out;
    EXPECT_EQ(GC_GetObjectTable()->liveCount, liveAfterFirst);
}

TEST_F(StartTest, LogsEveryStepInOrderAndRunsStartupCodeOnce)
{
    const std::string game = WriteGame("data.win", {2, 0, 1});
    std::string out;
    ASSERT_EQ(RunGame({"-game", game, "-headless"}, &out), 0) << out;

    const std::vector<std::string> lines = Lines(out);
    const char* expected[] = {
        "Create Error Form", "RunnerLoadGame: ", "Reading File ", "IFF wad found", "Get Resolution",
        "Get Header Information", "InitDKLFunctions", "Code_Load()", "VARI_Load()", "got 1 global variables",
        "Create Window", "Init Graphics", "IO Init", "Process Messages", "Splash!", "Start Frame",
        "Part Create Textures", "Debug Init Remote Interface", "VM Init", "Create Load Form", "Do The Work",
        "LoadGameData()", "initialise everything!", "Process Chunk: GEN8", "Process Chunk: FUNC", "PrepareGame()",
        "Extension_Prepare() ", "Code_Constant_Prepare() ", "Script_Prepare() ", "TimeLine_Prepare() ",
        "Object_Prepare() ", "Room_Prepare() ", "InitGraphics() ", "Finished PrepareGame() ", "Run_Start",
        "Entering main loop.",
    };
    size_t at = 0;
    for (const char* line : expected) {
        const size_t found = FindLine(lines, line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << out;
        at = found + 1;
    }
    EXPECT_EQ(g_Ran, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(g_StartRows[0].name, std::string("dkl_GlobalScript_a"));
    EXPECT_EQ(g_VARREC_score.id, 100000);
}

// A name that resolves to nothing is a refused file, not a runtime error:
// one report naming the file and the chunk, the normal shutdown, exit code 1.
TEST_F(StartTest, UnknownFunctionNameRefusesTheFileAndShutsDown)
{
    const std::string game = WriteGame("data.win", {}, {"start_test_twice", "no_such_function"});
    std::string out, err;
    EXPECT_EQ(RunGame({"-game", game, "-headless"}, &out, &err), 1) << out;
    const std::string report = "Bad game file: " + game + ": chunk FUNC: Unable to find function no_such_function";
    EXPECT_EQ(err.rfind(report, 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    EXPECT_EQ(out.find("Run_Start"), std::string::npos) << out;
    // The run went down in order: the timer period is released last.
    EXPECT_NE(out.find("Unsetting previous scheduler resolution of 1\n"), std::string::npos) << out;
    EXPECT_EQ(GameFile_Size(), 0u);
}

// Game data built into the program (the descriptor's) is run instead of a
// file, under the program's own path; a -game file is then not read.
TEST_F(StartTest, GameDataBuiltIntoTheProgramIsRunInsteadOfAFile)
{
    const std::string file = WriteGame("data.win", {2});
    const std::vector<uint8_t> bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    info.gameData = bytes.data();
    info.gameDataSize = uint32_t(bytes.size());
    std::string out, err;
    EXPECT_EQ(RunGame({"-headless", "-game", "/nonexistent/data.win"}, &out, &err), 0) << out << err;
    EXPECT_NE(out.find("Loaded File " + GetExecutablePath() + "("), std::string::npos) << out;
    EXPECT_EQ(g_Ran, std::vector<int>{2});

    // Built-in data that is no game is refused like a file.
    std::vector<uint8_t> broken = bytes;
    std::memcpy(broken.data(), "FROM", 4);
    info.gameData = broken.data();
    EXPECT_EQ(RunGame({"-headless"}, &out, &err), 1);
    EXPECT_EQ(err, "Bad game file: " + GetExecutablePath() + ": it does not begin with FORM: not a game data file\n");
    info.gameData = nullptr;
    info.gameDataSize = 0;
}

TEST_F(StartTest, ExitRunsTheNextGameInTheSameProcess)
{
    const std::string first = WriteGame("first.win", {0});
    const std::string second = WriteGame("second game.win", {1, 2});
    std::string out;
    ASSERT_EQ(RunGame({"-game", first, "-exit", second}, &out), 0) << out;

    const std::vector<std::string> lines = Lines(out);
    const size_t firstRun = FindLine(lines, "RunnerLoadGame: " + first, 0);
    ASSERT_NE(firstRun, std::string::npos) << out;
    const size_t secondRun = FindLine(lines, "RunnerLoadGame: " + second, firstRun);
    ASSERT_NE(secondRun, std::string::npos) << out;
    EXPECT_EQ(FindLine(lines, "RunnerLoadGame: ", secondRun + 1), std::string::npos) << "a third run";
    EXPECT_EQ(g_Ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(g_RunState.commandLine, "-game \"" + second + "\"");
}

TEST_F(StartTest, SchedulerResolutionLowersTheSleepMarginForTheRun)
{
    g_MarginAtRowA = -1;
    const std::string game = WriteGame("data.win", {0});
    std::string out;
    ASSERT_EQ(RunGame({"-game", game, "-sleepmargin", "4"}, &out), 0) << out;
    EXPECT_EQ(g_MarginAtRowA, 1) << "the game's start-up code runs with the lowered margin";
    EXPECT_EQ(Timing_GetSleepMargin(), 4); // restored when the resolution is released
    EXPECT_NE(out.find("Setting scheduler resolution to 1\n"), std::string::npos);
    EXPECT_NE(out.find("Unsetting previous scheduler resolution of 1\n"), std::string::npos);
    EXPECT_EQ(Timing_GetSchedulerResolution(), -1);
    Timing_SetSleepMargin(10);
}

TEST_F(StartTest, FailingStepsStopTheRun)
{
    struct Case {
        const char* label;
        PrepareStep step;
        int exitCode;
        const char* message; // on standard error
    };
    const Case cases[] = {
        {"objects", PrepareStep::Objects, 1, "Failed to compile the actions in the objects.\n"},
        {"sequences", PrepareStep::Sequences, 1, "Failed to prepare Sequences\n"},
        {"rooms cannot fail", PrepareStep::Rooms, 0, ""},
    };
    const std::string game = WriteGame("data.win", {});
    for (const Case& c : cases) {
        Start_TestFailPrepareStep(c.step);
        std::string out, err;
        EXPECT_EQ(RunGame({"-game", game}, &out, &err), c.exitCode) << c.label;
        EXPECT_EQ(err, c.message) << c.label;
        EXPECT_EQ(out.find("Run_Start") == std::string::npos, c.exitCode == 1) << c.label;
    }
    Start_TestFailPrepareStep(PrepareStep::Count);
    // Graphics that cannot start: no game, a normal shutdown, and a failure
    // with its reason, not a success.
    Start_TestFailGraphics(true);
    std::string out, err;
    EXPECT_EQ(RunGame({"-game", game}, &out, &err), 1);
    EXPECT_EQ(err, "Failed to start graphics: the graphics device did not start (test)\n");
    EXPECT_EQ(out.find("IO Init"), std::string::npos);
}

// Valid option constants join the table; an invalid one stops the start-up
// after its message box (standard error without a display).
TEST_F(StartTest, OptionConstantsJoinTheTableOrStopTheStartUp)
{
    const auto write = [this](int32_t major, std::vector<std::pair<std::string, std::string>> constants) {
        const std::string path = (folder / "constants.win").string();
        DataFileWriter w;
        w.Gen8({.gameName = "startTest", .majorVersion = major})
            .Optn({.constants = std::move(constants)})
            .Room({{.name = "rmStart", .creationCode = kEndingRoomCode}})
            .Code(RowNames())
            .Vari({.globalCount = 1, .instanceCount = 1})
            .Func({.names = {"start_test_twice"}})
            .Strg()
            .Glob({})
            .Dken({});
        EXPECT_TRUE(w.WriteFile(path));
        return path;
    };
    std::string out, err;
    ASSERT_EQ(RunGame({"-game", write(1, {{"lives_start", "3"}}), "-headless"}, &out, &err), 0) << out << err;
    EXPECT_EQ(err, "");

    EXPECT_EQ(RunGame({"-game", write(2, {{"ok_name", ""}, {"a b", "1"}}), "-headless"}, &out, &err), 1);
    EXPECT_EQ(err, "Constant name a b  is not valid.\nFailed to define the constants.\n");
    EXPECT_EQ(out.find("Script_Prepare() "), std::string::npos);
}
