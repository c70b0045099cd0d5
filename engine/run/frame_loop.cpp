#include "engine/run/frame_loop.h"

#include "engine/core/argument_checks.h"
#include "engine/core/console.h"
#include "engine/core/engine_services.h"
#include "engine/core/error.h"
#include "engine/core/memory_manager.h"
#include "engine/core/timing.h"
#include "engine/core/window_pump.h"
#include "engine/data/gen8.h"
#include "engine/run/start.h"
#include "engine/run/startup_services.h"
#include "engine/runtime/step.h"

FrameLoopState g_FrameLoop;
FrameLoopHooks g_FrameLoopHooks;

namespace {

constexpr uint32_t kBarTimingWait = 0xFF804040;
// The profiler's section of the frame wait.
constexpr int32_t kProfilerWaitKind = 6;
constexpr int32_t kProfilerWaitId = 20;
// The clock rate assumed when no game clock is installed.
constexpr double kDefaultClockRate = 60.0;

void Call(void (*hook)())
{
    if (hook) hook();
}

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
    const FrameDiagnosticsHooks& d = g_FrameDiagnostics;
    if (d.debugBarBegin) d.debugBarBegin("TimingWait", kBarTimingWait);
    if (d.profilerPush) d.profilerPush(kProfilerWaitKind, kProfilerWaitId);
    if (g_FrameLoopHooks.wait) {
        g_FrameLoopHooks.wait(microseconds);
    } else {
        Timing_Wait(microseconds, true);
    }
    Call(d.profilerPop);
    Call(d.debugBarEnd);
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
        Call(g_FrameLoopHooks.displayResetStep);
        --s.displayResetCountdown;
    } else if (s.displayResetCountdown == 1) {
        Call(g_FrameLoopHooks.displayReset);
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
    const FrameLoopHooks& h = g_FrameLoopHooks;
    const int32_t code = g_RoomPending;
    if (code == ROOM_PENDING_NONE) return true;
    switch (static_cast<PendingRoomCode>(code)) {
    case PendingRoomCode::EndGame:
    case PendingRoomCode::Quit:
        g_RunState.running = false;
        return false;
    case PendingRoomCode::RestartGame:
        if (!g_StartupServices.startGame) break;
        Call(g_StartupServices.endGame);
        Call(h.gamepadsDiscovered);
        Call(h.debuggerRestart);
        g_StartupServices.startGame();
        return true;
    case PendingRoomCode::LoadGame:
        if (!h.loadGameRequest) break;
        h.loadGameRequest();
        return true;
    default:
        if (code < 0) {
            // Not a room: switching to it would index the room table with it.
            g_ErrorConsole.Output("Unknown pending room code %d ignored\n", code);
            break;
        }
        if (!h.switchRoom) break;
        h.switchRoom(code);
        return true;
    }
    // Nothing can act on it: drop it, or every later step would stop at
    // its first phase.
    g_RoomPending = ROOM_PENDING_NONE;
    return true;
}

// Steps 9 to 12: audio, display reset, the step, the present and the
// pending room code. False when the game ends.
bool RunGameFrame(FrameLoopState& s, const FramePacingResult& pacing)
{
    const FrameLoopHooks& h = g_FrameLoopHooks;
    Call(h.audioTick);
    if (g_RunState.debuggerWait) return true;
    DisplayReset(s);

    Call(h.beginScene);
    Run_Step();
    Call(h.drawVirtualButtons);
    const bool present = g_RoomPending < 0 && g_RunState.drawingEnabled;
    const int64_t presentStart = Timing_Time();
    if (h.endScene) h.endScene(present);
    WatchPresent(s, pacing, h.endScene && present, presentStart, Timing_Time());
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
    const FrameLoopHooks& h = g_FrameLoopHooks;
    const FrameDiagnosticsHooks& d = g_FrameDiagnostics;
    VM_ResetStack();
    Call(d.profilerFrameBegin);
    MemoryManager::NextFrame();

    s.frameStart = Timing_Time();
    if (s.frameStart < s.lastFrameTime) s.lastFrameTime = s.frameStart;

    const bool newBehaviour = g_GameHeader.newBehaviour;
    double clockRate = kDefaultClockRate;
    if (newBehaviour) {
        Call(h.gameClockTick);
        if (h.gameClockTargetRate) clockRate = h.gameClockTargetRate();
    }
    const FrameRate rate = FramePacing_FrameRate(newBehaviour, clockRate, h.roomSpeed ? h.roomSpeed() : nullptr);
    s.frameRate = rate.rate;

    int64_t elapsed = s.frameStart - s.lastFrameTime;
    if (d.profilerOwnTime) elapsed -= d.profilerOwnTime();

    if (h.readDisplayTiming) h.readDisplayTiming(&s);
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
    if (h.writeDisplayTiming) h.writeDisplayTiming(s.frameRate, s.swapInterval);
    if (s.timingWaitOn) Wait(pacing.wait);

    ConsumeQuitRequest();
    if (!g_RunState.running) {
        Call(d.profilerFrameEnd);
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
    Call(d.profilerFrameEnd);
    if (goOn) Call(h.debuggerServiceFrame);
}
