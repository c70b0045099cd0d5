#include "engine/run/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine_services.h"
#include "engine/core/timing.h"
#include "engine/graphics/options.h"
#include "engine/world/instance.h"
#include "engine/world/instance_list.h"
#include "engine/data/gen8.h"
#include "engine/run/start.h"
#include "engine/run/startup_services.h"
#include "engine/runtime/step.h"
#include "engine/world/room.h"

namespace frame_loop_test {

int64_t g_Now = 0; // the fake clock, raw microseconds
std::vector<std::string> g_Log;
std::vector<std::string> g_Bars;
std::vector<int64_t> g_Waits;
int64_t g_PresentTime = 0; // what one present costs on the fake clock

// The hook whose name equals g_SetAt writes g_SetCode as the pending room code.
std::string g_SetAt;
int32_t g_SetCode = -1;

void Log(const std::string& name)
{
    g_Log.push_back(name);
    if (name == g_SetAt) {
        g_RoomPending = g_SetCode;
        g_SetAt.clear();
    }
}

#define LOG_HOOK(text) [] { Log(text); }

int64_t FakeClock()
{
    return g_Now;
}

void FakeSleep(int64_t microseconds)
{
    g_Now += microseconds;
}

void InstallRecordingHooks()
{
    StepHooks& s = g_StepHooks;
    s.applyRenderStates = LOG_HOOK("renderStates");
    s.processPendingSaveLoad = LOG_HOOK("saveLoad");
    s.inputUpdate = LOG_HOOK("input");
    s.updateLayerAnimations = LOG_HOOK("layerAnimation");
    s.sequenceStepEvent = [](int32_t subtype) { Log("sequenceStep" + std::to_string(subtype)); };
    s.sequencesAdvance = LOG_HOOK("sequencesAdvance");
    s.dispatchSequenceMessages = LOG_HOOK("sequenceMessages");
    s.handleStep = [](int32_t subtype) { Log("step" + std::to_string(subtype)); };
    s.networkMessages = LOG_HOOK("network");
    s.storeCallbacks = LOG_HOOK("store");
    s.handleTimeline = LOG_HOOK("timeline");
    s.handleAlarm = LOG_HOOK("alarm");
    s.keyboardEvents = LOG_HOOK("keyboard");
    s.joystickEvents = LOG_HOOK("joystick");
    s.mouseEvents = LOG_HOOK("mouse");
    s.motion = [](bool) {
        Log("motion");
        return false;
    };
    s.handleOther = LOG_HOOK("other");
    s.handleAsyncEvents = LOG_HOOK("async");
    s.handleCollision = LOG_HOOK("collision");
    s.particlesUpdate = LOG_HOOK("particles");
    s.deleteMarkedInstances = LOG_HOOK("deleteMarked");
    s.draw = LOG_HOOK("draw");
    s.scrollBackgrounds = LOG_HOOK("scroll");
    s.garbageCollect = LOG_HOOK("gc");
    s.applyDeferred = LOG_HOOK("apply");

    FrameLoopHooks& f = g_FrameLoopHooks;
    f.audioTick = LOG_HOOK("audio");
    f.beginScene = LOG_HOOK("beginScene");
    f.drawVirtualButtons = LOG_HOOK("virtualButtons");
    f.endScene = [](bool present) {
        g_Now += g_PresentTime;
        Log(present ? "present" : "noPresent");
    };
    f.switchRoom = [](int32_t room) {
        Log("switchRoom " + std::to_string(room));
        g_RoomPending = ROOM_PENDING_NONE;
    };
    f.loadGameRequest = [] {
        Log("loadGame");
        g_RoomPending = ROOM_PENDING_NONE;
    };
    f.gamepadsDiscovered = LOG_HOOK("gamepads");
    f.debuggerRestart = LOG_HOOK("debuggerRestart");
    f.debuggerServiceFrame = LOG_HOOK("debuggerService");
    g_StartupServices.endGame = LOG_HOOK("endGame");
    g_StartupServices.startGame = [] {
        Log("startGame");
        g_RoomPending = ROOM_PENDING_NONE;
    };
    g_FrameDiagnostics.debugBarBegin = [](const char* name, uint32_t) { g_Bars.push_back(name); };
    g_FrameDiagnostics.debugBarEnd = [] { g_Bars.push_back("/"); };
}

// One whole frame of a game with no room, in the loop's order.
const std::vector<std::string> kFullFrame = {
    "audio", "beginScene",
    "renderStates", "saveLoad", "input",
    "layerAnimation", "sequenceStep1", "step1", "apply",
    "network", "store", "apply",
    "apply", // timelines: none runs one, the deferred changes still apply
    "alarm", "apply", "keyboard", "apply", "joystick", "apply", "mouse", "apply",
    "sequencesAdvance", "sequenceStep0", "step0", "apply",
    "sequenceMessages", "motion", "apply",
    "other", "apply", "async", "apply", "collision", "apply",
    "sequenceStep2", "step2", "apply", "particles",
    "deleteMarked", "draw", "apply",
    "scroll", "apply",
    "gc",
    "virtualButtons", "present",
    "debuggerService",
};

class FrameLoopTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_timing = Timing_SetHooks({FakeClock, FakeSleep});
        m_frameHooks = g_FrameLoopHooks;
        m_stepHooks = g_StepHooks;
        m_diagnostics = g_FrameDiagnostics;
        m_services = g_StartupServices;
        m_newBehaviour = g_GameHeader.newBehaviour;
        m_room = g_RunRoom;
        m_options = g_GameOptions;
        Reset();
    }

    // A fresh loop on the fake clock: no hooks but the recording wait, no
    // room, old-behaviour header, a 75 Hz monitor.
    static void Reset()
    {
        g_Now = 1000000000;
        Timing_Init();
        g_FrameLoopHooks = FrameLoopHooks{};
        g_FrameLoopHooks.wait = [](int64_t microseconds) {
            g_Waits.push_back(microseconds);
            g_Now += microseconds;
        };
        g_StepHooks = StepHooks{};
        g_FrameDiagnostics = FrameDiagnosticsHooks{};
        g_StartupServices.startGame = nullptr;
        g_StartupServices.endGame = nullptr;
        g_GameOptions.freezeOnLostFocus = false;
        g_FrameLoop = FrameLoopState{};
        g_FrameLoop.refreshRate = 75.0; // sleep pacing unless a test says otherwise
        g_StepState = StepState{};
        g_GameHeader.newBehaviour = false;
        g_RunRoom = nullptr;
        g_RoomPending = ROOM_PENDING_NONE;
        g_QuitRequested = false;
        g_RunState.running = true;
        g_RunState.quitReceived = false;
        g_RunState.debuggerWait = false;
        g_RunState.drawingEnabled = true;
        g_RunState.stepCount = 0;
        g_Log.clear();
        g_Bars.clear();
        g_Waits.clear();
        g_PresentTime = 0;
        g_SetAt.clear();
    }

    void TearDown() override
    {
        g_FrameLoopHooks = m_frameHooks;
        g_StepHooks = m_stepHooks;
        g_FrameDiagnostics = m_diagnostics;
        g_StartupServices = m_services;
        g_GameHeader.newBehaviour = m_newBehaviour;
        g_RunRoom = m_room;
        g_GameOptions = m_options;
        g_FrameLoop = FrameLoopState{};
        g_RoomPending = ROOM_PENDING_NONE;
        g_QuitRequested = false;
        g_RunState.running = false;
        g_RunState.stepCount = 0;
        Timing_SetHooks(m_timing);
        Timing_Init();
    }

    // The banner of Run_Start, its log kept out of the test output.
    static std::string Banner()
    {
        testing::internal::CaptureStdout();
        Run_MainLoopBanner();
        return testing::internal::GetCapturedStdout();
    }

    // Runs frames while the game runs, at most count; returns those run.
    static int RunFrames(int count)
    {
        int ran = 0;
        for (; ran < count && g_RunState.running; ++ran) Run_Frame();
        return ran;
    }

