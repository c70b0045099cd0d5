#include "engine/run/frame_loop.h"

#include "engine/audio/audio.h"
#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/profiler.h"
#include "engine/core/timing.h"
#include "engine/core/window_pump.h"
#include "engine/data/gen8.h"
#include "engine/debug/debugger.h"
#include "engine/graphics/graphics_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/present.h"
#include "engine/input/gamepad.h"
#include "engine/graphics/virtual_button_draw.h"
#include "engine/input/input_latch.h"
#include "engine/run/start.h"
#include "engine/runtime/room_switch.h"
#include "engine/runtime/step.h"
#include "engine/world/game_clock.h"
#include "engine/world/room.h"

FrameLoopState g_FrameLoop;

namespace {

constexpr uint32_t kBarTimingWait = 0xFF804040;
// The clock rate of games without the new behaviour (their rate comes from
// the room).
constexpr double kDefaultClockRate = 60.0;

// A quit request (send_WM_QUIT) ends the loop as the window's quit message does.
void ConsumeQuitRequest()
{
    if (!g_QuitRequested) return;
    g_QuitRequested = false;
    g_RunState.quitReceived = true;
    g_RunState.running = false;
}

void Wait(int64_t microseconds)
{
    FrameBar bar("TimingWait", kBarTimingWait);
    ProfilerScope profile(PROFILE_KIND_ENGINE, PROFILE_ROOM_SPEED_SYNC);
    Timing_Wait(microseconds, true);
}

// With a device the present owns the display timing: the refresh rate, the
// vsync flag, the timing mode and the vertical-blank watchdog with its
// fallback to sleep timing. The loop takes a copy before each frame's pacing
// and leaves the watching to the present.
void ReadDisplayTiming(FrameLoopState& s)
{
    if (!GR_HasDevice()) return;
    s.refreshRate = GR_D3D_GetRefreshRate();
    s.vsync = GR_D3D_GetVSync();
    s.sleepTimingChosen = g_Pacing.sleepTiming;
    s.sleepTimingForced = g_Pacing.vblankFallback;
    s.presentWatchesVsync = true;
}

void CountFrame(FrameLoopState& s)
{
    if (s.lastFrameTime < s.secondStart) s.secondStart = s.lastFrameTime;
    if (s.lastFrameTime / 1000000 > s.secondStart / 1000000) {
        s.fps = s.framesThisSecond;
        s.framesThisSecond = 0;
        s.secondStart = s.lastFrameTime;
    }
    ++s.framesThisSecond;
}

void DisplayReset(FrameLoopState& s)
{
    if (s.displayResetCountdown > 1) {
        GR_ApplyPendingWindowSize();
        --s.displayResetCountdown;
    } else if (s.displayResetCountdown == 1) {
        GR_ResetGraphics();
        s.displayResetCountdown = 0;
    }
}

// Feeds one present to the watchdog; a tripped watchdog reverts to sleep
// timing and drops the swap interval back to the vsync setting, so the
// interval that failed is not kept under the sleep.
void WatchPresent(FrameLoopState& s, const FramePacingResult& pacing, bool measured, int64_t start, int64_t end)
{
    if (!measured || !pacing.vblankPaced || s.presentWatchesVsync) {
        s.lastPresentEnd = -1;
        return;
    }
    const bool sameInterval = s.lastPresentEnd >= 0 && s.lastPresentInterval == pacing.swapInterval;
    const int64_t period = sameInterval ? end - s.lastPresentEnd : -1;
    s.lastPresentEnd = end;
    s.lastPresentInterval = pacing.swapInterval;
    if (!s.vsyncMonitor.Record(end - start, period, pacing.swapInterval, s.refreshRate)) return;
    s.sleepTimingForced = true;
    s.swapInterval = s.vsync ? 1 : 0;
    s.lastPresentEnd = -1;
    g_OutputConsole.Output("Vsync wait times out of bounds - reverting to sleep based timing\n");
}

// Acts on the pending room code after the present; false when the game ends.
bool ActOnPendingRoom()
{
    const int32_t code = g_RoomPending;
    if (code == ROOM_PENDING_NONE) return true;
    switch (static_cast<PendingRoomCode>(code)) {
    case PendingRoomCode::EndGame:
    case PendingRoomCode::Quit:
        g_RunState.running = false;
        return false;
    case PendingRoomCode::RestartGame:
        Step_Trace("endGame");
        Run_EndGame();
        Step_Trace("gamepads");
        Gamepad_AnnounceConnected();
        Step_Trace("debuggerRestart");
        Debugger_Restart();
        Step_Trace("startGame");
        Run_StartGame();
        return true;
    case PendingRoomCode::LoadGame:
        Step_Trace("loadGame");
        Run_LoadGameRequest();
        return true;
    default:
        if (code >= 0) {
            Step_Trace("switchRoom");
            SwitchRoom(code);
            return true;
        }
        // Not a room: switching to it would index the room table with it.
        // Dropped, or every later step would stop at its first phase.
        g_ErrorConsole.Output("Unknown pending room code %d ignored\n", code);
        g_RoomPending = ROOM_PENDING_NONE;
        return true;
    }
}

// Steps 9 to 12: audio, display reset, the step, the present and the
// pending room code. False when the game ends.
bool RunGameFrame(FrameLoopState& s, const FramePacingResult& pacing)
{
    Step_Trace("audio");
    Audio_Tick();
    if (g_RunState.debuggerWait) return true;
    DisplayReset(s);

    Step_Trace("beginScene");
    GR_BeginScene();
    IO_CopyTouchPoints();
    Run_Step();
    Step_Trace("virtualButtons");
    IO_DrawVirtualButtons();
    const bool present = g_RoomPending < 0 && g_StepState.drawingEnabled;
    const int64_t presentStart = Timing_Time();
    Step_Trace(present ? "present" : "noPresent");
    GR_EndScene(present);
    WatchPresent(s, pacing, present, presentStart, Timing_Time());
    return ActOnPendingRoom();
}

} // namespace

