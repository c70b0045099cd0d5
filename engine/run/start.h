// The process shell: the order in which the engine comes up for one run of
// a game data file, the run itself, the order in which it goes down, and
// the in-process restart that -exit asks for. Start_Run is the only entry;
// everything else here is a step of it that other modules call or read.
// Every step calls its module directly (modules not built yet report once)
// and logs its name on the output console. Start-up owns the run state
// below (plain globals: one process runs one game at a time); the game-end
// command writes the exit code and the window clears the running flag.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Runs the engine for this argument vector (argv[0] is the program); the
// result is the process exit code. Runs the game again in the same process
// as long as a run ends with -exit naming the next data file. Game data
// built into the program (the compiled code's descriptor) is run instead of
// a file.
int Start_Run(int argc, char** argv);

struct RunState {
    int32_t exitCode = 0;
    bool running = false;      // true from Run_Start until the game ends
    bool restart = false;      // set at the end of a run by -exit
    bool quitReceived = false;
    bool debuggerWait = false;
    std::string commandLine;      // replaced by the restart logic
    std::string firstCommandLine; // the process's own, for its whole life
    std::string savePrePend;      // computed once per run (GetSavePrePend)
    std::string gameFileDirectory; // computed once per run (GetGameFileDirectory)

    // Run-level values that the built-in variables read and write.
    std::string captionScore = "Score: '";
    std::string captionLives = "Lives: ";
    std::string captionHealth = "Health: ";
    double lives = -1;
    double health = 100;
    bool showScore = true;
    bool showLives = false;
    bool showHealth = false;
    int32_t cursorSprite = -1;
    int32_t viewCurrent = 0;
    int32_t transitionKind = 0;
    int32_t headerWindowWidth = -1; // unset until the header is read
    int32_t headerWindowHeight = -1;
};
extern RunState g_RunState;

// ---- Steps of a run, in the order Start_Run takes them -------------------

// Services that need no data file. False ends the process with code 0.
bool Run_EarlyInit();
// Sets the timer period the frame waits rely on and lowers the sleep margin
// to it; 0 or less only releases a period set before.
void Timing_SetSchedulerResolution(int32_t milliseconds);
// The period set, or -1.
int32_t Timing_GetSchedulerResolution();
// Reads the data file, runs the first chunk pass, brings up window, graphics
// and input, then PrepareGame. False when the game cannot start: no data
// file, a refused one, no window or graphics device, or a failed load or
// prepare step (each reported on standard error); the run then shuts down in
// order and ends with exit code 1.
bool Run_StartUp();
// Second chunk pass and the prepare order, then Run_Start. False when any
// of them failed (no frame runs).
bool PrepareGame();

// The prepare order after the second chunk pass.
enum class PrepareStep : int32_t {
    ResetFrame, // frame state of the room switch
    Extensions,
    Constants,
    Scripts,    // the scripts, then the start-up code entries
    TimeLines,
    Objects,
    Rooms,
    Audio,      // the sound hardware and sources (-noaudio: audio off)
    Sequences,
    Sounds,     // the default audio group
    Graphics,   // graphics state
    Count
};

#ifdef ENGINE_TESTING_HOOKS
// Test builds: the modules behind these steps cannot be made to fail in a
// test, so a test names the prepare step that answers false in the next runs
// (PrepareStep::Count: none), or makes "Init Graphics" fail.
void Start_TestFailPrepareStep(PrepareStep step);
void Start_TestFailGraphics(bool fail);
#endif
void Run_Start();
void Run_ShutdownIO();
void Run_Shutdown();
// With -exit: the next command line is -game "file" and the restart flag is set.
void Run_PrepareRestart();
void Run_FreeState();
void Run_InitState();

// ---- Paths ---------------------------------------------------------------

// The per-user folder for written files: the save area of the header's
// game name ("" while there is none, or when the name is not a safe folder
// name). Computed once per run and logged.
const std::string& GetSavePrePend();
// The running program's path.
std::string GetExecutablePath();
// The data file's folder with a trailing '/'.
const std::string& GetGameFileDirectory();
