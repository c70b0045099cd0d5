#include "engine/run/startup_services.h"

#include "engine/core/builtin_variables.h"
#include "engine/core/code.h"
#include "engine/core/function_table.h"
#include "engine/core/global_scope.h"
#include "engine/core/memory_manager.h"
#include "engine/core/script.h"
#include "engine/data/code_binding.h"
#include "engine/run/frame_loop.h"
#include "engine/data/game_file.h"
#include "engine/run/game_options.h"
#include "engine/data/gen8.h"

namespace {

// The built-in function table is filled again by every run's header.
void FreeFunctionTable()
{
    MemoryManager::Free(g_FunctionTable.entries);
    g_FunctionTable = BuiltinFunctionTable{};
}

void FreeGameData()
{
    CodeBinding_Free();
    GameData_Free();
}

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

StartupServices MakeDefaults()
{
    StartupServices services;
    services.shutdown[int32_t(ShutdownStep::FunctionTable)] = FreeFunctionTable;
    services.shutdown[int32_t(ShutdownStep::Code)] = Code_Shutdown;
    services.shutdown[int32_t(ShutdownStep::Scripts)] = Script_Free;
    services.shutdown[int32_t(ShutdownStep::BuiltinVariables)] = Variable_BuiltIn_Free;
    services.shutdown[int32_t(ShutdownStep::GameData)] = FreeGameData;
    services.prepare[int32_t(PrepareStep::Scripts)] = PrepareScripts;
    services.applyOptionsFile = Options_LoadIniFile;
    services.runFrame = Run_Frame;
    return services;
}

} // namespace

StartupServices g_StartupServices = MakeDefaults();

namespace {

template <typename T>
void Keep(T& slot, T before, T standard)
{
    if (before != standard) slot = before;
}

} // namespace

void Startup_KeepSeamsSetBefore(const StartupServices& before)
{
    static const StartupServices standard = MakeDefaults();
    StartupServices& s = g_StartupServices;
    for (int32_t i = 0; i < int32_t(EarlyInitStep::Count); ++i) {
        Keep(s.earlyInit[i], before.earlyInit[i], standard.earlyInit[i]);
    }
    for (int32_t i = 0; i < int32_t(ShutdownStep::Count); ++i) {
        Keep(s.shutdown[i], before.shutdown[i], standard.shutdown[i]);
    }
    for (int32_t i = 0; i < int32_t(PrepareStep::Count); ++i) Keep(s.prepare[i], before.prepare[i], standard.prepare[i]);
    Keep(s.createWindow, before.createWindow, standard.createWindow);
    Keep(s.initGraphics, before.initGraphics, standard.initGraphics);
    Keep(s.ioInit, before.ioInit, standard.ioInit);
    Keep(s.splashShow, before.splashShow, standard.splashShow);
    Keep(s.beginFrame, before.beginFrame, standard.beginFrame);
    Keep(s.createParticleTextures, before.createParticleTextures, standard.createParticleTextures);
    Keep(s.resetDebuggerWatches, before.resetDebuggerWatches, standard.resetDebuggerWatches);
    Keep(s.applyOptionsFile, before.applyOptionsFile, standard.applyOptionsFile);
    Keep(s.postAudioSystemStatus, before.postAudioSystemStatus, standard.postAudioSystemStatus);
    Keep(s.startGame, before.startGame, standard.startGame);
    Keep(s.runFrame, before.runFrame, standard.runFrame);
    Keep(s.endGame, before.endGame, standard.endGame);
    Keep(s.ioShutdown, before.ioShutdown, standard.ioShutdown);
    Keep(s.profilerFinish, before.profilerFinish, standard.profilerFinish);
    Keep(s.postQuit, before.postQuit, standard.postQuit);
}
