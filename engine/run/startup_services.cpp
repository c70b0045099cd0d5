#include "engine/run/startup_services.h"

#include "engine/core/builtin_variables.h"
#include "engine/core/code.h"
#include "engine/core/function_table.h"
#include "engine/core/global_scope.h"
#include "engine/core/memory_manager.h"
#include "engine/core/script.h"
#include "engine/run/code_binding.h"
#include "engine/run/frame_loop.h"
#include "engine/run/game_file.h"
#include "engine/run/game_options.h"
#include "engine/run/gen8.h"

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