private:
    TimingHooks m_timing{};
    FrameLoopHooks m_frameHooks;
    StepHooks m_stepHooks;
    FrameDiagnosticsHooks m_diagnostics;
    StartupServices m_services;
    bool m_newBehaviour = false;
    CRoom* m_room = nullptr;
    GameOptions m_options;
};

} // namespace frame_loop_test

using namespace frame_loop_test;

TEST_F(FrameLoopTest, FramesRunTheStepPhasesInOrder)
{
    InstallRecordingHooks();
    EXPECT_NE(Banner().find("**********************************.\nEntering main loop.\n"), std::string::npos);
    constexpr int kFrames = 3;
    ASSERT_EQ(RunFrames(kFrames), kFrames);

    std::vector<std::string> expected;
    for (int i = 0; i < kFrames; ++i) expected.insert(expected.end(), kFullFrame.begin(), kFullFrame.end());
    EXPECT_EQ(g_Log, expected);
    EXPECT_EQ(g_RunState.stepCount, kFrames);
    EXPECT_TRUE(g_RunState.running);

    const std::vector<std::string> bars = {"TimingWait", "/", "Garbage Collector", "/", "Input", "/", "Update", "/",
                                           "Draw", "/", "Scroll", "/", "Garbage Collector", "/"};
    ASSERT_EQ(g_Bars.size(), bars.size() * kFrames);
    EXPECT_EQ(std::vector<std::string>(g_Bars.begin(), g_Bars.begin() + bars.size()), bars);

    // 75 Hz is no whole multiple of 60: every frame sleeps 1/60 s.
    EXPECT_EQ(g_Waits, (std::vector<int64_t>(kFrames, 16666)));
    EXPECT_EQ(g_StepState.deltaTime, 16666);
}

