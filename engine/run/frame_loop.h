// The frame loop: Run_Frame paces one frame (frame_pacing.h), ticks audio,
// runs one step (step.h), presents (not while a switch to a room is
// pending), then acts on the pending room code g_RoomPending: end, quit,
// restart, load or switch rooms. g_FrameLoop holds the loop's clock,
// measured rate and display timing state; other subsystems are reached
// through g_FrameLoopHooks (unset: that part does nothing) and the game-flow
// routines of g_StartupServices. Times are Timing_Time microseconds, so tests
// drive it with a fake clock. Main thread only.
#pragma once

#include <cstdint>

#include "engine/run/frame_pacing.h"

// Pending room codes besides ROOM_PENDING_NONE (-1) and a room index.
enum class PendingRoomCode : int32_t {
    EndGame = -100,
    RestartGame = -200,
    LoadGame = -300,
    Quit = -400,
};

struct FrameLoopState {
    int64_t lastFrameTime = 0; // taken right after the previous frame's wait
    int64_t frameStart = 0;
    int32_t frameRate = 60;    // the rate of the current frame
    int64_t wait = 0;          // the current frame's computed sleep
    double refreshRate = 60.0; // Hz; the display code keeps it current
    bool vsync = false;        // set at graphics start from the header
    bool sleepTimingChosen = false; // display_set_timing_method(0)
    bool sleepTimingForced = false; // vertical-blank timing failed or is unsupported
    int32_t swapInterval = 0;       // blanks the next present waits
    bool timingWaitOn = true;       // only the debugger turns it off

    int64_t secondStart = 0;
    int32_t framesThisSecond = 0;
    int32_t fps = 0; // frames counted in the last whole second

    int32_t displayResetCountdown = 0; // frames until the display is reset

    // The vertical-blank watchdog; off while the installed present keeps
    // its own (presentWatchesVsync).
    bool presentWatchesVsync = false;
    VsyncMonitor vsyncMonitor;
    int64_t lastPresentEnd = -1;  // -1: the previous present was not vblank-paced
    int32_t lastPresentInterval = 0;
};
extern FrameLoopState g_FrameLoop;

struct FrameLoopHooks {
    // The game clock (header major version 2 or more): advance one frame,
    // and its target rate. Unset: no clock, the rate is 60, paced.
    void (*gameClockTick)() = nullptr;
    // The display code's side of the pacing: before each frame's pacing it
    // refreshes the refresh rate, vsync and the sleep-timing switches of the
    // state; after it, it takes the frame rate and swap interval. Unset: the
    // state's own values are used as they stand.
    void (*readDisplayTiming)(FrameLoopState* state) = nullptr;
    void (*writeDisplayTiming)(int32_t frameRate, int32_t swapInterval) = nullptr;
    double (*gameClockTargetRate)() = nullptr;
    // The running room's speed, which the loop may raise to 1; null without
    // a room. Unset: no room.
    int32_t* (*roomSpeed)() = nullptr;
    // The frame's timed wait. Unset: Timing_Wait (precise).
    void (*wait)(int64_t microseconds) = nullptr;
    void (*audioTick)() = nullptr;
    void (*displayResetStep)() = nullptr; // while the countdown is above 1
    void (*displayReset)() = nullptr;     // when it reaches 1
    void (*beginScene)() = nullptr;
    void (*endScene)(bool present) = nullptr;
    void (*drawVirtualButtons)() = nullptr;
    // Pending room codes. Unset: the request is dropped (the code is reset).
    void (*switchRoom)(int32_t room) = nullptr; // SwitchRoom
    void (*loadGameRequest)() = nullptr;        // Run_LoadGameRequest
    void (*gamepadsDiscovered)() = nullptr;     // a restart re-announces connected pads
    void (*debuggerRestart)() = nullptr;
    void (*debuggerServiceFrame)() = nullptr;
};
extern FrameLoopHooks g_FrameLoopHooks;

// The main-loop banner of Run_Start: resets the frame clock, the measured
// rate and the step clock, pumps messages and logs "Entering main loop.".
void Run_MainLoopBanner();

// One frame; called only by the main loop. Ends the running flag on an end
// or quit code and on a quit request (send_WM_QUIT).
void Run_Frame();
