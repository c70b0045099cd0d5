#include "engine/graphics/present.h"

#include "tests/engine/graphics/game_window_fixture.h"

#include "engine/core/timing.h"
#include "engine/graphics/display.h"
#include "engine/graphics/gpu_backend.h"
#include "engine/graphics/graphics_layer.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/shader_manager.h"
#include "engine/graphics/state_objects.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/transform.h"
#include "engine/graphics/vertex_batch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kNotSupported =
    "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n";
constexpr const char* kOutOfBounds = "Vsync wait times out of bounds - reverting to sleep based timing\n";

int Occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Each reading of the clock moves it on by 1 µs, so that the precise wait's
// spin ends; the sleeper and the fake vertical blank move it by their time.
// The n-th vertical-blank wait lasts as letter n of the pattern says: 's'
// slow (1.2 refresh periods at 60 Hz), anything else fast.
int64_t g_now = 0;
std::string g_pattern;
size_t g_vblankCalls = 0;

int64_t FakeClock() { return g_now++; }
void FakeSleep(int64_t microseconds) { g_now += microseconds; }
bool FakeVBlank()
{
    const bool slow = g_vblankCalls < g_pattern.size() && g_pattern[g_vblankCalls] == 's';
    ++g_vblankCalls;
    g_now += slow ? 20000 : 1000;
    return true;
}

// Installs the fake clock for the life of the object.
class FakeTime {
public:
    FakeTime()
    {
        g_now = 1000000;
        g_pattern.clear();
        g_vblankCalls = 0;
        m_hooks = Timing_SetHooks({FakeClock, FakeSleep});
        Timing_Init();
        m_margin = Timing_GetSleepMargin();
        Timing_SetSleepMargin(0);
    }
    ~FakeTime()
    {
        Timing_SetSleepMargin(m_margin);
        Timing_SetHooks(m_hooks);
        Timing_Init();
    }
    FakeTime(const FakeTime&) = delete;
    FakeTime& operator=(const FakeTime&) = delete;

private:
    TimingHooks m_hooks{};
    int m_margin = 10;
};

// ---- Presenting through the real device ------------------------------------

// An 8 x 8 game window started through GR_D3D_Init.
class PresentTest : public GameWindowTest {
protected:
    static constexpr int kSize = 8;

    void SetUp() override
    {
        ASSERT_TRUE(StartDisplay(kSize));
        // The window has no vertical-blank wait: start in sleep timing so the
        // tests do not depend on the fallback's first message.
        g_Pacing.sleepTiming = true;
    }

    // A frame: black, then red over room pixels [0, 4) x [0, 4).
    static void DrawRedCorner()
    {
        ASSERT_TRUE(GR_BeginScene());
        Draw_Clear(kBlack);
        const VertexPositionColour v[6] = {{0, 0, 0, kRed}, {4, 0, 0, kRed}, {0, 4, 0, kRed},
                                           {0, 4, 0, kRed}, {4, 0, 0, kRed}, {4, 4, 0, kRed}};
        std::memcpy(GR_Batch_AllocVerts(PR_TRIANGLELIST, nullptr, VF_POSITION_COLOUR, 6), v, sizeof v);
    }

};

const char* const kRedCorner = "\nRRRRKKKK\nRRRRKKKK\nRRRRKKKK\nRRRRKKKK\nKKKKKKKK\nKKKKKKKK\nKKKKKKKK\nKKKKKKKK";

TEST_F(PresentTest, ScreenTargetReachesTheTopLeftOfTheBackBuffer)
{
    DrawRedCorner();
    GR_D3D_EndFrame();
    GR_D3D_DrawScreenTexture();
    EXPECT_EQ(Picture(BackBufferPixels(kSize), kSize), kRedCorner);
    // The frame's own target and view set-up are back.
    EXPECT_EQ(Texture_GetTargetLevel(), 0);
    EXPECT_EQ(Texture_GetTarget(0, 0), Texture_GetScreenTarget());
    Matrix projection;
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    EXPECT_NE(projection.m[0], 1.0f);
}

TEST_F(PresentTest, EndScenePresentsTheFrame)
{
    DrawRedCorner();
    const uint64_t before = g_PresentTestCounters.presents;
    ASSERT_TRUE(GR_EndScene(true));
    EXPECT_FALSE(g_Pacing.sceneOpen);
    EXPECT_EQ(g_PresentTestCounters.presents, before + 1);
    // The window's buffers are swapped; what the swap kept must be the frame.
    EXPECT_EQ(Picture(BackBufferPixels(kSize), kSize), kRedCorner);
}