TEST_F(FrameLoopTest, InstancesKeepTheirPreviousPositionAndTimelinesRunOnlyWhenUsed)
{
    InstallRecordingHooks();
    static std::vector<float> previousAtAdvance;
    previousAtAdvance.clear();
    g_StepHooks.animationAdvance = [](CInstance* instance) { previousAtAdvance.push_back(instance->xprevious); };
    g_StepHooks.motion = [](bool) {
        for (CInstance* i = g_RunRoom->activeInstances.head; i; i = i->roomNext) i->x += 3;
        return false;
    };
    CRoom room;
    auto* instance = new CInstance(5, 7, 100001, 0, false);
    Room_AddActiveInstance(&room.activeInstances, instance);
    g_RunRoom = &room;
    Banner();

    ASSERT_EQ(RunFrames(2), 2);
    EXPECT_EQ(previousAtAdvance, (std::vector<float>{5, 8}));
    EXPECT_FLOAT_EQ(instance->x, 11);
    EXPECT_EQ(std::count(g_Log.begin(), g_Log.end(), "timeline"), 0);

    instance->instanceFlags |= INSTFLAG_TIMELINE_RUNNING;
    g_Log.clear();
    ASSERT_EQ(RunFrames(1), 1);
    const auto timeline = std::find(g_Log.begin(), g_Log.end(), "timeline");
    ASSERT_NE(timeline, g_Log.end());
    EXPECT_EQ(*(timeline - 1), "apply"); // after the store callbacks' apply
    EXPECT_EQ(*(timeline + 1), "apply");
    EXPECT_EQ(*(timeline + 2), "alarm");

    Room_RemoveActiveInstance(&room.activeInstances, instance);
    delete instance;
}

TEST_F(FrameLoopTest, PendingRoomCodesAreActedOnAfterThePresent)
{
    struct Case {
        const char* name;
        const char* setAt; // the phase that asks
        int32_t code;
        const char* lastPhase;                  // the last step phase that ran
        std::vector<std::string> afterPhase;    // the frame's calls after it
        bool running;
        bool nextFrameRuns;
    };
    const Case cases[] = {
        {"switch asked in Begin Step skips the later phases", "step1", 3, "apply",
         {"virtualButtons", "noPresent", "switchRoom 3", "debuggerService"}, true, true},
        {"switch asked in Step", "step0", 0, "apply",
         {"virtualButtons", "noPresent", "switchRoom 0", "debuggerService"}, true, true},
        {"end game in Draw presents, then ends", "draw", -100, "gc",
         {"virtualButtons", "present"}, false, false},
        {"quit in End Step presents, then ends", "step2", -400, "apply",
         {"virtualButtons", "present"}, false, false},
        {"restart", "alarm", -200, "apply",
         {"virtualButtons", "present", "endGame", "gamepads", "debuggerRestart", "startGame", "debuggerService"},
         true, true},
        {"load game", "mouse", -300, "apply",
         {"virtualButtons", "present", "loadGame", "debuggerService"}, true, true},
    };
    for (const Case& c : cases) {
        Reset();
        InstallRecordingHooks();
        Banner();
        g_SetAt = c.setAt;
        g_SetCode = c.code;
        ASSERT_EQ(RunFrames(1), 1) << c.name;

        const auto asked = std::find(g_Log.begin(), g_Log.end(), c.setAt);
        ASSERT_NE(asked, g_Log.end()) << c.name;
        const auto last = std::find(asked, g_Log.end(), c.lastPhase);
        ASSERT_NE(last, g_Log.end()) << c.name;
        EXPECT_EQ(std::vector<std::string>(last + 1, g_Log.end()), c.afterPhase) << c.name;
        const bool steppedOn = std::find(asked, g_Log.end(), "scroll") != g_Log.end();
        EXPECT_EQ(g_RunState.stepCount, steppedOn ? 1 : 0) << c.name;
        EXPECT_EQ(g_RunState.running, c.running) << c.name;

        g_Log.clear();
        EXPECT_EQ(RunFrames(1), c.nextFrameRuns ? 1 : 0) << c.name;
        if (c.nextFrameRuns) {
            EXPECT_EQ(g_Log, kFullFrame) << c.name;
        }
    }
}

