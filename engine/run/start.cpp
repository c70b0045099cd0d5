#include "engine/run/start.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>

#include "engine/assets/background.h"
#include "engine/assets/sprite_table.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_builtins.h"
#include "engine/audio/audio_sound.h"
#include "engine/buffer/buffer.h"
#include "engine/core/builtin_constants.h"
#include "engine/core/builtin_variables.h"
#include "engine/core/code.h"
#include "engine/core/compiled_code.h"
#include "engine/core/console.h"
#include "engine/core/debug_switches.h"
#include "engine/core/engine_services.h"
#include "engine/core/engine_variables.h"
#include "engine/core/error.h"
#include "engine/core/error_dialog.h"
#include "engine/core/function_table.h"
#include "engine/core/global_scope.h"
#include "engine/core/memory_manager.h"
#include "engine/core/profiler.h"
#include "engine/core/script.h"
#include "engine/core/thread.h"
#include "engine/core/timing.h"
#include "engine/core/variable_names.h"
#include "engine/core/window_pump.h"
#include "engine/data/code_binding.h"
#include "engine/data/game_file.h"
#include "engine/data/gen8.h"
#include "engine/debug/debugger.h"
#include "engine/ds/ds_builtins.h"
#include "engine/extension/extension.h"
#include "engine/files/highscore.h"
#include "engine/files/file_builtins.h"
#include "engine/files/file_sandbox.h"
#include "engine/files/save_area.h"
#include "engine/graphics/font.h"
#include "engine/graphics/options.h"
#include "engine/graphics/texture_decode_ahead.h"
#include "engine/graphics/texture_table.h"
#include "engine/graphics/view_mapping.h"
#include "engine/graphics/vertex_format.h"
#include "engine/input/gesture.h"
#include "engine/input/input_latch.h"
#include "engine/input/input_recording.h"
#include "engine/input/virtual_buttons.h"
#include "engine/net/http_requests.h"
#include "engine/net/network.h"
#include "engine/object/gc.h"
#include "engine/object/gc_collector.h"
#include "engine/object/builtin_class.h"
#include "engine/object/js_prototypes.h"
#include "engine/particles/particle_system.h"
#include "engine/run/command_line.h"
#include "engine/run/engine_modules.h"
#include "engine/run/frame_loop.h"
#include "engine/run/game_options.h"
#include "engine/run/game_window.h"
#include "engine/run/graphics_startup.h"
#include "engine/runtime/room_change.h"
#include "engine/runtime/room_switch.h"
#include "engine/runtime/step.h"
#include "engine/sequence/sequence_loader.h"
#include "engine/runtime/step_phases.h"
#include "engine/store/platform_services.h"
#include "engine/store/store.h"
#include "engine/world/motion_grid.h"
#include "engine/world/object_def.h"
#include "engine/world/room.h"
#include "engine/world/sequence_manager.h"
#include "engine/world/step_counter.h"
#include "platform/system/message_box.h"
#include "platform/system/system_paths.h"

RunState g_RunState;