void Run_MainLoopBanner()
{
    FrameLoopState& s = g_FrameLoop;
    s.lastFrameTime = Timing_Time();
    s.secondStart = s.lastFrameTime;
    s.fps = 0;
    s.framesThisSecond = 0;
    s.lastPresentEnd = -1;
    s.vsyncMonitor.Reset();
    Win_ProcessMessages();
    g_OutputConsole.Output("**********************************.\n");
    g_OutputConsole.Output("Entering main loop.\n");
    g_OutputConsole.Output("**********************************.\n");
    g_StepState.stepTime = Timing_Time();
}

void Run_Frame()
{
    FrameLoopState& s = g_FrameLoop;
    VM_ResetStack();
    g_Profiler.BeginFrame();
    MemoryManager::NextFrame();

    s.frameStart = Timing_Time();
    if (s.frameStart < s.lastFrameTime) s.lastFrameTime = s.frameStart;

    const bool newBehaviour = g_GameHeader.newBehaviour;
    double clockRate = kDefaultClockRate;
    if (newBehaviour) {
        GameClock_Tick();
        clockRate = GameClock_GetFPS();
    }
    const FrameRate rate = FramePacing_FrameRate(newBehaviour, clockRate, g_RunRoom ? &g_RunRoom->speed : nullptr);
    s.frameRate = rate.rate;

    const int64_t elapsed = s.frameStart - s.lastFrameTime - g_Profiler.OwnTime();

    ReadDisplayTiming(s);
    FramePacingInput input;
    input.frameRate = rate.rate;
    input.paced = rate.paced;
    input.elapsed = elapsed;
    input.refreshRate = s.refreshRate;
    input.vsync = s.vsync;
    input.sleepTimingChosen = s.sleepTimingChosen;
    input.sleepTimingForced = s.sleepTimingForced;
    input.timingWaitOn = s.timingWaitOn;
    input.swapInterval = s.swapInterval;
    const FramePacingResult pacing = FramePacing_Compute(input);
    s.wait = pacing.wait;
    s.swapInterval = pacing.swapInterval;
    GR_D3D_SetFrameRate(s.frameRate);
    GR_D3D_SetSwapInterval(s.swapInterval);
    if (s.timingWaitOn) Wait(pacing.wait);

    ConsumeQuitRequest();
    if (!g_RunState.running) {
        g_Profiler.EndFrame();
        return;
    }
    s.lastFrameTime = Timing_Time();
    CountFrame(s);

    bool goOn = true;
    try {
        goOn = RunGameFrame(s, pacing);
    } catch (const QXDKLException& exception) {
        Exception_HandleUnhandled(exception);
    }
    g_Profiler.EndFrame();
    if (goOn) {
        Step_Trace("debuggerService");
        Debug_ServiceFrame();
    }
}