TEST_F(FrameLoopTest, CodesNothingCanActOnAreDropped)
{
    InstallRecordingHooks();
    g_FrameLoopHooks.switchRoom = nullptr;
    g_FrameLoopHooks.loadGameRequest = nullptr;
    g_StartupServices.startGame = nullptr;
    Banner();
    for (int32_t code : {4, -200, -300, -7}) {
        g_SetAt = "step1";
        g_SetCode = code;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        ASSERT_EQ(RunFrames(1), 1) << code;
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_RoomPending, ROOM_PENDING_NONE) << code;
        EXPECT_TRUE(g_RunState.running) << code;
        g_Log.clear();
        ASSERT_EQ(RunFrames(1), 1) << code;
        EXPECT_EQ(g_Log, kFullFrame) << code;
    }
}

TEST_F(FrameLoopTest, SlowOrIgnoredVerticalBlankWaitsRevertToSleepTiming)
{
    struct Case {
        const char* name;
        double refreshRate;
        int64_t presentTime; // what each present takes
        bool presentWatches;
        bool reverts;
    };
    const Case cases[] = {
        {"60 Hz, presents on the blank", 60.0, 16667, false, false},
        {"60 Hz, waits of 1.5 periods", 60.0, 25000, false, true},
        {"120 Hz, interval 2 ignored: twice the speed", 120.0, 8333, false, true},
        {"120 Hz, interval 2 kept", 120.0, 16667, false, false},
        {"the present keeps its own watchdog", 60.0, 25000, true, false},
    };
    for (const Case& c : cases) {
        Reset();
        InstallRecordingHooks();
        g_FrameLoop.refreshRate = c.refreshRate;
        g_FrameLoop.presentWatchesVsync = c.presentWatches;
        g_PresentTime = c.presentTime;
        Banner();

        testing::internal::CaptureStdout();
        ASSERT_EQ(RunFrames(9), 9) << c.name;
        EXPECT_FALSE(g_FrameLoop.sleepTimingForced) << c.name << " (before the tenth)";
        ASSERT_EQ(RunFrames(51), 51) << c.name;
        const std::string out = testing::internal::GetCapturedStdout();
        const bool said = out.find("Vsync wait times out of bounds - reverting to sleep based timing\n") != std::string::npos;
        EXPECT_EQ(said, c.reverts) << c.name;
        EXPECT_EQ(g_FrameLoop.sleepTimingForced, c.reverts) << c.name;
        if (c.reverts) {
            // Sleep timing paces at 60 fps again: one second is 60 frames.
            EXPECT_EQ(g_FrameLoop.swapInterval, 0) << c.name;
            g_PresentTime = 0; // interval 0: the present no longer waits for a blank
            ASSERT_EQ(RunFrames(1), 1) << c.name;
            const int64_t start = g_Now;
            g_Waits.clear();
            ASSERT_EQ(RunFrames(60), 60) << c.name;
            EXPECT_EQ(g_Waits, std::vector<int64_t>(60, 16666)) << c.name;
            EXPECT_NEAR(double(g_Now - start), 1000000.0, 100.0) << c.name;
        }
    }
}