TEST_F(PresentTest, DueSizeChangeSkipsThePresent)
{
    struct Case {
        const char* name;
        int countdown;
        bool present;
        uint64_t presents;
    };
    const Case cases[] = {
        {"countdown 1: the size change runs next frame", 1, true, 0},
        {"countdown 2", 2, true, 1},
        {"no countdown", 0, true, 1},
        {"present flag clear", 0, false, 0},
    };
    for (const Case& c : cases) {
        g_Display.sizeCountdown = c.countdown;
        const uint64_t before = g_PresentTestCounters.presents;
        ASSERT_TRUE(GR_BeginScene());
        ASSERT_TRUE(GR_EndScene(c.present));
        EXPECT_EQ(g_PresentTestCounters.presents - before, c.presents) << c.name;
    }
    g_Display.sizeCountdown = 0;
}

TEST_F(PresentTest, SleepTimingPresentsWithTheVerticalSyncFlag)
{
    for (const bool vsync : {true, false, true}) {
        GR_D3D_SetVSync(vsync);
        ASSERT_TRUE(GR_BeginScene());
        ASSERT_TRUE(GR_EndScene(true));
        EXPECT_EQ(g_PresentTestCounters.lastSyncInterval, vsync ? 1u : 0u);
        EXPECT_EQ(g_Pacing.pacingTime, 0);
    }
}

TEST_F(PresentTest, NoVerticalBlankWaitFallsBackToSleepTimingOnce)
{
    const FakeTime time; // no frame is late however slow the machine
    g_Pacing.sleepTiming = false;
    GR_D3D_SetSwapInterval(1);
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(GR_BeginScene());
        ASSERT_TRUE(GR_EndScene(true));
        // Once fallen back, the frame loop's own sleep paces: the present
        // waits for nothing beyond the vertical-sync flag.
        if (frame >= 1) {
            EXPECT_FALSE(GR_D3D_VBlankTimingActive()) << frame;
        }
    }
    const std::string log = testing::internal::GetCapturedStdout();
    // The first present's monitor reading (none before) clears the fallback
    // once, so the line comes at most twice.
    EXPECT_GE(Occurrences(log, kNotSupported), 1) << log;
    EXPECT_LE(Occurrences(log, kNotSupported), 2) << log;
    EXPECT_TRUE(g_Pacing.vblankFallback);
}

// ---- Pacing with a fake clock ----------------------------------------------

class PacingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        time = std::make_unique<FakeTime>();
        g_Pacing = PacingState{};
        g_Display = DisplayState{};
        PresentPlatform platform;
        platform.waitForVBlank = FakeVBlank;
        m_platform = GR_D3D_SetPresentPlatform(platform);
        GR_D3D_SetSwapInterval(1);
    }

    void TearDown() override
    {
        GR_D3D_SetPresentPlatform(m_platform);
        time.reset();
        g_Pacing = PacingState{};
        g_Display = DisplayState{};
    }

    std::unique_ptr<FakeTime> time;
    PresentPlatform m_platform;
};

// Paces frames until the pattern's waits are used up; the number of waits
// made when the pacing fell back, 0 when it did not.
size_t FirstTrip(const std::string& pattern, std::string* log)
{
    g_pattern = pattern;
    g_vblankCalls = 0;
    testing::internal::CaptureStdout();
    size_t trippedAt = 0;
    for (size_t call = 0; call < 4 * pattern.size() && g_vblankCalls < pattern.size(); ++call) {
        GR_D3D_WaitForVSync();
        if (g_Pacing.vblankFallback) {
            trippedAt = g_vblankCalls;
            break;
        }
    }
    *log = testing::internal::GetCapturedStdout();
    return trippedAt;
}

TEST_F(PacingTest, TenSlowWaitsAmongTheLastSixtyRevertToSleepTiming)
{
    struct Case {
        const char* name;
        std::string pattern;
        size_t tripsAt; // waits made when it trips; 0: never
    };
    const Case cases[] = {
        {"ten slow in a row", std::string(10, 's'), 10},
        {"nine slow never trip", std::string(9, 's') + std::string(100, 'f'), 0},
        {"ten slow within the ring", "s" + std::string(40, 'f') + std::string(9, 's'), 50},
        {"the first slow has left the ring", "s" + std::string(58, 'f') + std::string(9, 's'), 0},
    };
    for (const Case& c : cases) {
        g_Pacing = PacingState{};
        GR_D3D_SetSwapInterval(1);
        std::string log;
        const size_t trippedAt = FirstTrip(c.pattern, &log);
        EXPECT_EQ(trippedAt, c.tripsAt) << c.name;
        EXPECT_EQ(Occurrences(log, kOutOfBounds), c.tripsAt ? 1 : 0) << c.name << log;
        EXPECT_EQ(Occurrences(log, kNotSupported), 0) << c.name;
        if (c.tripsAt) {
            EXPECT_FALSE(GR_D3D_VBlankTimingActive()) << c.name;
            EXPECT_EQ(g_Pacing.longWaits, 0) << c.name;
            EXPECT_EQ(g_Pacing.writeIndex, 0) << c.name;
        }
    }
}

