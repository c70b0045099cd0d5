// The composition root: the one place that connects the engine's modules
// for a run. It installs every true upward call (g_EngineHooks), registers
// the chunk readers and stages and the built-in function groups, and has
// every owner attach its built-in variable accessors; everything else calls
// down directly. Installing is idempotent: every run of Start_Run (restarts
// and tests included) installs again and gets the same wiring. Main thread
// only; called by start-up before the data file loads.
#pragma once

// Sets every module's hooks; run-dependent switches (the collector off under
// -headless) follow the parsed command line. Ends with
// EngineModules_AttachBuiltinVariables.
void EngineModules_Install();

// Every section of g_EngineHooks (the kernel's with the world's collector
// roots first).
void EngineModules_InstallEngineHooks();
// The kernel's part of it (g_EngineHooks.kernel and the world's collector
// roots), also for tests that run the kernel with the real world above it.
void EngineModules_InstallKernelHooks();

// The file group of the built-in table, in its registration order: the file
// built-ins, the command-line and environment built-ins, INI, then (the six
// http_* built-ins' place, taken when the HTTP client lands) JSON, zip_unzip
// and load_csv. Empties the open-file tables first.
void File_RegisterFunctions();

// The graphics group of the built-in table: the graphics layer's families
// with draw_path (engine/assets) and the sprite built-ins (engine/scene) in
// their places.
void Graphics_RegisterGroup();

// A fresh built-in variable table (Variable_BuiltIn_Init) with every owner's
// accessors attached, kernel first, then in layer order.
void EngineModules_AttachBuiltinVariables();

// The modules not built yet that own a hook of g_EngineHooks: after start-up
// every hook is set unless its owner is listed here (an unset hook reports
// once when reached). A module leaves the list when it lands.
extern const char* const kEngineModulesNotBuilt[];
bool EngineModules_IsNotBuilt(const char* owner);

// The frame the main loop runs: without a running room or a pending room
// code the game ends instead; else Run_Frame.
void EngineModules_RunFrame();
