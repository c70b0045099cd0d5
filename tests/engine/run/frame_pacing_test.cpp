#include "engine/run/frame_pacing.h"

#include <gtest/gtest.h>

#include <limits>

TEST(FramePacing, FrameRateFromTheClockOrTheRoom)
{
    struct Case {
        const char* name;
        bool newBehaviour;
        double clockRate;
        int32_t roomSpeed; // -1: no room
        int32_t rate;
        bool paced;
        int32_t roomSpeedAfter;
    };
    const Case cases[] = {
        {"clock 60", true, 60.0, 30, 60, true, 30},
        {"clock rate truncated", true, 59.9, -1, 59, true, -1},
        {"clock 0 runs free at 60", true, 0.0, 30, 60, false, 30},
        {"clock below 0 runs free", true, -5.0, -1, 60, false, -1},
        {"clock below 1 still paces at 1", true, 0.5, -1, 1, true, -1},
        {"clock beyond any wait", true, 1e12, -1, 1000000, true, -1},
        {"room speed", false, 60.0, 30, 30, true, 30},
        {"room speed 0 raised in the room", false, 60.0, 0, 1, true, 1},
        {"negative room speed", false, 60.0, -7, 1, true, 1},
        {"no room", false, 0.0, -1, 60, true, -1},
    };
    for (const Case& c : cases) {
        int32_t speed = c.roomSpeed;
        const FrameRate r = FramePacing_FrameRate(c.newBehaviour, c.clockRate, c.roomSpeed == -1 && !c.newBehaviour ? nullptr : &speed);
        EXPECT_EQ(r.rate, c.rate) << c.name;
        EXPECT_EQ(r.paced, c.paced) << c.name;
        EXPECT_EQ(speed, c.roomSpeedAfter) << c.name;
    }
}

TEST(FramePacing, SleepOrVerticalBlankByRefreshAndRate)
{
    struct Case {
        const char* name;
        FramePacingInput in;
        int64_t wait;
        int32_t swapInterval;
        bool vblankPaced;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"60 Hz / 60 fps, vsync", {.refreshRate = 60, .vsync = true}, 0, 1, true},
        {"60 Hz / 60 fps, vsync off", {.refreshRate = 60}, 0, 1, true},
        {"59.94 Hz / 60 fps", {.refreshRate = 59.94, .vsync = true}, 0, 1, true},
        {"120 Hz / 60 fps", {.refreshRate = 120, .vsync = true}, 0, 2, true},
        {"120 Hz / 60 fps, vsync off: 2 all the same", {.refreshRate = 120}, 0, 2, true},
        {"240 Hz / 60 fps", {.refreshRate = 240}, 0, 4, true},
        {"300 Hz / 60 fps: n = 5 sleeps", {.refreshRate = 300, .vsync = true}, 16666, 1, false},
        {"75 Hz / 60 fps sleeps", {.refreshRate = 75, .vsync = true}, 16666, 1, false},
        {"75 Hz / 60 fps, vsync off", {.refreshRate = 75}, 16666, 0, false},
        {"144 Hz / 60 fps: t = 2.4 sleeps", {.refreshRate = 144}, 16666, 0, false},
        {"66 Hz / 60 fps: d = 0.1 sleeps", {.refreshRate = 66}, 16666, 0, false},
        {"65.9 Hz / 60 fps: d < 0.1", {.refreshRate = 65.9}, 0, 1, true},
        {"60 Hz / 30 fps", {.frameRate = 30, .refreshRate = 60}, 0, 2, true},
        {"unknown refresh rate 0 sleeps", {.refreshRate = 0, .vsync = true}, 16666, 1, false},
        {"refresh NaN sleeps", {.refreshRate = nan}, 16666, 0, false},
        {"sleep timing chosen", {.refreshRate = 60, .sleepTimingChosen = true, .swapInterval = 3}, 16666, 3, false},
        {"sleep timing forced", {.refreshRate = 120, .sleepTimingForced = true, .swapInterval = 1}, 16666, 1, false},
        {"swap interval at least vsync's 1", {.refreshRate = 60, .vsync = true, .swapInterval = 2}, 0, 1, true},
        {"part of the frame used", {.elapsed = 6666, .refreshRate = 75}, 10000, 0, false},
        {"frame took longer than 1/rate", {.elapsed = 40000, .refreshRate = 75}, 0, 0, false},
        {"clock went far back", {.elapsed = -5000000, .refreshRate = 75}, 1000000, 0, false},
        {"free-running clock: no wait", {.paced = false, .refreshRate = 60, .vsync = true}, 0, 1, false},
        {"free-running clock, vsync off", {.paced = false, .refreshRate = 120}, 0, 0, false},
        {"timing wait off", {.refreshRate = 75, .timingWaitOn = false, .swapInterval = 2}, 0, 2, false},
        {"rate 1", {.frameRate = 1, .refreshRate = 75}, 1000000, 0, false},
    };
    for (const Case& c : cases) {
        const FramePacingResult r = FramePacing_Compute(c.in);
        EXPECT_EQ(r.wait, c.wait) << c.name;
        EXPECT_EQ(r.swapInterval, c.swapInterval) << c.name;
        EXPECT_EQ(r.vblankPaced, c.vblankPaced) << c.name;
    }
}

TEST(FramePacing, VsyncMonitorTripsOnTenOutOfBoundsInSixty)
{
    // 60 Hz: one period is 16667 us.
    struct Sample {
        int64_t wait;
        int64_t period;
        int32_t interval;
    };
    const Sample good{10000, 16667, 1};
    const Sample slow{20000, 16667, 1};     // above 1.1 periods
    const Sample early{1000, 8333, 2};      // interval 2 not kept: every blank
    const Sample goodTwo{30000, 33333, 2};  // 2 periods, inside 1.1 x 2

    VsyncMonitor m;
    for (int i = 0; i < 200; ++i) {
        EXPECT_FALSE(m.Record(good.wait, good.period, good.interval, 60.0));
        EXPECT_FALSE(m.Record(goodTwo.wait, goodTwo.period, goodTwo.interval, 60.0));
    }
    EXPECT_EQ(m.OutOfBounds(), 0);

    // Nine bad ones spread over 60 records do not trip; the tenth does.
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(m.Record(slow.wait, slow.period, slow.interval, 60.0));
        for (int j = 0; j < 5; ++j) EXPECT_FALSE(m.Record(good.wait, good.period, good.interval, 60.0));
    }
    EXPECT_EQ(m.OutOfBounds(), 9);
    EXPECT_TRUE(m.Record(early.wait, early.period, early.interval, 60.0));
    EXPECT_EQ(m.OutOfBounds(), 0);

    // Bad records that have left the window of 60 no longer count.
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(m.Record(slow.wait, slow.period, slow.interval, 60.0));
    for (int i = 0; i < 60; ++i) EXPECT_FALSE(m.Record(good.wait, good.period, good.interval, 60.0));
    EXPECT_EQ(m.OutOfBounds(), 0);
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(m.Record(slow.wait, -1, 1, 60.0));
    EXPECT_TRUE(m.Record(slow.wait, -1, 1, 60.0));

    // A period that is unknown (-1) is not judged; no interval, no judgement.
    m.Reset();
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(m.Record(0, -1, 1, 60.0));
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(m.Record(99999, 10, 0, 60.0));
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(m.Record(99999, 10, 1, 0.0));
}