namespace {

constexpr const char* kVersionBanner = "Runner 1.0 (Linux x86-64)\n";
constexpr const char* kDataFileName = "data.win";
// The finest timer period frame waits are planned with; Linux sleeps keep it
// without asking the system for a resolution.
constexpr int32_t kTimerPeriodMin = 1;
constexpr int32_t kTimerPeriodMax = 1000;
// What the data file allocates lives for the whole run: it is made in the
// oldest generation, which per-frame collections do not sweep.
constexpr int32_t kLoadGeneration = 4;

int32_t g_SchedulerResolution = -1;
int32_t g_SleepMarginBeforeResolution = 10;

#ifdef ENGINE_TESTING_HOOKS
PrepareStep g_TestFailingStep = PrepareStep::Count;
bool g_TestGraphicsFail = false;
#endif

// Compiles the scripts and runs the GLOB entries once, in file order.
bool PrepareScripts()
{
    const std::vector<int32_t>& startup = Code_GetStartupList();
    ScriptPrepareContext context;
    context.globalObject = Global_GetObject();
    context.startupCodes = startup.data();
    context.startupCount = int32_t(startup.size());
    context.runScriptsWithoutLocals = (g_GameHeader.infoFlags & HEADER_INFO_SCRIPT_OBJECTS) != 0;
    return Script_Prepare(context);
}

// The audio switches come from the command line and the options chunk; the
// step runs under -noaudio too, so that the tick sees audio switched off.
bool PrepareAudio()
{
    g_AudioSwitches.noAudio = g_CommandLine.noAudio;
    g_AudioSwitches.available = g_OptionChunkValues.newAudio;
    Audio_Init();
    return true;
}

// The option constants of OPTN, in chunk order.
bool PrepareConstants()
{
    return Code_Constant_Prepare(g_GameOptions.constantNames);
}

// The engine's constants, once this run's header is known.
void InitConstants()
{
    ConstantTableOptions options;
    options.major2 = g_GameHeader.majorVersion >= 2;
    options.externalCalls = !g_CommandLine.steam && (g_GameHeader.infoFlags & HEADER_INFO_STORE_PLATFORM) == 0;
    options.caption = g_GameHeader.displayName ? g_GameHeader.displayName : "";
    Code_Constant_Init(options);
}

// The loaded sequences' event functions and moments, then playback.
bool PrepareSequences()
{
    const bool bound = Sequence_Prepare();
    return SequenceManager_Prepare() && bound;
}

bool PrepareSounds()
{
    Audio_PrepareSounds();
    return true;
}

struct PrepareStepRow {
    const char* log;     // null: logs nothing
    const char* failure; // null: cannot fail
    bool (*routine)();   // null: nothing to prepare yet
};
constexpr PrepareStepRow kPrepareSteps[] = {
    {nullptr, nullptr, Run_ResetFrameState},
    {"Extension_Prepare() \n", "Failed to prepare extension packages.", Extension_Prepare},
    {"Code_Constant_Prepare() \n", "Failed to define the constants.", PrepareConstants},
    {"Script_Prepare() \n", "Failed to compile the scripts.", PrepareScripts},
    {"TimeLine_Prepare() \n", "Failed to compile the actions in the time lines.", TimeLine_Prepare},
    {"Object_Prepare() \n", "Failed to compile the actions in the objects.", Object_Prepare},
    {"Room_Prepare() \n", nullptr, Room_Prepare},
    {nullptr, nullptr, PrepareAudio},
    {nullptr, "Failed to prepare Sequences", PrepareSequences},
    {nullptr, nullptr, PrepareSounds},
    {"InitGraphics() \n", nullptr, nullptr},
};
static_assert(std::size(kPrepareSteps) == size_t(PrepareStep::Count));

bool RunPrepareStep(int32_t i)
{
    const PrepareStepRow& step = kPrepareSteps[i];
    bool ok = !step.routine || step.routine();
#ifdef ENGINE_TESTING_HOOKS
    if (PrepareStep(i) == g_TestFailingStep) ok = false;
#endif
    return ok;
}

bool InitGraphics(std::string* failure)
{
#ifdef ENGINE_TESTING_HOOKS
    if (g_TestGraphicsFail) {
        *failure = "the graphics device did not start (test)";
        return false;
    }
#endif
    return Game_InitGraphics(failure);
}

// The built-in function table is filled again by every run's header.
void FreeFunctionTable()
{
    MemoryManager::Free(g_FunctionTable.entries);
    g_FunctionTable = BuiltinFunctionTable{};
}

void Log(const char* text)
{
    g_OutputConsole.Output("%s", text);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool FileReadable(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file) std::fclose(file);
    return file != nullptr;
}

// -headless shows no dialog, display or not.
void ShowMessage(const char* text)
{
    if (g_CommandLine.headless) {
        std::fprintf(stderr, "%s\n", text);
        return;
    }
    Platform_ShowMessage(text, g_GameHeader.displayName ? g_GameHeader.displayName : "");
}

// "Unable to find game!!: <file> (<why>)": a message box where someone can
// answer it, and always standard error.
void ReportNoGame(const std::string& file, const std::string& why)
{
    const std::string text = "Unable to find game!!: " + file + " (" + why + ")";
    g_ErrorConsole.Report("%s\n", text.c_str());
    if (!g_CommandLine.headless && Platform_HasDisplay()) Platform_ShowMessage(text.c_str(), "");
}

// Finds and reads the data file and the options file beside it; data built
// into the program is read instead of a file. False when there is no game
// to load (reported): the run then ends with exit code 1.
bool LoadGameFile()
{
    std::string& gameFile = g_CommandLine.gameFile;
    g_OutputConsole.Output("RunnerLoadGame: %s\n", gameFile.c_str());
    const CompiledCodeInfo* info = CompiledCode_GetInfo();
    const bool builtIn = info && info->gameData;
    if (builtIn) gameFile = GetExecutablePath();
    if (gameFile.empty()) {
        // No file dialog here: say which file was looked for.
        ReportNoGame(FolderOf(GetExecutablePath()) + kDataFileName, "no such file, and no -game");
        return false;
    }
    g_OutputConsole.Output("RunnerLoadGame() - %s\n", gameFile.c_str());
    g_OutputConsole.Output("Launching game %s\n", gameFile.c_str());

    Options_ForgetIniFile();
    const std::string options = FolderOf(gameFile) + "options.ini";
    g_OutputConsole.Output("Checking if INIFile exists at %s\n", options.c_str());
    if (FileReadable(options)) {
        g_OutputConsole.Output("INIFile %s Exists, loading....\n", options.c_str());
        Options_LoadIniFile(options.c_str());
    }

    if (builtIn) {
        if (!GameFile_ReadMemory(info->gameData, info->gameDataSize, gameFile.c_str())) {
            ReportNoGame(gameFile, "the game data built into the program is empty");
            return false;
        }
    } else {
        std::string unreadable;
        if (!GameFile_Read(gameFile.c_str(), &unreadable)) {
            // A file that is no game has been reported by the read.
            if (!unreadable.empty()) ReportNoGame(gameFile, unreadable);
            return false;
        }
    }
    WorkingDirectory_Derive(gameFile.c_str());
    return true;
}

bool RunPrepareSteps()
{
    for (int32_t i = 0; i < int32_t(PrepareStep::Count); ++i) {
        const PrepareStepRow& step = kPrepareSteps[i];
        if (step.log) Log(step.log);
        if (!RunPrepareStep(i) && step.failure) {
            ShowMessage(step.failure);
            return false;
        }
    }
    Log("Finished PrepareGame() \n");
    return true;
}

void RunMainLoop()
{
    if (g_CommandLine.headless) return;
    while (g_RunState.running) {
        EngineModules_RunFrame();
        Win_ProcessMessages();
    }
}

// One run of one data file; answers false when the game could not be
// started (the process then ends with exit code 1 and does not restart).
bool RunOnce()
{
    g_RunState.restart = false;

    g_CommandLine.gameFile.clear();
    const std::string besideProgram = FolderOf(GetExecutablePath()) + kDataFileName;
    if (FileReadable(besideProgram)) g_CommandLine.gameFile = besideProgram;
    CommandLine_Parse(g_RunState.commandLine.c_str());
    Header_SetInAWindow(g_CommandLine.inAWindow);
    g_DebugSwitches.copyOutputToDebug = g_CommandLine.outputDebugString;
    if (!g_CommandLine.gameFile.empty()) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(g_CommandLine.gameFile, ec);
        if (!ec) g_CommandLine.gameFile = absolute.lexically_normal().string();
    }

