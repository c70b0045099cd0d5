// The frame loop over a writer-built game on the timing test clock: the
// order of a frame's parts and the step's phases (read from the test-build
// phase trace), the debug bars, the pacing waits and rates, and what a
// pending room code asked by a real object event does to the rest of the
// frame.
#include "engine/run/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/sprite_table.h"
#include "engine/core/engine_services.h"
#include "engine/core/timing.h"
#include "engine/graphics/options.h"
#include "engine/input/input_latch.h"
#include "engine/run/start.h"
#include "engine/runtime/step.h"
#include "engine/scene/draw_pipeline.h"
#include "engine/world/game_clock.h"
#include "engine/world/step_counter.h"
#include "tests/engine/world/room_test_support.h"

namespace frame_loop_test {

using room_test::Log;
using room_test::OnRun;

// Rows of the game's events.
enum Row : int32_t { kBeginStepRow, kStepRow, kEndStepRow, kAlarmRow, kOutsideRow, kPostDrawRow, kAnimationEndRow };
constexpr int32_t I1 = 100001, I2 = 100002;
constexpr int32_t kSprite = 60;

int64_t g_Now = 0; // the fake clock, raw microseconds
std::vector<std::string> g_Log;  // the frame's parts and phases
std::vector<std::string> g_Bars; // debug bars: their names, "/" at each end
std::vector<int64_t> g_Waits;
int64_t g_PresentTime = 0; // what one present costs on the fake clock

// The event row that asks for a pending room code, and the code.
int32_t g_SetAtRow = -1;
int32_t g_SetCode = ROOM_PENDING_NONE;

void Trace(std::string_view phase)
{
    if (phase == "]") {
        g_Bars.emplace_back("/");
    } else if (phase.starts_with("[")) {
        g_Bars.emplace_back(phase.substr(1));
    } else {
        g_Log.emplace_back(phase);
        if (phase == "present") g_Now += g_PresentTime;
    }
}

int64_t FakeClock()
{
    return g_Now;
}

// The frame wait sleeps all but the margin (0 here), then spins to its
// deadline: the whole wait passes at its sleep.
void FakeSleep(int64_t)
{
    g_Waits.push_back(g_FrameLoop.wait);
    g_Now += g_FrameLoop.wait;
}

void AskAtRow(CInstance*, int32_t row)
{
    if (row != g_SetAtRow) return;
    g_RoomPending = g_SetCode;
    g_SetAtRow = -1;
}

// One whole frame, in the loop's order.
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

class FrameLoopTest : public room_test::RoomGameTest {
protected:
    void SetUp() override
    {
        RoomGameTest::SetUp();
        m_timing = Timing_SetHooks({FakeClock, FakeSleep});
        m_margin = Timing_GetSleepMargin();
        Timing_SetSleepMargin(0);
        m_options = g_GameOptions;
        m_sprite.width = m_sprite.height = 16;
        m_sprite.frameCount = 1;
        m_sprite.playbackSpeedType = 1; // one frame a step
        m_sprite.playbackSpeed = 1.0f;
        Sprite_Set(kSprite, &m_sprite);
        Step_SetTraceListener(Trace);

        // oA (0) has the step, alarm, Post Draw and Animation End events;
        // oOut (1) the Outside Room event. rmFirst: I1 (oA) inside, I2
        // (oOut) outside; rmSecond: empty.
        const std::vector<DataFileEvent> events = {
            {EV_STEP, 1, kBeginStepRow}, {EV_STEP, 0, kStepRow},  {EV_STEP, 2, kEndStepRow},
            {EV_ALARM, 0, kAlarmRow},    {EV_DRAW, 77, kPostDrawRow}, {EV_OTHER, 7, kAnimationEndRow},
        };
        DataFileRoom first{.name = "rmFirst",
                           .instances = {{.x = 5, .y = 7, .object = 0, .id = I1},
                                         {.x = -100, .y = -100, .object = 1, .id = I2}}};
        DataFileRoom second{.name = "rmSecond"};
        std::string log;
        ASSERT_TRUE(Load(Game({DataFileObject{.name = "oA", .events = events},
                               DataFileObject{.name = "oOut", .events = {{EV_OTHER, 0, kOutsideRow}}}},
                              {first, second}),
                         &log))
            << log;
        OnRun() = AskAtRow;
        Reset();
    }

    void TearDown() override
    {
        Step_SetTraceListener(nullptr);
        DrawPipeline_TestReset();
        Sprite_Set(kSprite, nullptr);
        g_GameOptions = m_options;
        g_FrameLoop = FrameLoopState{};
        g_StepState = StepState{};
        g_StepCount = 0;
        g_QuitRequested = false;
        g_RunState.running = false;
        IO_SetWindowFocus(false);
        Timing_SetSleepMargin(m_margin);
        Timing_SetHooks(m_timing);
        Timing_Init();
        RoomGameTest::TearDown();
    }

