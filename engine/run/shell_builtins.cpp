#include "engine/run/shell_builtins.h"

#include <string>

#include "engine/core/argument_checks.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/rvalue.h"
#include "engine/core/timing.h"
#include "engine/extension/extension.h"
#include "engine/files/ini_file.h"
#include "engine/files/save_area.h"
#include "engine/run/start.h"

namespace {

constexpr int32_t kMaxExternalArguments = 16;
constexpr int32_t kStringArgumentsUpTo = 4;

} // namespace

void F_sleep(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!Arg_AtLeast(argc, 1)) return;
    Timing_Sleep(int64_t(QXGI32(args, 0)) * 1000, false);
}

void F_scheduler_resolution_set(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (Arg_AtLeast(argc, 1)) Timing_SetSchedulerResolution(QXGI32(args, 0));
}

void F_scheduler_resolution_get(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(result, Timing_GetSchedulerResolution());
}

void F_external_define(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(result, -1.0);
    if (argc <= 4 || argc != QXGI32(args, 4) + 5) {
        Error_Raise("Wrong number of arguments to external_define()");
        return;
    }
    const int32_t count = argc - 5;
    if (count > kMaxExternalArguments) {
        Error_Raise("DLL functions can have at most 16 arguments");
        return;
    }
    uint32_t stringArguments = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (QXGI32(args, 5 + i) == 1) stringArguments |= 1u << i;
    }
    if (count > kStringArgumentsUpTo && stringArguments != 0) {
        Error_Raise("DLL functions with more than 4 arguments cannot have string arguments");
        return;
    }
    const std::string library = QXGS(args, 0);
    const std::string name = QXGS(args, 1);
    const int32_t id = DLL_Define(library.c_str(), name.c_str(), QXGI32(args, 2), count, stringArguments,
                                  QXGI32(args, 3) == 1);
    if (id == -1) {
        Error_Raise("Error defining an external function.");
        return;
    }
    RValue_SetReal(result, id);
}

void F_external_call(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const int32_t id = argc >= 1 ? QXGI32(args, 0) : -1;
    if (id < 0) {
        RValue_SetReal(result, -1.0);
        return;
    }
    DLL_Call(id, argc - 1, args + 1, result);
}

void F_external_free(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (Arg_AtLeast(argc, 1)) DLL_Free(QXGS(args, 0));
}

void F_extension_get_string(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 2) {
        Error_Raise("extension_get_string() - should be passed two parameters");
        return;
    }
    const std::string extension = QXGS(args, 0);
    const std::string option = QXGS(args, 1);
    // The engine's own file beside the data file, by its path.
    const std::string path = GetGameFileDirectory() + "options.ini";
    size_t length = 0;
    char* text = static_cast<char*>(LoadSave_LoadWholeFile(path.c_str(), &length));
    IniFile ini;
    ini.OpenFromString(text);
    MemoryManager::Free(text);
    if (!text || !ini.FindSection(extension)) {
        Error_Raise("extension_get_string() - Extension not found, extension name not listed with options");
        return;
    }
    RValue_SetString(result, ini.ReadString(extension.c_str(), option.c_str(), "<none>"));
}