    if (!Run_EarlyInit()) return true;
    Timing_SetSchedulerResolution(kTimerPeriodMin);

    const bool started = Run_StartUp();
    GC_SetCurrentGeneration(0);
    if (started) {
        RunMainLoop();
        if (!g_RunState.running) Run_EndGame();
    } else {
        g_RunState.exitCode = 1;
    }

    Run_ShutdownIO();
    Window_PostQuit();
    Run_Shutdown();
    if (started) Run_PrepareRestart();
    Run_FreeState();
    return started;
}

} // namespace

int Start_Run(int argc, char** argv)
{
    MemoryManager::EnablePools();
    g_RunState = RunState{};
    g_CommandLine = CommandLineSettings{};
    Command_SetExitCode(0);
    Win_SetMainThread();
    g_RunState.commandLine = CommandLine_FromArguments(argc, argv);
    g_RunState.firstCommandLine = g_RunState.commandLine;

    try {
        do {
            if (!RunOnce()) break;
        } while (g_RunState.restart);
        Timing_SetSchedulerResolution(0);
    } catch (const QXDKLException& exception) {
        Exception_HandleUnhandled(exception);
    } catch (const std::bad_alloc&) {
        // Nothing the data file gives may size an allocation past what the
        // file backs; this is the last guard, not a path of the load.
        g_ErrorConsole.Report("Out of memory\n");
        return 1;
    }
    // A failed run's code wins over the one game_end gave.
    if (g_RunState.exitCode == 0) g_RunState.exitCode = Command_GetExitCode();
    return g_RunState.exitCode;
}