    // A fresh loop on the fake clock, the game started again in its first
    // room: old-behaviour header, a 75 Hz monitor.
    static void Reset()
    {
        Run_EndGame();
        g_Now = 1000000000;
        Timing_Init();
        g_GameOptions.freezeOnLostFocus = false;
        g_FrameLoop = FrameLoopState{};
        g_FrameLoop.refreshRate = 75.0; // sleep pacing unless a test says otherwise
        g_StepState = StepState{};
        g_GameHeader.newBehaviour = false;
        g_RoomPending = ROOM_PENDING_NONE;
        g_QuitRequested = false;
        g_RunState.running = true;
        g_RunState.quitReceived = false;
        g_RunState.debuggerWait = false;
        IO_SetWindowFocus(true); // as the game window has it
        Run_StartGame();
        g_StepCount = 0;
        g_Log.clear();
        g_Bars.clear();
        g_Waits.clear();
        g_PresentTime = 0;
        g_SetAtRow = -1;
        Log().clear();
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

    static CInstance* First() { return Instance_FindById(I1); }

private:
    TimingHooks m_timing{};
    int m_margin = 10;
    GameOptions m_options;
    CSprite m_sprite;
};

} // namespace frame_loop_test

using namespace frame_loop_test;

TEST_F(FrameLoopTest, FramesRunTheStepPhasesInOrder)
{
    EXPECT_NE(Banner().find("**********************************.\nEntering main loop.\n"), std::string::npos);
    constexpr int kFrames = 3;
    ASSERT_EQ(RunFrames(kFrames), kFrames);

    std::vector<std::string> expected;
    for (int i = 0; i < kFrames; ++i) expected.insert(expected.end(), kFullFrame.begin(), kFullFrame.end());
    EXPECT_EQ(g_Log, expected);
    EXPECT_EQ(g_StepCount, kFrames);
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
    // A one-frame sprite ends its animation at every advance; the event
    // notes the previous position it sees.
    static std::vector<float> previousAtAdvance;
    previousAtAdvance.clear();
    OnRun() = [](CInstance* self, int32_t row) {
        if (row == kAnimationEndRow && self && self->id == I1) previousAtAdvance.push_back(self->xprevious);
    };
    CInstance* instance = First();
    ASSERT_NE(instance, nullptr);
    instance->spriteIndex = kSprite;
    instance->instanceFlags &= ~INSTFLAG_VISIBLE; // the sprite has no texture to draw
    instance->SetHSpeed(3);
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
}

TEST_F(FrameLoopTest, PendingRoomCodesAreActedOnAfterThePresent)
{
    struct Case {
        const char* name;
        int32_t row;         // the event whose code asks
        const char* setAt;   // the phase it runs in
        int32_t code;
        const char* lastPhase;               // the last step phase that ran
        std::vector<std::string> afterPhase; // the frame's parts after it
        bool running;
        bool nextFrameRuns;
    };
    const Case cases[] = {
        {"switch asked in Begin Step skips the later phases", kBeginStepRow, "step1", 1, "apply",
         {"virtualButtons", "noPresent", "switchRoom", "debuggerService"}, true, true},
        {"switch asked in Step", kStepRow, "step0", 0, "apply",
         {"virtualButtons", "noPresent", "switchRoom", "debuggerService"}, true, true},
        {"end game in Draw presents, then ends", kPostDrawRow, "draw", -100, "gc",
         {"virtualButtons", "present"}, false, false},
        {"quit in End Step presents, then ends", kEndStepRow, "step2", -400, "apply",
         {"virtualButtons", "present"}, false, false},
        {"restart", kAlarmRow, "alarm", -200, "apply",
         {"virtualButtons", "present", "endGame", "gamepads", "debuggerRestart", "startGame", "debuggerService"},
         true, true},
        {"load game", kOutsideRow, "other", -300, "apply",
         {"virtualButtons", "present", "loadGame", "debuggerService"}, true, true},
    };
    for (const Case& c : cases) {
        Reset();
        First()->alarms[0] = 1; // fires in the first step
        Banner();
        g_SetAtRow = c.row;
        g_SetCode = c.code;
        ASSERT_EQ(RunFrames(1), 1) << c.name;
        EXPECT_EQ(g_SetAtRow, -1) << c.name << ": the event ran";

        const auto asked = std::find(g_Log.begin(), g_Log.end(), c.setAt);
        ASSERT_NE(asked, g_Log.end()) << c.name;
        const auto last = std::find(asked, g_Log.end(), c.lastPhase);
        ASSERT_NE(last, g_Log.end()) << c.name;
        EXPECT_EQ(std::vector<std::string>(last + 1, g_Log.end()), c.afterPhase) << c.name;
        const bool steppedOn = std::find(asked, g_Log.end(), "scroll") != g_Log.end();
        EXPECT_EQ(g_StepCount, steppedOn ? 1 : 0) << c.name;
        EXPECT_EQ(g_RunState.running, c.running) << c.name;
        if (c.code >= 0) {
            EXPECT_EQ(g_RoomCurrent, c.code) << c.name;
            EXPECT_EQ(g_RoomPending, ROOM_PENDING_NONE) << c.name;
        }

        g_Log.clear();
        EXPECT_EQ(RunFrames(1), c.nextFrameRuns ? 1 : 0) << c.name;
        if (c.nextFrameRuns) {
            EXPECT_EQ(g_Log, kFullFrame) << c.name;
        }
    }
}

TEST_F(FrameLoopTest, CodesNothingCanActOnAreDropped)
{
    Banner();
    for (int32_t code : {-7, -150}) {
        g_SetAtRow = kBeginStepRow;
        g_SetCode = code;
        testing::internal::CaptureStdout();
        ASSERT_EQ(RunFrames(1), 1) << code;
        const std::string err = testing::internal::GetCapturedStdout();
        EXPECT_NE(err.find("Unknown pending room code " + std::to_string(code) + " ignored\n"), std::string::npos)
            << code;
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
        double clockRate; // the game clock's target rate (new behaviour)
        int32_t roomSpeed; // -1: no room
        int32_t frameRate;
        int64_t wait;
    };
    const Case cases[] = {
        {"no clock, no room", false, 0, -1, 60, 16666},
        {"room speed 30", false, 0, 30, 30, 33333},
        {"room speed 0 runs at 1", false, 0, 0, 1, 1000000},
        {"clock 30", true, 30, 60, 30, 33333},
        // A free-running clock paces at the rate it measures: 30 before its
        // first whole frame, then 1/30 s frames.
        {"free-running clock", true, 0, 60, 30, 33333},
    };
    for (const Case& c : cases) {
        Reset();
        CRoom room;
        room.speed = c.roomSpeed;
        CRoom* running = g_RunRoom;
        g_RunRoom = c.roomSpeed >= 0 ? &room : nullptr;
        g_GameHeader.newBehaviour = c.newBehaviour;
        GameClock_SetFPS(c.clockRate);
        Banner();
        ASSERT_EQ(RunFrames(2), 2) << c.name;
        EXPECT_EQ(g_FrameLoop.frameRate, c.frameRate) << c.name;
        EXPECT_EQ(g_Waits, (std::vector<int64_t>(2, c.wait))) << c.name;
        if (c.newBehaviour && c.clockRate > 0) {
            EXPECT_EQ(g_GameClock.accumulated, 2 * int64_t(1000000 / c.clockRate)) << c.name << ": one tick a frame";
        }
        if (c.roomSpeed == 0) {
            EXPECT_EQ(room.speed, 1) << c.name;
        }
        g_RunRoom = running;
    }
    GameClock_SetFPS(0);
}

TEST_F(FrameLoopTest, MeasuredRateIsTheFrameCountOfThePreviousSecond)
{
    Banner();
    g_RunRoom->speed = 60;
    ASSERT_EQ(RunFrames(60), 60);
    EXPECT_EQ(g_FrameLoop.fps, 0); // the first second is still running
    ASSERT_EQ(RunFrames(1), 1);
    EXPECT_EQ(g_FrameLoop.fps, 60);
    EXPECT_EQ(g_FrameLoop.framesThisSecond, 1);

    // The next second runs at room speed 30.
    g_RunRoom->speed = 30;
    ASSERT_EQ(RunFrames(29), 29);
    EXPECT_EQ(g_FrameLoop.fps, 60);
    ASSERT_EQ(RunFrames(1), 1);
    EXPECT_EQ(g_FrameLoop.fps, 30);
}

TEST_F(FrameLoopTest, LostFocusFreezesTheStepAfterInput)
{
    IO_SetWindowFocus(false);
    g_GameOptions.freezeOnLostFocus = true;
    Banner();
    ASSERT_EQ(RunFrames(1), 1);
    const std::vector<std::string> expected = {"audio", "beginScene", "renderStates", "saveLoad", "input",
                                               "virtualButtons", "present", "debuggerService"};
    EXPECT_EQ(g_Log, expected);
    EXPECT_EQ(g_StepCount, 0);

    g_GameOptions.freezeOnLostFocus = false;
    g_Log.clear();
    ASSERT_EQ(RunFrames(1), 1);
    EXPECT_EQ(g_Log, kFullFrame);
}

TEST_F(FrameLoopTest, QuitRequestAndDebuggerWait)
{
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
