// Extension packages: the native and script extensions a game ships, made
// ready after the second chunk pass, initialised when the game starts and
// finalised when it ends, and the external library functions scripts
// define and call. Extensions are not built yet: no package is ever loaded,
// so every package call succeeds with nothing to do and no external
// function can be defined (DLL_Define answers -1), each after reporting once
// that it is not built. Main thread only.
#pragma once

#include <cstdint>

struct RValue;

// The prepare step; false stops the start-up ("Failed to prepare extension
// packages.").
bool Extension_Prepare();
// Every package's init function at game start; false stops the game start.
bool Extension_InitAll();
// Every package's final function at game end; false skips the end's last
// resets.
bool Extension_FinalAll();

// External library functions (external_define, external_call,
// external_free). Define answers the function's id, -1 when refused;
// stringArguments has bit i set for a text argument i. Call replaces
// result (released first) with the function's result.
int32_t DLL_Define(const char* library, const char* name, int32_t callType, int32_t argumentCount,
                   uint32_t stringArguments, bool stringResult);
void DLL_Call(int32_t id, int32_t argc, RValue* args, RValue* result);
void DLL_Free(const char* library);