bool Run_EarlyInit()
{
    MemoryManager::SetFailureCallback(Memory_FailureCallback);
    Timing_Init();
    Platform_TempDirectory();
    // The draw state and the run lists start at their defaults; the camera
    // built-ins are registered with the modules below. The constant table
    // waits for the header.
    Particle_Init();
    Run_InitState();
    EngineModules_Install();
    Highscore_Clear();
    Win_ProcessMessages();
    return true;
}

void Timing_SetSchedulerResolution(int32_t milliseconds)
{
    if (g_SchedulerResolution >= 0) {
        g_ErrorConsole.Output("Unsetting previous scheduler resolution of %d\n", g_SchedulerResolution);
        g_SchedulerResolution = -1;
        Timing_SetSleepMargin(g_SleepMarginBeforeResolution);
    }
    if (milliseconds <= 0) return;
    const int32_t period = std::clamp(milliseconds, kTimerPeriodMin, kTimerPeriodMax);
    g_SchedulerResolution = period;
    g_ErrorConsole.Output("Setting scheduler resolution to %d\n", period);
    g_SleepMarginBeforeResolution = Timing_GetSleepMargin();
    if (g_SleepMarginBeforeResolution > period) Timing_SetSleepMargin(period);
}

int32_t Timing_GetSchedulerResolution()
{
    return g_SchedulerResolution;
}

bool Run_StartUp()
{
    Log("Create Error Form\n");
    Log(kVersionBanner);
    g_ThreadLocalSlot = reinterpret_cast<void*>(uintptr_t{1});
    GC_SetCurrentGeneration(kLoadGeneration);
    Code_RegisterChunkHandlers();
    Options_RegisterChunkHandlers();
    InitDKLFunctions_AddGroup(DKLFunctionGroup::DS, DS_InitFunctions);
    if (!LoadGameFile()) return false;

    Log("Get Resolution\n");
    if (!Game_ScanChunks(GameFile_Data(), GameFile_Size())) return false;
    InitConstants();
    g_RunState.headerWindowWidth = g_GameHeader.windowWidth;
    g_RunState.headerWindowHeight = g_GameHeader.windowHeight;
    // The header named the game: its save area is known from here on.
    LoadSave_SetFolders(GetSavePrePend(), GetGameFileDirectory());

    Log("Create Window\n");
    std::string failure;
    if (!Game_CreateWindow(&failure)) {
        g_ErrorConsole.Report("Failed to create mainwindow: %s\n", failure.c_str());
        return false;
    }
    Log("Init Graphics\n");
    if (!InitGraphics(&failure)) {
        if (!failure.empty()) g_ErrorConsole.Report("Failed to start graphics: %s\n", failure.c_str());
        return false;
    }
    Log("IO Init\n");
    InputRecordingRequest recording;
    recording.record = g_CommandLine.record;
    recording.playback = g_CommandLine.playback;
    recording.file = g_CommandLine.recordFile;
    IO_Init(recording);
    // After the constant table exists: the buttons' key names resolve.
    if (const IniFile* options = Options_GetIniFile()) IO_LoadVirtualButtons(*options);
    Window_ResetViewMappings();
    Log("Process Messages\n");
    Win_ProcessMessages();
    // No splash screen is shown, and the first frame begins in the loop.
    Log("Splash!\n");
    Log("Start Frame\n");
    Log("Part Create Textures\n");
    Particle_CreateTextures();
    Log("Debug Init Remote Interface\n");
    Log("VM Init\n");
    Debugger_ResetWatches();
    Log("Create Load Form\n");
    Log("Do The Work\n");
    return PrepareGame();
}

bool PrepareGame()
{
    std::srand(unsigned(std::time(nullptr)));
    const bool loaded = LoadGameData();
    GC_SetCurrentGeneration(0);
    if (!loaded) {
        g_ErrorConsole.Output("Failed to load the game\n");
        return false;
    }
    Variable_Global_InitFlags();
    Log("PrepareGame()\n");
    if (!RunPrepareSteps()) return false;
    Log("Run_Start\n");
    Run_Start();
    Audio_PostSystemStatus();
    return true;
}

void Run_Start()
{
    if (!g_RunState.running) {
        g_RunState.running = true;
        Run_StartGame();
    }
    g_RunState.running = true;
    g_RunState.debuggerWait = false;
    Run_MainLoopBanner();
}

