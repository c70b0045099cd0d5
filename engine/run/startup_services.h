// Seams between start-up and the subsystems it brings up and down that are
// built elsewhere (window, renderer, input, audio, rooms, the frame loop and
// the many tables freed at shutdown). Each seam is a function pointer in
// g_StartupServices that its subsystem installs once it exists; a null seam
// is that subsystem's least working stand-in: no window, a null renderer,
// no input device, silent audio, and no frame loop (the game ends as soon as
// it has started). Start-up owns the order in which the seams run; the
// subsystems own what they do. Main thread only; installed before Start_Run.
#pragma once

#include <cstdint>

using StartupRoutine = void (*)();

// Early initialisation, run in this order after the clock and the
// temporary folder and before the built-in variables.
enum class EarlyInitStep : int32_t {
    DrawState,  // circle precision 24, application surface on, render targets empty
    Constants,  // built-in constant table
    Particles,  // particle tables
    Paths,      // path table (after the built-in variables)
    Scores,     // highscore table cleared
    RunLists,   // object-change and depth-change lists emptied
    Cameras,    // camera built-ins registered
    Count
};

// Shutdown, run in this order; every step is optional.
enum class ShutdownStep : int32_t {
    Gestures,
    PlatformServices,
    Networking,
    StorePlatform,
    SequenceManager,
    HighscoreSave,
    Constants,
    FunctionTable,
    Code,
    MemoryHook,
    MotionGrids,
    Rooms,
    Instances,
    PersistentInstances,
    EventLists,
    Objects,
    ParticleSystems,
    Sprites,
    FileSupport,
    VertexFormats,
    Backgrounds,
    Textures,
    Scripts,
    BuiltinVariables,
    Fonts,
    CurrentFont,
    GlobalPointers,
    OpenFiles,
    SequenceStore,
    GameData,
    Profiler,
    GraphicsDevice,
    Window,
    Buffers,
    CollectorFinalPass,
    DataStructures,
    CollectorFullCollection,
    CollectorShutdown,
    Count
};

// The prepare order after the second chunk pass. A step answers true on
// success; a null step succeeds (Scripts has a default: the scripts and the
// start-up code entries).
enum class PrepareStep : int32_t {
    ResetFrame, // frame state of the room switch
    Extensions,
    Constants,
    Scripts,
    TimeLines,
    Objects,
    Rooms,
    Audio,      // not with -noaudio
    Sequences,
    Sounds,     // the default audio group
    Graphics,   // graphics state
    Count
};

struct StartupServices {
    StartupRoutine earlyInit[int32_t(EarlyInitStep::Count)] = {};
    StartupRoutine shutdown[int32_t(ShutdownStep::Count)] = {};

    // Run_StartUp, each after its log line.
    StartupRoutine createWindow = nullptr;      // "Create Window": the window at the header's size
    bool (*initGraphics)() = nullptr;           // "Init Graphics": false ends the run; null succeeds
    StartupRoutine ioInit = nullptr;            // "IO Init"
    StartupRoutine splashShow = nullptr;        // "Splash!" (not with -headless)
    StartupRoutine beginFrame = nullptr;        // "Start Frame"
    StartupRoutine createParticleTextures = nullptr; // "Part Create Textures"
    StartupRoutine resetDebuggerWatches = nullptr;   // "VM Init"

    // "options.ini" beside the data file, when it exists (path given).
    void (*applyOptionsFile)(const char* path) = nullptr;

    bool (*prepare[int32_t(PrepareStep::Count)])() = {};
    StartupRoutine postAudioSystemStatus = nullptr; // after the game has started

    // The game's flow.
    StartupRoutine startGame = nullptr; // first room (Run_StartGame)
    // One frame (Run_Frame by default). Null, or startGame null (no game to
    // run): the game ends as soon as it has started.
    StartupRoutine runFrame = nullptr;
    StartupRoutine endGame = nullptr;   // room end, clean up, game end (Run_EndGame)

    // Run_ShutdownIO, then the quit message to the window.
    StartupRoutine ioShutdown = nullptr;
    StartupRoutine profilerFinish = nullptr;
    StartupRoutine postQuit = nullptr;
};

extern StartupServices g_StartupServices;

// The module wiring installs its seams over g_StartupServices; a seam that
// was changed from its default before (by a test or an embedding program)
// is put back from before, so seams installed ahead of Start_Run win.
void Startup_KeepSeamsSetBefore(const StartupServices& before);

// Calls routine when it is installed.
inline void Startup_Call(StartupRoutine routine)
{
    if (routine) routine();
}
