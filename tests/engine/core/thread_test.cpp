#include "engine/core/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "engine/core/window_pump.h"

namespace {

TEST(ThreadTest, NewRecordIsIdleWithItsOwnMutex)
{
    Thread thread;
    EXPECT_FALSE(thread.handle.joinable());
    EXPECT_EQ(thread.lastError, 0);
    EXPECT_FALSE(thread.stopRequested.load());
    EXPECT_FALSE(thread.running.load());
    EXPECT_EQ(thread.userData, nullptr);
    EXPECT_EQ(thread.routine, nullptr);
    ASSERT_NE(thread.termMutex, nullptr);
    EXPECT_STREQ(thread.termMutex->Label(), "TermMutex");
}

int StoreUserData(Thread* thread)
{
    static_cast<std::atomic<int>*>(thread->userData)->store(7);
    return 0;
}

TEST(ThreadTest, CreateStartsTheRoutineForEveryPriority)
{
    // 0..2 are the named priorities; anything else keeps the default.
    for (int priority : {0, 1, 2, 3, -1}) {
        Thread thread;
        std::atomic<int> seen{0};
        ASSERT_TRUE(Thread_Create(&thread, StoreUserData, &seen, "worker", priority)) << priority;
        thread.Join();
        EXPECT_EQ(seen.load(), 7) << priority;
        EXPECT_FALSE(thread.running.load()) << priority;
        EXPECT_EQ(thread.lastError, 0) << priority;
    }
}

struct PollState {
    std::atomic<bool> started{false};
    std::atomic<int> passes{0};
};

int PollUntilStopped(Thread* thread)
{
    auto* state = static_cast<PollState*>(thread->userData);
    state->started.store(true);
    while (!thread->stopRequested.load()) {
        state->passes.fetch_add(1);
        Thread_Sleep(1);
    }
    return 5;
}

TEST(ThreadTest, WorkerLeavesItsLoopWhenStopIsRequested)
{
    Thread thread;
    PollState state;
    ASSERT_TRUE(Thread_Create(&thread, PollUntilStopped, &state, "poller", 1));
    EXPECT_TRUE(thread.running.load());
    while (!state.started.load()) Thread_Sleep(0);
    EXPECT_TRUE(thread.running.load());

    thread.stopRequested.store(true);
    thread.Join();
    EXPECT_FALSE(thread.running.load());
    EXPECT_FALSE(thread.handle.joinable());
    thread.Join(); // a second join is harmless
}

TEST(ThreadTest, DestroyingARunningRecordStopsAndJoinsIt)
{
    PollState state;
    {
        Thread thread;
        ASSERT_TRUE(Thread_Create(&thread, PollUntilStopped, &state, "poller", 1));
        while (!state.started.load()) Thread_Sleep(0);
    }
    int passes = state.passes.load();
    Thread_Sleep(5);
    EXPECT_EQ(state.passes.load(), passes) << "the worker outlived its record";
}

void* g_slotSeenByRoutine;

int ReportSlot(Thread* thread)
{
    g_slotSeenByRoutine = g_ThreadLocalSlot;
    EXPECT_TRUE(thread->running.load());
    return 42;
}

TEST(ThreadTest, EntryClearsTheSlotRunsTheRoutineAndClearsRunning)
{
    int marker = 0;
    g_ThreadLocalSlot = &marker;
    g_slotSeenByRoutine = &marker;
    Thread thread;
    thread.routine = ReportSlot;
    thread.running.store(true);

    EXPECT_EQ(Thread_Entry(&thread), 42);
    EXPECT_EQ(g_slotSeenByRoutine, nullptr);
    EXPECT_EQ(g_ThreadLocalSlot, nullptr);
    EXPECT_FALSE(thread.running.load());
}

int Throw(Thread*)
{
    throw std::runtime_error("worker broke");
}

TEST(ThreadTest, AnExceptionEndsTheThreadAndIsReported)
{
    Thread direct;
    direct.routine = Throw;
    direct.running.store(true);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Thread_Entry(&direct), -1);
    std::string report = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(report.find("worker broke"), std::string::npos) << report;
    EXPECT_FALSE(direct.running.load());

    Thread started;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(Thread_Create(&started, Throw, nullptr, "thrower", 1));
    started.Join();
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(started.running.load());
}

std::atomic<int> g_pumpCalls{0};

void CountPump()
{
    g_pumpCalls.fetch_add(1);
}

int PumpFromWorker(Thread*)
{
    Win_ProcessMessages();
    return 0;
}

TEST(WindowPumpTest, RunsTheInstalledPumpOnTheMainThreadOnly)
{
    WinMessagePump old = Win_SetMessagePump(nullptr);
    Win_ProcessMessages(); // nothing installed: no-op

    Win_SetMessagePump(CountPump);
    g_pumpCalls.store(0);
    Win_ProcessMessages();
    EXPECT_EQ(g_pumpCalls.load(), 1);

    Thread worker;
    ASSERT_TRUE(Thread_Create(&worker, PumpFromWorker, nullptr, "pumper", 1));
    worker.Join();
    EXPECT_EQ(g_pumpCalls.load(), 1);

    EXPECT_EQ(Win_SetMessagePump(old), CountPump);
}

} // namespace