void Run_ShutdownIO()
{
    IO_Shutdown();
    g_Profiler.DumpAtExit();
}

// Each module goes down in this order. Not freed here: the memory hook and
// the global pointers; instances, event lists and data structures (their
// tables outlive the run).
void Run_Shutdown()
{
    // The output device mixes from the data image and the audio tables: it
    // closes before any of them is freed.
    Audio_Shutdown();
    Gesture_Shutdown();
    PlatformServices_Shutdown();
    Network_Shutdown();
    Store_Shutdown();
    SequenceManager_Free();
    Sequence_FreeTables();
    Highscore_Save();
    Code_Constant_Free();
    FreeFunctionTable();
    Code_Shutdown();
    MotionGrid_FreeAll();
    Room_Shutdown();
    g_StepCount = 0;
    Run_FreePersistentList();
    Object_FreeAll();
    ParticleSystem_FreeAll();
    Sprite_FreeAll();
    LoadSave_Shutdown();
    VertexFormat_FreeAll();
    Background_Shutdown();
    TextureDecode_Reset();
    Texture_FreeAll();
    Script_Free();
    Variable_BuiltIn_Free();
    Font_FreeAll();
    Text_Shutdown();
    File_CloseAll();
    // The game end's file close-down also drops the requests still pending.
    Http_FreeAll();
    CodeBinding_Free();
    GameData_Free();
    g_Profiler.Shutdown();
    Game_ShutdownGraphics();
    Win_DestroyWindow();
    Buffer_FreeAll();
    // The collection below frees the built-in objects and the shared
    // prototypes with everything else: the next game makes its own.
    JS_ForgetPrototypes();
    SharedObjects_Forget();
    GC_Finish();
    GC_CollectAllAtExit();
    GC_Shutdown();
}

void Run_PrepareRestart()
{
    if (g_CommandLine.exitFile.empty()) return;
    g_RunState.commandLine = "-game \"" + g_CommandLine.exitFile + "\"";
    g_RunState.restart = true;
    g_CommandLine.exitFile.clear();
    g_RunState.savePrePend.clear();
}

void Run_FreeState()
{
    g_CommandLine.gameFile.clear();
    g_RunState.gameFileDirectory.clear();
    Global_Free();
    Run_InitState();
}

void Run_InitState()
{
    RunState& s = g_RunState;
    const RunState fresh;
    s.running = fresh.running;
    s.debuggerWait = fresh.debuggerWait;
    s.quitReceived = fresh.quitReceived;
    s.captionScore = fresh.captionScore;
    s.captionLives = fresh.captionLives;
    s.captionHealth = fresh.captionHealth;
    s.lives = fresh.lives;
    s.health = fresh.health;
    s.showScore = fresh.showScore;
    s.showLives = fresh.showLives;
    s.showHealth = fresh.showHealth;
    s.cursorSprite = fresh.cursorSprite;
    s.viewCurrent = fresh.viewCurrent;
    s.transitionKind = fresh.transitionKind;
    g_StepCount = 0;
    g_StepState.drawingEnabled = StepState{}.drawingEnabled;
    s.headerWindowWidth = fresh.headerWindowWidth;
    s.headerWindowHeight = fresh.headerWindowHeight;
    EngineVariables_InitRunValues();
}

const std::string& GetSavePrePend()
{
    std::string& prefix = g_RunState.savePrePend;
    const char* name = g_GameHeader.gameName;
    if (!prefix.empty() || !name || !*name) return prefix;
    prefix = Platform_SaveArea(name);
    if (prefix.empty()) {
        g_ErrorConsole.Output("No save area for the game name %s\n", name);
    } else {
        g_OutputConsole.Output("SavePrePend = %s\n", prefix.c_str());
    }
    return prefix;
}

std::string GetExecutablePath()
{
    return Platform_ExecutablePath();
}

const std::string& GetGameFileDirectory()
{
    std::string& folder = g_RunState.gameFileDirectory;
    if (folder.empty() && !g_CommandLine.gameFile.empty()) folder = FolderOf(g_CommandLine.gameFile);
    return folder;
}

#ifdef ENGINE_TESTING_HOOKS
void Start_TestFailPrepareStep(PrepareStep step)
{
    g_TestFailingStep = step;
}

void Start_TestFailGraphics(bool fail)
{
    g_TestGraphicsFail = fail;
}
#endif
