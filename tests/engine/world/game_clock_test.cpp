// The game clock: its rate reading, paced ticks and pausing.
#include "engine/world/game_clock.h"

#include <gtest/gtest.h>

namespace {

class GameClockTest : public testing::Test {
protected:
    void SetUp() override { m_saved = g_GameClock; }
    void TearDown() override { g_GameClock = m_saved; }
    CGameClock m_saved;
};

TEST_F(GameClockTest, FpsIsTheRateElseTheLastFrameElseThirty)
{
    const struct {
        const char* name;
        double rate;
        int64_t delta;
        double expected;
    } cases[] = {
        {"no rate, no frame yet", 0.0, 0, 30.0},
        {"negative rate, no frame yet", -5.0, 0, 30.0},
        {"no rate, measured frame", 0.0, 20000, 50.0},
        {"no rate, one microsecond", 0.0, 1, 1000000.0},
        {"rate wins over the frame", 60.0, 20000, 60.0},
        {"fractional rate", 29.97, 0, 29.97},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_GameClock.targetRate = c.rate;
        g_GameClock.lastDelta = c.delta;
        EXPECT_DOUBLE_EQ(GameClock_GetFPS(), c.expected);
    }
}

TEST_F(GameClockTest, PacedTicksAdvanceByWholeFramesAndPauseStopsTheSum)
{
    GameClock_SetFPS(60.0);
    const int64_t start = g_GameClock.lastStamp;
    for (int i = 0; i < 3; ++i) GameClock_Tick();
    // 1,000,000 / 60 truncated, independent of the wall clock.
    EXPECT_EQ(g_GameClock.lastDelta, 16666);
    EXPECT_EQ(g_GameClock.accumulated, 3 * 16666);
    EXPECT_EQ(g_GameClock.lastStamp, start + 3 * 16666);

    g_GameClock.paused = true;
    GameClock_Tick();
    EXPECT_EQ(g_GameClock.accumulated, 3 * 16666);
    EXPECT_EQ(g_GameClock.lastStamp, start + 4 * 16666);

    GameClock_Reset();
    EXPECT_EQ(g_GameClock.targetRate, 60.0);
    EXPECT_EQ(g_GameClock.accumulated, 0);
    EXPECT_EQ(g_GameClock.lastDelta, 0);
    EXPECT_FALSE(g_GameClock.paused);
}

TEST_F(GameClockTest, FreeRunningClockFollowsTheEngineTime)
{
    GameClock_SetFPS(0.0);
    EXPECT_EQ(g_GameClock.lastStamp, 0);
    GameClock_Tick();
    const int64_t first = g_GameClock.lastStamp;
    GameClock_Tick();
    EXPECT_GE(g_GameClock.lastStamp, first);
    EXPECT_EQ(g_GameClock.accumulated, g_GameClock.lastStamp);
}

} // namespace