TEST_F(FrameLoopTest, FrameRateSources)
{
    struct Case {
        const char* name;
        bool newBehaviour;
        double clockRate; // < -1: no clock installed
        int32_t roomSpeed; // -1: no room
        int32_t frameRate;
        int64_t wait;
    };
    const Case cases[] = {
        {"no clock, no room", false, -2, -1, 60, 16666},
        {"room speed 30", false, -2, 30, 30, 33333},
        {"room speed 0 runs at 1", false, -2, 0, 1, 1000000},
        {"clock 30", true, 30, 60, 30, 33333},
        {"clock 0: no sleep at all", true, 0, 30, 60, 0},
        {"new behaviour without a clock", true, -2, 30, 60, 16666},
    };
    for (const Case& c : cases) {
        Reset();
        static int32_t speed;
        static double rate;
        static int ticks;
        speed = c.roomSpeed;
        rate = c.clockRate;
        ticks = 0;
        g_GameHeader.newBehaviour = c.newBehaviour;
        if (c.roomSpeed >= 0) g_FrameLoopHooks.roomSpeed = [] { return &speed; };
        if (c.clockRate >= -1) {
            g_FrameLoopHooks.gameClockTick = [] { ++ticks; };
            g_FrameLoopHooks.gameClockTargetRate = [] { return rate; };
        }
        Banner();
        ASSERT_EQ(RunFrames(2), 2) << c.name;
        EXPECT_EQ(g_FrameLoop.frameRate, c.frameRate) << c.name;
        EXPECT_EQ(g_Waits, (std::vector<int64_t>(2, c.wait))) << c.name;
        EXPECT_EQ(ticks, c.newBehaviour && c.clockRate >= -1 ? 2 : 0) << c.name;
        if (c.roomSpeed == 0) {
            EXPECT_EQ(speed, 1) << c.name;
        }
    }
}

TEST_F(FrameLoopTest, MeasuredRateIsTheFrameCountOfThePreviousSecond)
{
    Banner();
    ASSERT_EQ(RunFrames(60), 60);
    EXPECT_EQ(g_FrameLoop.fps, 0); // the first second is still running
    ASSERT_EQ(RunFrames(1), 1);
    EXPECT_EQ(g_FrameLoop.fps, 60);
    EXPECT_EQ(g_FrameLoop.framesThisSecond, 1);

    // The next second runs at room speed 30.
    static int32_t speed = 30;
    g_FrameLoopHooks.roomSpeed = [] { return &speed; };
    ASSERT_EQ(RunFrames(29), 29);
    EXPECT_EQ(g_FrameLoop.fps, 60);
    ASSERT_EQ(RunFrames(1), 1);
    EXPECT_EQ(g_FrameLoop.fps, 30);
}

TEST_F(FrameLoopTest, LostFocusFreezesTheStepAfterInput)
{
    InstallRecordingHooks();
    g_StepHooks.windowActive = [] { return false; };
    g_GameOptions.freezeOnLostFocus = true;
    Banner();
    ASSERT_EQ(RunFrames(1), 1);
    const std::vector<std::string> expected = {"audio", "beginScene", "renderStates", "saveLoad", "input",
                                               "virtualButtons", "present", "debuggerService"};
    EXPECT_EQ(g_Log, expected);
    EXPECT_EQ(g_RunState.stepCount, 0);

    g_GameOptions.freezeOnLostFocus = false;
    g_Log.clear();
    ASSERT_EQ(RunFrames(1), 1);
    EXPECT_EQ(g_Log, kFullFrame);
}

TEST_F(FrameLoopTest, QuitRequestAndDebuggerWait)
{
    InstallRecordingHooks();
    Banner();
    g_RunState.debuggerWait = true;
    ASSERT_EQ(RunFrames(1), 1);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"audio", "debuggerService"}));

    g_RunState.debuggerWait = false;
    g_Log.clear();
    g_QuitRequested = true;
    ASSERT_EQ(RunFrames(3), 1);
    EXPECT_TRUE(g_Log.empty());
    EXPECT_FALSE(g_RunState.running);
    EXPECT_TRUE(g_RunState.quitReceived);
    EXPECT_FALSE(g_QuitRequested);
}