TEST_F(PacingTest, WhenNoWaitIsMade)
{
    struct Case {
        const char* name;
        int32_t swapInterval;
        int countdown;
        int64_t lateBy; // µs past the last stamp at the second call
        bool noWait;
        bool waited;
    };
    const Case cases[] = {
        {"on time", 1, 0, 0, false, true},
        {"swap interval 0", 0, 0, 0, true, false},
        {"a whole frame late", 1, 0, 16666, true, false},
        {"just short of a frame", 1, 0, 16600, false, true},
        {"size change due", 1, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        g_Pacing = PacingState{};
        GR_D3D_SetSwapInterval(c.swapInterval);
        g_Display.sizeCountdown = c.countdown;
        GR_D3D_WaitForVSync(); // the first call only takes the stamp
        g_vblankCalls = 0;
        g_Pacing.timingError = 0;
        g_now += c.lateBy;
        EXPECT_EQ(GR_D3D_WaitForVSync(), c.noWait) << c.name;
        EXPECT_EQ(g_vblankCalls, c.waited ? 1u : 0u) << c.name;
    }
    g_Display.sizeCountdown = 0;
}

TEST_F(PacingTest, MissingVerticalBlankWaitRevertsToSleepTiming)
{
    PresentPlatform none;
    GR_D3D_SetPresentPlatform(none);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(GR_D3D_WaitForVSync());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, kNotSupported);
    EXPECT_TRUE(g_Pacing.vblankFallback);
    EXPECT_FALSE(GR_D3D_VBlankTimingActive());
    GR_D3D_ClearVBlankFallback();
    EXPECT_TRUE(GR_D3D_VBlankTimingActive());
}

TEST_F(PacingTest, SleepEndsBeforeTheFrameIsDueAndTheErrorStaysWithinAPeriod)
{
    GR_D3D_WaitForVSync();
    EXPECT_EQ(g_Pacing.timingError, 0); // the first call accumulates nothing
    // On time: sleeps until 0.9 refresh periods before the 16666 µs frame is
    // due (1666 µs), then waits for the blank (1000 µs).
    const int64_t start = g_now;
    GR_D3D_WaitForVSync();
    const int64_t spent = g_now - start;
    EXPECT_GE(spent, 1600 + 1000);
    EXPECT_LE(spent, 1700 + 1000);
    // A stall of a second is carried at most one refresh period forward.
    g_now += 1000000;
    GR_D3D_WaitForVSync();
    EXPECT_EQ(g_Pacing.timingError, -16666);
}

// ---- Refresh-rate upkeep ---------------------------------------------------

struct Readings {
    bool compositor;
    float compositorRate;
    int monitor;
    int frequency;
};
Readings g_readings;

bool FakeCompositor(float* hz)
{
    *hz = g_readings.compositorRate;
    return g_readings.compositor;
}
int FakeMonitor() { return g_readings.monitor; }
int FakeFrequency(int) { return g_readings.frequency; }

TEST(RefreshRateTest, UpkeepFollowsTheMonitorButNeverPassesTheCompositor)
{
    PresentPlatform platform;
    platform.compositorRate = FakeCompositor;
    platform.monitorOfWindow = FakeMonitor;
    platform.displayFrequency = FakeFrequency;
    const PresentPlatform saved = GR_D3D_SetPresentPlatform(platform);
    struct Case {
        const char* name;
        Readings readings;
        float expected;
    };
    const Case cases[] = {
        {"within 1 % of the current rate", {false, 0.0f, 0, 60}, 60.0f},
        {"the monitor's own rate", {false, 0.0f, 0, 144}, 144.0f},
        {"unknown frequency", {false, 0.0f, 0, 0}, 60.0f},
        {"compositor caps the monitor", {true, 60.0f, 0, 144}, 60.0f},
        {"compositor's rate when the monitor agrees", {true, 59.94f, 0, 60}, 59.94f},
        {"a slower monitor than the compositor", {true, 75.0f, 0, 50}, 50.0f},
    };
    for (const Case& c : cases) {
        g_Pacing = PacingState{};
        g_Pacing.monitor = 0;
        g_readings = c.readings;
        GR_D3D_UpdateRefreshRate();
        EXPECT_FLOAT_EQ(GR_D3D_GetRefreshRate(), c.expected) << c.name;
    }

    // Moving to another monitor re-enables vertical-blank timing.
    g_Pacing = PacingState{};
    g_Pacing.monitor = 0;
    g_Pacing.vblankFallback = true;
    g_Pacing.longWaits = 3;
    g_readings = {false, 0.0f, 0, 60};
    GR_D3D_UpdateRefreshRate();
    EXPECT_TRUE(g_Pacing.vblankFallback);
    g_readings.monitor = 1;
    GR_D3D_UpdateRefreshRate();
    EXPECT_FALSE(g_Pacing.vblankFallback);
    EXPECT_EQ(g_Pacing.longWaits, 0);
    EXPECT_EQ(g_Pacing.monitor, 1);

    GR_D3D_SetPresentPlatform(saved);
    g_Pacing = PacingState{};
}

} // namespace
