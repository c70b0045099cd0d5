#include "engine/core/timing.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/window_pump.h"

namespace {

TEST(TimingTest, ClockStartsNearZeroAndNeverStepsBack)
{
    Timing_Init();
    int64_t previous = Timing_Time();
    EXPECT_GE(previous, 0);
    EXPECT_LT(previous, 1000000);
    for (int i = 0; i < 10000; ++i) {
        int64_t now = Timing_Time();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

// A fake clock that moves only when read (by clockStep) or slept on, so the
// wait logic runs without real sleeping.
int64_t g_fakeNow;
int64_t g_clockStep;
std::vector<int64_t> g_sleeps;
int g_pumps;

int64_t FakeClock()
{
    int64_t now = g_fakeNow;
    g_fakeNow += g_clockStep;
    return now;
}

void FakeSleep(int64_t microseconds)
{
    g_sleeps.push_back(microseconds);
    g_fakeNow += microseconds;
}

void CountingPump()
{
    ++g_pumps;
}

class TimingSleepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_fakeNow = 1000000;
        g_clockStep = 100;
        g_sleeps.clear();
        g_pumps = 0;
        m_oldHooks = Timing_SetHooks({FakeClock, FakeSleep});
        m_oldPump = Win_SetMessagePump(CountingPump);
        m_oldMargin = Timing_GetSleepMargin();
        Timing_Init();
    }
    void TearDown() override
    {
        Timing_SetHooks(m_oldHooks);
        Win_SetMessagePump(m_oldPump);
        Timing_SetSleepMargin(m_oldMargin);
        Timing_Init();
    }

private:
    TimingHooks m_oldHooks{};
    WinMessagePump m_oldPump = nullptr;
    int m_oldMargin = 10;
};

TEST_F(TimingSleepTest, WaitsAreCappedAndPreciseWaitsSpinTheMargin)
{
    const struct {
        const char* name;
        int64_t microseconds;
        bool precise;
        int marginMs;
        std::vector<int64_t> sleeps;
        bool spins;
    } cases[] = {
        {"zero", 0, false, 10, {}, false},
        {"zero precise", 0, true, 10, {}, false},
        {"negative", -5, false, 10, {}, false},
        {"negative precise", -1000000, true, 10, {}, false},
        {"plain", 1500, false, 10, {1500}, false},
        {"plain above the cap", 5000000, false, 10, {3000000}, false},
        {"precise above the cap", 5000000, true, 10, {2990000}, true},
        {"precise shorter than the margin", 5000, true, 10, {}, true},
        {"precise equal to the margin", 10000, true, 10, {}, true},
        {"precise, partial millisecond", 25500, true, 10, {15000}, true},
        {"precise, no margin", 2000, true, 0, {2000}, true},
    };
    for (const auto& c : cases) {
        g_sleeps.clear();
        g_pumps = 0;
        Timing_SetSleepMargin(c.marginMs);
        int64_t start = Timing_Time();
        Timing_Sleep(c.microseconds, c.precise);
        int64_t end = Timing_Time();

        EXPECT_EQ(g_sleeps, c.sleeps) << c.name;
        EXPECT_EQ(g_pumps > 0, c.spins) << c.name;
        if (c.spins) {
            int64_t expected = c.microseconds > 3000000 ? 3000000 : c.microseconds;
            EXPECT_GE(end - start, expected) << c.name << ": returned before the deadline";
        }
    }
}

TEST_F(TimingSleepTest, PreciseSpinEndsWhenTheClockReadsEarlierThanStart)
{
    g_clockStep = -1;
    Timing_SetSleepMargin(10);
    Timing_Sleep(5000, true);
    EXPECT_TRUE(g_sleeps.empty());
    EXPECT_EQ(g_pumps, 1);
}

TEST_F(TimingSleepTest, WaitPassesItsArgumentsOn)
{
    Timing_Wait(5000000, false);
    EXPECT_EQ(g_sleeps, std::vector<int64_t>{3000000});
}

TEST(TimingMarginTest, DefaultsToTenAndNeverGoesNegative)
{
    int old = Timing_GetSleepMargin();
    EXPECT_EQ(old, 10);
    Timing_SetSleepMargin(-3);
    EXPECT_EQ(Timing_GetSleepMargin(), 0);
    Timing_SetSleepMargin(old);
}

} // namespace
