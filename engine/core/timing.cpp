#include "engine/core/timing.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/window_pump.h"

namespace {

constexpr int64_t kMaxWait = 3000000;

int64_t SteadyMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SleepMicroseconds(int64_t microseconds)
{
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

std::atomic<int64_t> g_base{0};
std::atomic<int> g_sleepMargin{10};
std::atomic<int64_t (*)()> g_clock{SteadyMicroseconds};
std::atomic<void (*)(int64_t)> g_sleep{SleepMicroseconds};

} // namespace

void Timing_Init()
{
    g_base.store(g_clock.load()(), std::memory_order_relaxed);
}

int64_t Timing_Time()
{
    return g_clock.load()() - g_base.load(std::memory_order_relaxed);
}

void Timing_Sleep(int64_t microseconds, bool precise)
{
    if (microseconds <= 0) return;
    if (microseconds > kMaxWait) microseconds = kMaxWait;
    void (*sleep)(int64_t) = g_sleep.load();
    if (!precise) {
        sleep(microseconds);
        return;
    }

    const int64_t start = Timing_Time();
    const int64_t deadline = start + microseconds;
    const int64_t coarseMs = (microseconds - int64_t{g_sleepMargin.load()} * 1000) / 1000;
    if (coarseMs > 0) sleep(coarseMs * 1000);
    for (;;) {
        Win_ProcessMessages();
        int64_t now = Timing_Time();
        if (now >= deadline || now < start) break;
    }
}

void Timing_Wait(int64_t microseconds, bool precise)
{
    Timing_Sleep(microseconds, precise);
}

void Timing_SetSleepMargin(int milliseconds)
{
    g_sleepMargin.store(milliseconds < 0 ? 0 : milliseconds);
}

int Timing_GetSleepMargin()
{
    return g_sleepMargin.load();
}

#if defined(ENGINE_TESTING_HOOKS)
TimingHooks Timing_SetHooks(TimingHooks hooks)
{
    TimingHooks old{g_clock.load(), g_sleep.load()};
    g_clock.store(hooks.clock ? hooks.clock : SteadyMicroseconds);
    g_sleep.store(hooks.sleep ? hooks.sleep : SleepMicroseconds);
    return old;
}
#endif
