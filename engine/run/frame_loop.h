// The frame loop: Run_Frame paces one frame (frame_pacing.h) from the game
// clock or the running room's speed, ticks audio, runs one step (step.h),
// presents (not while a switch to a room is pending), then acts on the
// pending room code g_RoomPending: end, quit, restart, load or switch rooms.
// g_FrameLoop holds the loop's clock, measured rate and display timing
// state; every other part (clock, display, audio, the room switch, the
// debugger) is a direct call. Times are Timing_Time microseconds and the
// wait is Timing_Wait, so tests drive it with the timing test clock. Main
// thread only.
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
    // While a device is up the present's values are copied in before each
    // frame's pacing; without one the values here stand.
    double refreshRate = 60.0; // Hz
    bool vsync = false;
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

// The main-loop banner of Run_Start: resets the frame clock, the measured
// rate and the step clock, pumps messages and logs "Entering main loop.".
void Run_MainLoopBanner();

// One frame; called only by the main loop. Ends the running flag on an end
// or quit code and on a quit request (send_WM_QUIT).
void Run_Frame();
